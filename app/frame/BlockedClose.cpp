// The close kept while a modal box is open; see BlockedClose.h.
#include "app/frame/BlockedClose.h"

#include "platform/x11closerequest.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace app::ui {

BlockedClose::BlockedClose(QWidget &window, std::function<bool()> closeAsking)
    : m_window(&window), m_closeAsking(std::move(closeAsking))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedClose::~BlockedClose()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool BlockedClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_window || !QApplication::activeModalWidget() ||
        !platform::x11::IsCloseRequest(eventType, message, m_window->internalWinId()))
        return false;
    if (m_closeAsking && m_closeAsking())
        ShowBlockingBox(); // the close is under way: its question is the answer to this one
    else
        KeepClose();
    return false; // for the blocked window Qt drops it, as ever
}

void BlockedClose::KeepClose()
{
    QWidget *box = QApplication::activeModalWidget();
    if (!box || !m_window)
        return;
    m_bPending = true;
    if (m_box != box) {
        if (m_box)
            m_box->removeEventFilter(this);
        m_box = box;
        box->installEventFilter(this);
        connect(box, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { onBoxGone(); }); });
    }
    ShowBlockingBox();
}

void BlockedClose::ShowBlockingBox()
{
    // The user sees why the window is still there: the question that holds it comes up.
    if (QWidget *box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
    QApplication::beep();
}

bool BlockedClose::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        // Once the box's own caller has had its answer.
        QTimer::singleShot(0, this, [this] { onBoxGone(); });
    return false;
}

void BlockedClose::onBoxGone()
{
    if (!m_bPending || (m_box && m_box->isVisible()))
        return;
    if (m_box)
        m_box->removeEventFilter(this);
    m_box.clear();
    if (QApplication::activeModalWidget()) {
        KeepClose();
        return;
    }
    m_bPending = false;
    if (m_window)
        m_window->close();
}

} // namespace app::ui
