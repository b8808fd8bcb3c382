// Where the session hands the remote-GUI connection after an accepted START_DWM: the
// host-driven windows' command executor (CDwm) takes the TCP service connection with its link
// object. The frame gives the session its executor; a shell without one (a test's, or before a
// frame exists) answers "none", and the session then goes on without the remote GUI.
#pragma once

#include "platform/message.h"

#include <memory>

namespace session::crypt {
class CSimpleEncript;
}

namespace connection {

// The remote-GUI connection's notification to the main frame.
inline constexpr platform::MessageId WM_DWMSOCKET = platform::WM_USER + 2581;

class RemoteGuiSink {
public:
    virtual ~RemoteGuiSink() = default;

    // False while nothing can take a remote-GUI connection; START_DWM is then not sent.
    virtual bool available() const { return false; }
    // Takes the connection: its socket and the link object that encrypts it (null on a plain
    // link). An executor still running is told to end first (CDwm::SetReadyToDie). False when
    // no executor could be made; the session then closes the socket.
    virtual bool TakeConnection(int socket, std::unique_ptr<session::crypt::CSimpleEncript> link)
    {
        (void)socket, (void)link;
        return false;
    }
    // True when the running executor's link encrypts; its notifications are then re-armed
    // through the link object once the emulation runs (CDwm::AsyncSelect).
    virtual bool IsEncrypting() const { return false; }
    virtual void AsyncSelect(int socket, platform::TargetId window, platform::MessageId message, long events)
    {
        (void)socket, (void)window, (void)message, (void)events;
    }
    // The session closed the remote-GUI socket; the executor ends.
    virtual void ConnectionClosed() {}
};

} // namespace connection
