// The application's X11 display; see x11display.h.
#include "platform/x11display.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace platform::x11 {

Display *display()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace platform::x11
