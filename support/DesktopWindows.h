// The top-level windows of the desktop on an X11 display, other programs' included: the
// window manager's client list (else the root's shown children), each with the process the
// client names (_NET_WM_PID) and the one the X server knows, and a way to answer a dialog with
// its default button. Under
// Wayland, or with no display, no program may see another's windows: the list is empty.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support::desktop {

struct QSC_INET_API TopWindow {
    unsigned long id = 0;
    uint32_t pid = 0; // as the client says (_NET_WM_PID), 0 when it does not: any client can say any
    // The process of the window's client as the X server knows it from the connection (X-Resource
    // extension): 0 for a client of another machine or a server that cannot tell.
    uint32_t clientPid = 0;
    std::string title, wmClass;
    // A dialog: its type says so, or it stands for another window (transient).
    bool dialog = false;
};

// False where other programs' windows cannot be seen (no X11 display).
QSC_INET_API bool CanSeeOtherWindows();
// True for a display of this machine reached through its local socket (":0", "unix:0"), where
// the server's word on a client's process names a process of this machine.
QSC_INET_API bool IsLocalDisplay();
QSC_INET_API std::vector<TopWindow> TopLevelWindows();
// Gives the window the focus and types Return into it, which presses a dialog's default
// button in every toolkit; false when the key could not be sent.
QSC_INET_API bool PressDefaultButton(const TopWindow &window);

} // namespace support::desktop
