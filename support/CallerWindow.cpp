// The caller's main window; see CallerWindow.h.
#include "support/CallerWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>

namespace support {

QWidget *CallerMainWindow()
{
    if (!CanShowWindows())
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

bool CanShowWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace support
