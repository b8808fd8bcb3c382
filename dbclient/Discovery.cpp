// The datagrams are 6 bytes: a 16-bit kind and a 32-bit zero. Replies are taken only from the
// address they were asked of, so another machine cannot answer for the server. Each call waits
// 2 seconds in all from its request: datagrams that keep coming (a peer that repeats itself,
// noise of other kinds) never make the wait longer.
#include "dbclient/Discovery.h"

#include "dbclient/HostAddress.h"
#include "platform/bytes.h"
#include "dbclient/Wire.h"
#include "qdb_api.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using platform::loadLe16;

namespace qdb {
namespace {

constexpr size_t kProbeHostLimit = QDB_HOST_NAME_MAX - 1;

using Deadline = std::chrono::steady_clock::time_point;

Deadline waitEnd()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(kUdpWaitMs);
}

int msUntil(Deadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

class UdpSocket {
public:
    UdpSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    // Socket made and bound to any local address and port.
    bool open()
    {
        sockaddr_in any {};
        any.sin_family = AF_INET;
        return m_fd >= 0 &&
               ::bind(m_fd, reinterpret_cast<const sockaddr *>(&any), sizeof any) == 0;
    }
    int fd() const { return m_fd; }

    bool sendKind(uint16_t kind, const sockaddr_in &to)
    {
        uint8_t datagram[kDatagramSize] {};
        platform::storeLe16(datagram, kind);
        return ::sendto(m_fd, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr *>(&to),
                        sizeof to) == ssize_t(sizeof datagram);
    }

    enum class Wait { Datagram, Silence, Error };
    // Waits until the deadline for one datagram; size is its length.
    Wait receive(uint8_t (&buffer)[kReplyBuffer], size_t &size, sockaddr_in &from, Deadline deadline)
    {
        pollfd p {m_fd, POLLIN, 0};
        int ready;
        do
            ready = ::poll(&p, 1, msUntil(deadline));
        while (ready < 0 && errno == EINTR);
        if (ready == 0)
            return Wait::Silence;
        socklen_t fromLength = sizeof from;
        ssize_t n = ready < 0 ? -1
                              : ::recvfrom(m_fd, buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0)
            return Wait::Error;
        size = size_t(n);
        return Wait::Datagram;
    }

private:
    int m_fd;
};

bool sameAddress(const sockaddr_in &a, const sockaddr_in &b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// Waits for a datagram of the given kind from the server; others are ignored and the wait
// goes on until its end.
int32_t awaitKind(UdpSocket &udp, uint16_t kind, const sockaddr_in &serverAddress,
                  int32_t &lastError, int32_t found)
{
    uint8_t buffer[kReplyBuffer];
    const Deadline end = waitEnd();
    for (;;) {
        size_t size = 0;
        sockaddr_in from {};
        switch (udp.receive(buffer, size, from, end)) {
        case UdpSocket::Wait::Silence:
            return QDB_SERVER_NOT_FOUND;
        case UdpSocket::Wait::Error:
            lastError = errno;
            return 0;
        case UdpSocket::Wait::Datagram:
            if (size >= 2 && loadLe16(buffer) == kind && sameAddress(from, serverAddress))
                return found;
        }
    }
}

// The addresses discovery is sent to: the override, or every broadcast address of the
// interfaces that are up.
std::vector<sockaddr_in> discoveryTargets(uint16_t port)
{
    std::vector<sockaddr_in> targets;
    auto add = [&](in_addr a) {
        sockaddr_in t {};
        t.sin_family = AF_INET;
        t.sin_port = htons(port);
        t.sin_addr = a;
        targets.push_back(t);
    };
    if (const char *fixed = std::getenv(kDiscoveryAddressVariable); fixed && *fixed) {
        in_addr a {};
        if (::inet_pton(AF_INET, fixed, &a) == 1)
            add(a);
        return targets;
    }
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return targets;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_broadaddr)
            continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        add(reinterpret_cast<const sockaddr_in *>(i->ifa_broadaddr)->sin_addr);
    }
    ::freeifaddrs(list);
    return targets;
}

// "name,address,nnn-nnnnn,nn", or null for a reply that is too short or whose name is not
// terminated inside the datagram.
char *describeReply(const uint8_t *reply, size_t size, const sockaddr_in &from)
{
    if (size < kReplyMinSize)
        return nullptr;
    const void *end = std::memchr(reply + kReplyNameAt, 0, kReplyNumbersAt - kReplyNameAt);
    if (!end)
        return nullptr;
    char address[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    // The name is the sender's: a comma in it would start another field and control bytes
    // would reach whoever shows the list, so the first become blanks and the others go.
    std::string name;
    for (const char *c = reinterpret_cast<const char *>(reply + kReplyNameAt); *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == ',')
            name += ' ';
        else if (u >= 0x20 && u != 0x7F)
            name += *c;
    }
    char *text = nullptr;
    if (::asprintf(&text, "%s,%s,%03d-%05d,%02d", name.c_str(), address,
                   int(loadLe16(reply + kReplyNumbersAt)), int(loadLe16(reply + kReplyNumbersAt + 2)),
                   int(loadLe16(reply + kReplyNumbersAt + 4))) < 0)
        return nullptr;
    return text;
}

} // namespace

