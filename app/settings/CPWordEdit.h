// The password field's behaviour: it echoes dots, and the first key pressed after it gets the
// focus replaces the whole password (Tab only moves on, Enter and Esc end the dialog), so a
// stored password is either kept untouched or typed again whole, never edited blind.
#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;

namespace app::ui {

class CPWordEdit : public QObject {
public:
    // Takes over the edit (it becomes its parent).
    explicit CPWordEdit(QLineEdit *edit);

    // Whether the key, the first after the focus came, empties the field.
    static bool replacesPassword(const QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    bool m_bReplace = true;
};

} // namespace app::ui
