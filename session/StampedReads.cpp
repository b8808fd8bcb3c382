// The set-up and the reads of sockets that wait in their own reads and stamp arrivals.
#include "session/StampedReads.h"

#include <fcntl.h>
#include <linux/net_tstamp.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace session {
namespace {

// The longest a read waits before the wait loop gets its turn again.
constexpr int kDefaultWaitMs = 10;
// A host on this machine or next to it answers within tens of microseconds, sooner than a
// sleeping thread is woken again: a read that may wait looks without sleeping for that long
// first, so that such an answer costs no wake-up.
constexpr std::chrono::microseconds kLookBeforeSleeping{20};

bool setReceiveTimeout(int socket, int ms)
{
    const timeval tv{ms / 1000, (ms % 1000) * 1000};
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

// The time-out comes first: the socket is never blocking without one.
bool prepare(int socket)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_DGRAM)
        return false;
    // Only the software receive stamp: a datagram that came before it was asked for has
    // none, where the older per-socket stamp would be filled in at the read.
    const int stamps = SOF_TIMESTAMPING_RX_SOFTWARE | SOF_TIMESTAMPING_SOFTWARE;
    if (::setsockopt(socket, SOL_SOCKET, SO_TIMESTAMPING, &stamps, sizeof stamps) != 0 ||
        !setReceiveTimeout(socket, kDefaultWaitMs))
        return false;
    const int flags = ::fcntl(socket, F_GETFL);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

std::optional<timespec> softwareStamp(msghdr &m)
{
    for (cmsghdr *c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPING)
            continue;
        timespec ts[3];
        if (c->cmsg_len < CMSG_LEN(sizeof ts))
            return std::nullopt;
        std::memcpy(ts, CMSG_DATA(c), sizeof ts);
        if (ts[0].tv_sec == 0 && ts[0].tv_nsec == 0)
            return std::nullopt;
        return ts[0];
    }
    return std::nullopt;
}

} // namespace

StampedReads::State StampedReads::setUp(int socket)
{
    auto known = m_sockets.find(socket);
    if (known == m_sockets.end())
        known = m_sockets.emplace(socket, Setup{prepare(socket), false, kDefaultWaitMs}).first;
    if (!known->second.on)
        return State::Off;
    return known->second.stamped ? State::On : State::Unproven;
}

bool StampedReads::isSetUp(int socket) const
{
    const auto known = m_sockets.find(socket);
    return known != m_sockets.end() && known->second.on;
}

ssize_t StampedReads::read(int socket, std::span<uint8_t> buffer, sockaddr_in *from, int waitMs,
                           std::optional<timespec> &arrival)
{
    arrival.reset();
    bool mayWait = false;
    const auto known = m_sockets.find(socket);
    if (waitMs > 0 && known != m_sockets.end() && known->second.on) {
        if (known->second.timeoutMs != waitMs && setReceiveTimeout(socket, waitMs))
            known->second.timeoutMs = waitMs;
        mayWait = known->second.timeoutMs == waitMs;
    }
    iovec piece{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(timespec))];
    msghdr m{};
    m.msg_name = from;
    m.msg_iov = &piece;
    m.msg_iovlen = 1;
    m.msg_control = control;
    const auto receive = [&](int how) {
        m.msg_namelen = from ? sizeof *from : 0;
        m.msg_controllen = sizeof control;
        return ::recvmsg(socket, &m, how);
    };
    ssize_t n = receive(MSG_DONTWAIT);
    if (mayWait) {
        const auto lookUntil = std::chrono::steady_clock::now() + kLookBeforeSleeping;
        while (n < 0 && errno == EAGAIN && std::chrono::steady_clock::now() < lookUntil)
            n = receive(MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN)
            n = receive(0);
    }
    if (n < 0) {
        if (errno == EINTR)
            errno = EAGAIN;
        return n;
    }
    arrival = softwareStamp(m);
    if (arrival && known != m_sockets.end())
        known->second.stamped = true;
    return n;
}

} // namespace session
