// The window manager's request to close a window (WM_DELETE_WINDOW), seen among the X events
// Qt reads: Qt drops such a request for a window that a modal dialog blocks, so a program that
// must not lose it looks for it itself.
#pragma once

#include <QByteArray>

namespace platform::x11 {

// True when the native event (as a native event filter gets it) asks to close the window.
bool IsCloseRequest(const QByteArray &eventType, const void *message, unsigned long window);

} // namespace platform::x11
