/*
 * Shows the keyboard's lock state as three framed labels that are enabled or disabled together in
 * Refresh. The constructor pairs each label with its lock bit and reads the state once. After that
 * an application-wide event filter calls Refresh when a lock key is released or the application's
 * state changes. The lock state itself is not stored: each Refresh asks the platform again.
 */
#include "designer/ui/LockKeyPanes.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "platform/keyboardlocks.h"

namespace designer::ui {

namespace {

QLabel *makePane(QWidget *parent, QHBoxLayout *row, const char *text, int id)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QStringLiteral("pane%1").arg(id));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->addWidget(label);
    return label;
}

bool isLockKey(int key) { return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock; }

} // namespace

LockKeyPanes::LockKeyPanes(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LockKeyPanes"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    using namespace platform::keyboard;
    m_panes[0] = {makePane(this, row, "CAP", 59137), kCapsLock};
    m_panes[1] = {makePane(this, row, "NUM", 59138), kNumLock};
    m_panes[2] = {makePane(this, row, "SCRL", 59139), kScrollLock};
    // A lock key pressed in any of the program's windows, or in another program while this
    // one was in the background.
    qApp->installEventFilter(this);
    Refresh();
}

void LockKeyPanes::Refresh()
{
    // No value means the locks could not be read, and then all three panes go grey.
    const std::optional<uint8_t> locks = platform::keyboard::lockKeyFlags();
    for (const Pane &p : m_panes)
        p.label->setEnabled(locks && (*locks & p.lock));
}

QLabel *LockKeyPanes::pane(uint8_t lock) const
{
    for (const Pane &p : m_panes)
        if (p.lock == lock)
            return p.label;
    return nullptr;
}

bool LockKeyPanes::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The key is read only after the type test, because the cast is valid for key events alone.
    // The event is passed on, not consumed.
    if ((type == QEvent::KeyRelease && isLockKey(static_cast<QKeyEvent *>(event)->key())) ||
        (type == QEvent::ApplicationStateChange && watched == qApp))
        Refresh();
    return QWidget::eventFilter(watched, event);
}

} // namespace designer::ui
