// The add-handler dialog: the name of a new event handler, with a proposal, beside the event
// and the item it is for.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace designer::ui {

class CDialogAddFunction : public QDialog {
public:
    CDialogAddFunction(QWidget *parent, const std::string &proposed, const std::string &eventName,
                       const std::string &itemText);

    // The name as typed.
    std::string handlerName() const;

private:
    QLineEdit *m_name;
};

} // namespace designer::ui