int32_t probeServer(const char *host, int32_t &lastError)
{
    UdpSocket udp;
    if (!udp.open()) {
        lastError = errno;
        return 0;
    }
    HostAddress target;
    if (parseHost(host, kProbeHostLimit, target) != QDB_OK)
        return QDB_FAILURE;
    if (!udp.sendKind(kKindProbe, target.address)) {
        lastError = errno;
        return 0;
    }
    return awaitKind(udp, kKindProbe, target.address, lastError, QDB_SERVER_ACTIVE);
}

int32_t findServers(char **servers, int32_t maxServers, int32_t port, int32_t &lastError)
{
    const int32_t wanted = servers && maxServers > 0 ? maxServers : 0;
    for (int32_t i = 0; i < wanted; ++i) {
        std::free(servers[i]);
        servers[i] = nullptr;
    }
    UdpSocket udp;
    int yes = 1;
    if (!udp.open() || ::setsockopt(udp.fd(), SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
        lastError = errno;
        return 0;
    }
    const std::vector<sockaddr_in> targets = discoveryTargets(port ? uint16_t(port) : kDefaultPort);
    if (targets.empty())
        return 0;
    bool loopbackAsked = false;
    for (const sockaddr_in &t : targets) {
        if (!udp.sendKind(kKindDiscovery, t)) {
            lastError = errno;
            return 0;
        }
        loopbackAsked |= ntohl(t.sin_addr.s_addr) >> 24 == 127;
    }
    int32_t filled = 0;
    uint8_t buffer[kReplyBuffer];
    // One row per answering address: a peer that answers again and again fills no more slots.
    std::vector<in_addr_t> answered;
    const Deadline end = waitEnd();
    while (filled < wanted) {
        size_t size = 0;
        sockaddr_in from {};
        UdpSocket::Wait w = udp.receive(buffer, size, from, end);
        if (w == UdpSocket::Wait::Silence)
            break;
        if (w == UdpSocket::Wait::Error) {
            lastError = errno;
            return 0;
        }
        // A server on this machine also answers over loopback; that copy is not counted,
        // unless loopback is what was asked.
        bool fromLoopback = from.sin_addr.s_addr == htonl(INADDR_LOOPBACK);
        if (size < 2 || loadLe16(buffer) != kKindDiscovery || (fromLoopback && !loopbackAsked) ||
            std::find(answered.begin(), answered.end(), from.sin_addr.s_addr) != answered.end())
            continue;
        if (char *text = describeReply(buffer, size, from)) {
            servers[filled++] = text;
            answered.push_back(from.sin_addr.s_addr);
        }
    }
    return filled;
}

int32_t stopServer(const char *host, int32_t &lastError)
{
    HostAddress target;
    if (!host || !*host || std::strlen(host) > kProbeHostLimit)
        return QDB_SERVER_NOT_FOUND;
    if (parseHost(host, kProbeHostLimit, target) != QDB_OK)
        return QDB_FAILURE;
    int32_t before = probeServer(host, lastError);
    if (before != QDB_SERVER_ACTIVE)
        return before == 0 ? 0 : QDB_SERVER_NOT_FOUND;
    UdpSocket udp;
    if (!udp.open() || !udp.sendKind(kKindStop, target.address)) {
        lastError = errno;
        return 0;
    }
    int32_t answered = awaitKind(udp, kKindStop, target.address, lastError, QDB_SERVER_ACTIVE);
    if (answered != QDB_SERVER_ACTIVE)
        return answered;
    int32_t after = probeServer(host, lastError);
    return after == QDB_SERVER_NOT_FOUND ? QDB_SERVER_STOPPED : QDB_SERVER_STILL_ACTIVE;
}

} // namespace qdb
