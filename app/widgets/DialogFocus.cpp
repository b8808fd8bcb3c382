// The keyboard back to the terminal after a dialog; see DialogFocus.h.
#include "app/widgets/DialogFocus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace app::ui {

DialogFocus::DialogFocus(QWidget &frame, QWidget &view) : m_frame(&frame), m_view(&view)
{
    qApp->installEventFilter(this);
}

// A dialog of another window of the program (the form designer's file dialogs) gives the keys
// back to that window, not to the terminal.
bool DialogFocus::ownedByAnotherWindow(const QDialog &dialog) const
{
    const QWidget *owner = dialog.parentWidget();
    return owner && owner->window() != m_frame.data();
}

bool DialogFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide)
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow() && dialog != m_frame.data() &&
                                                             !ownedByAnotherWindow(*dialog))
            QTimer::singleShot(0, this, [this] { giveBack(); });
    return false;
}

void DialogFocus::giveBack()
{
    if (!m_frame || !m_view || !m_frame->isVisible() || m_frame->isMinimized())
        return;
    // Another dialog, a menu or another window of the program has the user now.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    if (QWidget *active = QApplication::activeWindow(); active && active != m_frame)
        return;
    m_frame->activateWindow();
    QWidget *focus = m_frame->focusWidget();
    if (!focus || focus == m_frame || !focus->isVisible())
        focus = m_view;
    focus->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace app::ui
