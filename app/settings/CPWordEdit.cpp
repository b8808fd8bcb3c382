// The password field; see CPWordEdit.h.
#include "app/settings/CPWordEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace app::ui {

CPWordEdit::CPWordEdit(QLineEdit *edit) : QObject(edit), m_edit(edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // Nothing of the password leaves the field by the clipboard or a drag.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setDragEnabled(false);
    edit->installEventFilter(this);
}

bool CPWordEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return false;
    if (event->type() == QEvent::FocusIn) {
        m_bReplace = true;
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        if (m_bReplace && !key->text().isEmpty()) {
            m_edit->clear();
            m_bReplace = false;
        }
    }
    return false;
}

} // namespace app::ui
