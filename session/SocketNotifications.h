// WSAAsyncSelect over Qt socket notifiers: for each armed socket, a ready socket posts the
// target's message once, and the notice is armed again by the call that consumes the event
// (a receive for FD_READ, an accept for FD_ACCEPT, a send that would block for FD_WRITE), as
// Windows Sockets re-enables its notices. FD_CLOSE is posted once.
#pragma once

#include "platform/message.h"

#include <map>
#include <memory>

class QSocketNotifier;

namespace session {

class SocketNotifications {
public:
    SocketNotifications();
    ~SocketNotifications();

    // Events 0 cancels the socket's notices.
    void select(int socket, platform::TargetId target, platform::MessageId message, long events);
    // The event was consumed: its notice may be posted again.
    void rearm(int socket, long event);
    void forget(int socket);

private:
    struct Entry;
    void onReadable(int socket);
    void onWritable(int socket);

    std::map<int, std::unique_ptr<Entry>> m_entries;
};

} // namespace session
