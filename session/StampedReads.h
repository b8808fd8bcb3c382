// Datagram reads that wait in the socket itself and tell when each datagram arrived.
// A socket set up for them is blocking with a receive time-out and has the kernel stamp every
// datagram it takes in; every other call of the socket layer still passes MSG_DONTWAIT, so
// only these reads ever wait, and never longer than their time-out. Datagrams that were
// waiting before the set-up carry no stamp.
#pragma once

#include <netinet/in.h>

#include <ctime>
#include <optional>
#include <span>
#include <sys/types.h>
#include <unordered_map>

namespace session {

class StampedReads {
public:
    // Unproven: set up, but no datagram read from it carried a stamp yet (the system may
    // begin stamping a moment after it was asked to), so one without a stamp may be new. On:
    // one did, so one without came before the stamps began. Off: it cannot be set up (not a
    // datagram socket, or the system refused), and stays so until forgotten.
    enum class State { Off, Unproven, On };

    // Sets the socket up on its first use.
    State setUp(int socket);
    bool isSetUp(int socket) const;
    // The number no longer names the socket that was set up (closed, made anew, or made
    // non-blocking again).
    void forget(int socket) { m_sockets.erase(socket); }
    void forgetAll() { m_sockets.clear(); }

    // One datagram: waits up to waitMs on a socket that is set up, else only looks. -1 with
    // errno EAGAIN when none came (a signal counts as none); `arrival` is the kernel's
    // CLOCK_REALTIME stamp when the datagram has one.
    ssize_t read(int socket, std::span<uint8_t> buffer, sockaddr_in *from, int waitMs, std::optional<timespec> &arrival);

private:
    struct Setup {
        bool on = false;
        bool stamped = false;
        int timeoutMs = 0;
    };
    std::unordered_map<int, Setup> m_sockets;
};

} // namespace session
