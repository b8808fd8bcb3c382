// Making, arming and closing the session's sockets.
#include "connection/SessionSockets.h"

#include "session/CQWSWSock.h"
#include "session/SendPath.h"
#include "session/SessionStrings.h"
#include "session/SessionTrace.h"
#include "session/crypt/CSimpleEncript.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/HostIdentity.h"
#include "connection/HostResolver.h"

#include "platform/messagequeue.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace connection {
namespace {

// Leading bytes that decide the network, by the class of the first byte.
size_t networkBytes(uint8_t first) { return first < 128 ? 1 : first < 192 ? 2 : 3; }

bool sameNetwork(uint32_t a, uint32_t b, size_t bytes)
{
    const auto *x = reinterpret_cast<const uint8_t *>(&a);
    const auto *y = reinterpret_cast<const uint8_t *>(&b);
    return std::equal(x, x + bytes, y);
}

// Takes the address in network byte order but the port in host order.
sockaddr_in inet(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = ::htons(port);
    return a;
}

} // namespace

// On failure the application is left with -1 as its service socket, because the old one is closed
// first. Own address and host name are set before the new socket is made and stay set even if that
// fails.
bool SetServiceSocket(session::profile::CProfile &p)
{
    CycleShell &app = cycleShell();
    if (!app.AreSocketsReady())
        return false;
    CloseSocketQuietly(app.serviceSocket());
    app.setServiceSocket(-1);
    const uint32_t target = parseAddress(p.m_ip).value_or(0);
    const std::optional<HostEntry> local = HostResolver::GetLocalHostEntry();
    if (!local)
        return false;
    const size_t bytes = networkBytes(uint8_t(target & 0xFF));
    // The first local address stands unless a later check finds one on the server's network; the
    // entry must therefore hold at least one address.
    uint32_t own = local->addresses.front();
    for (uint32_t a : local->addresses)
        if (sameNetwork(a, target, bytes)) {
            own = a;
            break;
        }
    app.setOwnAddress(own);
    app.setLocalHostName(local->name);
    session::CQWSWSock &ws = session::wsock();
    const int s = ws.socket(AF_INET, SOCK_DGRAM, 0);
    if (s == session::INVALID_SOCKET)
        return false;
    // Port 0 lets the system pick a free port.
    const sockaddr_in any = inet(INADDR_ANY, 0);
    if (ws.bind(s, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0) {
        ws.closesocket(s);
        return false;
    }
    app.setServiceSocket(s);
    return true;
}

// The port goes in as a wish and comes out as the one really bound, which matters for port 0. On
// failure the socket stays open and belongs to the caller.
bool DoBind(int &error, int socket, uint32_t address, uint16_t &port)
{
    session::CQWSWSock &ws = session::wsock();
    sockaddr_in a = inet(address, port);
    if (ws.bind(socket, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        error = session::HandleTcpError("Start(bind)", false, ws.WSAGetLastError());
        return false;
    }
    socklen_t len = sizeof a;
    if (ws.getsockname(socket, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        error = session::HandleTcpError("Start->DoBind()", true, 0);
        return false;
    }
    port = ::ntohs(a.sin_port);
    return true;
}

bool Prep_TCP_Socket(session::profile::CProfile &p, int &error, int &socket, uint16_t &port, bool bFixedIP, bool bAnyPort)
{
    session::CQWSWSock &ws = session::wsock();
    socket = ws.socket(AF_INET, SOCK_STREAM, 0);
    if (socket == session::INVALID_SOCKET) {
        error = session::HandleTcpError("Start(socket)", true, 0);
        return false;
    }
    // The own address is left out only with bAnyPort and no fixed address. A fixed address is
    // tried first even when the port is free to choose.
    const uint32_t own = !bAnyPort || bFixedIP ? p.m_IPOwn : INADDR_ANY;
    auto bindSomewhere = [&](uint32_t address) {
        if (bAnyPort) {
            port = 0;
            return DoBind(error, socket, address, port);
        }
        // A failed bind leaves the socket unbound, so the same socket can try the next port until
        // one in the range is free.
        for (uint16_t candidate = kFirstListenPort; candidate <= kLastListenPort; ++candidate) {
            port = candidate;
            if (DoBind(error, socket, address, port))
                return true;
        }
        return false;
    };
    bool bound = bindSomewhere(own);
    // The second round is skipped when the first already used INADDR_ANY, as it would only repeat
    // the same attempts.
    if (!bound && own != INADDR_ANY)
        bound = bindSomewhere(INADDR_ANY);
    if (!bound) {
        // Replaces the error of the last single bind with one for the whole search.
        error = session::HandleTcpError("Start(*client_port>=3256)", true, 0);
        ws.closesocket(socket);
        socket = session::INVALID_SOCKET;
        return false;
    }
    if (ws.listen(socket, kListenBacklog) != 0) {
        error = session::HandleTcpError("Start(listen)", true, 0);
        ws.closesocket(socket);
        socket = session::INVALID_SOCKET;
        return false;
    }
    // A cancel that came in meanwhile gives up the finished listener; the callers learn the reason
    // from packetcanceled.
    if (session::packetcanceled) {
        ws.closesocket(socket);
        socket = session::INVALID_SOCKET;
        return false;
    }
    return true;
}

bool DoTCPAccept(session::profile::CProfile &p, int &error, int &socket, uint32_t expectedAddress, uint16_t &port,
                 bool bShowCountdown)
{
    CycleShell &app = cycleShell();
    session::CQWSWSock &ws = session::wsock();
    session::Clock &clock = app.clock();
    const uint32_t server = parseAddress(p.m_ip).value_or(0);
    // When the host named another address than the profile's server, or no port, the port is not
    // compared. The peer's address must equal the profile's server in either case.
    const bool checkPort = expectedAddress == server && port != 0;
    // A time-out of 0 or less still waits one second.
    const uint64_t timeout = uint64_t(std::max(p.m_nTimeOut, 1)) * 1000;
    const uint64_t start = clock.nowMs();
    std::optional<uint64_t> shown;
    // Setting the caller's variable to INVALID_SOCKET keeps the caller from closing the same
    // number again.
    auto closeListener = [&] {
        ws.closesocket(socket);
        socket = session::INVALID_SOCKET;
    };
    while (!session::packetcanceled && clock.nowMs() - start < timeout) {
        const uint64_t now = clock.nowMs();
        // Shown at once in the first pass and then about once a second. With a time-out of 30, a
        // pass 1000 ms after the start shows 29.
        if (bShowCountdown && (!shown || now - *shown >= 1000)) {
            shown = now;
            const unsigned left = unsigned((start + timeout - now) / 1000);
            app.setStatusText(msg::format(msg::kWaitingForHost, p.m_server, p.m_ip) + session::formatSessionText(62003, int(left)));
            app.showCountDown(session::formatSessionText(62024, int(left)));
        }
        pollfd listening{socket, POLLIN, 0};
        // The poll itself does not wait. With nothing pending, the branch below handles messages
        // and idles for up to 10 ms, so the window stays alive and a cancel is noticed in the loop
        // condition.
        const int ready = ws.poll({&listening, 1}, 0);
        if (ready < 0) {
            error = session::HandleTcpError("Start(select)", true, 0);
            closeListener();
            return false;
        }
        if (ready == 0) {
            app.PeekAndPump();
            clock.idle(std::chrono::milliseconds(10), socket);
            continue;
        }
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int connection = ws.accept(socket, reinterpret_cast<sockaddr *>(&peer), &len);
        if (connection == session::INVALID_SOCKET) {
            error = session::HandleTcpError("Start(accept)", true, 0);
            closeListener();
            return false;
        }
        const uint16_t peerPort = ::ntohs(peer.sin_port);
        if (peer.sin_addr.s_addr == server && (!checkPort || peerPort == port)) {
            // The listener must be closed before the assignment, because closeListener works on
            // the same variable and would otherwise close the new connection.
            closeListener();
            socket = connection;
            port = peerPort;
            return true;
        }
        session::trace("\nDoTCPAccept: refused %s:%u (expected %s:%u)", addressText(peer.sin_addr.s_addr).c_str(),
              unsigned(peerPort), addressText(expectedAddress).c_str(), unsigned(port));
        // Turning a peer away does not restart the time-out.
        ws.closesocket(connection);
    }
    // After a cancel no box appears, but the error is kNoAnswer all the same.
    if (!session::packetcanceled)
        app.ask({msg::kHostDidNotConnect,
                 msg::format(msg::kHostDidNotConnect, std::to_string(p.m_process), p.m_server,
                             addressText(expectedAddress), std::to_string(port)),
                 Buttons::Ok});
    error = err::kNoAnswer;
    closeListener();
    return false;
}

// Negative numbers are ignored, so callers can pass a stored -1. The number comes by value, so the
// caller must reset its own copy.
void CloseSocketQuietly(int socket, platform::MessageId message)
{
    if (socket < 0)
        return;
    CycleShell &app = cycleShell();
    session::CQWSWSock &ws = session::wsock();
    if (app.hasMainFrame()) {
        // Notifications are switched off before the queue is emptied, so that none can slip in
        // between. A message left behind could reach the main frame after the system has given the
        // number to a new socket.
        ws.WSAAsyncSelect(socket, app.mainWindow(), 0, 0);
        const platform::TargetId frame = app.mainWindow();
        // Messages are matched by window and id, not by socket, so those another socket queued
        // under the same id go too.
        platform::MessageQueue::instance().removeIf(
            [&](const platform::Message &m) { return m.target == frame && m.id == message; });
    }
    ws.closesocket(socket);
}

void CloseSessionSockets()
{
    CycleShell &app = cycleShell();
    CloseSocketQuietly(app.emulationSocket());
    app.setEmulationSocket(-1);
    app.SetEncryptObj(nullptr);
    // The remote GUI's socket reports under its own message id, and the GUI is told of the end
    // only if a connection existed.
    if (app.dwmSocket() >= 0) {
        CloseSocketQuietly(app.dwmSocket(), WM_DWMSOCKET);
        app.setDwmSocket(-1);
        app.remoteGui().ConnectionClosed();
    }
    CloseSocketQuietly(app.serviceSocket());
    app.setServiceSocket(-1);
    app.DeleteSerialLine();
}

} // namespace connection
