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

// Every key but those that only move on or end the dialog, and a modifier pressed on its way
// to another key: the cursor keys and Delete too, so nothing edits the hidden text in place.
bool CPWordEdit::replacesPassword(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return false;
    default:
        return true;
    }
}

bool CPWordEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return false;
    if (event->type() == QEvent::FocusIn) {
        m_bReplace = true;
    } else if (event->type() == QEvent::KeyPress) {
        if (m_bReplace && replacesPassword(*static_cast<QKeyEvent *>(event))) {
            m_edit->clear();
            m_bReplace = false;
        }
    }
    return false;
}

} // namespace app::ui
