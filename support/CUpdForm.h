// The update form: the user's contact data sent with an update request. Submit is possible
// once name, company, city and country are filled in (the e-mail may stay empty).
#pragma once

#include "support/PostBody.h"
#include "support/QscInetExport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class QSC_INET_API CUpdForm : public QDialog {
public:
    explicit CUpdForm(QWidget *parent = nullptr);

    void SetData(const support::web::ContactData &data);
    support::web::ContactData GetData() const;
    // Enables Submit when it may be pressed, and says so.
    bool Ready2Submit();


private:
    // name, company, e-mail, city, country, top to bottom.
    QLineEdit *m_edits[5];
    QPushButton *m_submit;
};
