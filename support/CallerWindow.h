// The calling program's main window and whether windows can be shown at all: the library's
// boxes need a widget application and the main thread, and answer by themselves otherwise.
#pragma once

class QWidget;

namespace support {

// The program's main window: its first top-level main window that is not being deleted;
// null when it has none.
QWidget *CallerMainWindow();

// True on the main thread of a widget application.
bool CanShowWindows();

} // namespace support
