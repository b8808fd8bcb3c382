// The shared pieces of the session wire's tests.
#include "session_test_support.h"

#include "session/CQWSWSock.h"
#include "session/SessionTrace.h"

#include "platform/messagepump.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace sessiontest {

uint16_t boundPort(int socket)
{
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&local), &len) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void WireTest::SetUp()
{
    session::setSessionShell(&shell);
    // ORVEXWS_SESSION_TRACE=1 shows the wire's trace on stderr while a test runs.
    if (std::getenv("ORVEXWS_SESSION_TRACE")) {
        session::setTraceSwitch([] { return true; });
        session::setTraceSink([](std::string_view t) { std::fprintf(stderr, "%.*s", int(t.size()), t.data()); });
    }
    session::wsock().FreeDLL();
    ASSERT_TRUE(session::wsock().Setup());
    ASSERT_TRUE(session::wsock().QWS_WSAStartup());
    host = std::make_unique<SessionTestHost>(std::chrono::seconds(60));
    openServiceSocket();
    session::packetcanceled = false;
    session::CPacket::m_bTryEncript = false;
}

void WireTest::TearDown()
{
    shell.fake = true; // the close pause of a connection need not take a real second here
    session::CPacket::CloseSocket();
    closeServiceSocket();
    host.reset();
    while (platform::peekAndPump()) {
    }
    session::setSessionShell(nullptr);
}

// As the program's, the service socket comes from the socket layer, which keeps what it
// set up on each socket number.
void WireTest::openServiceSocket()
{
    session::CQWSWSock &ws = session::wsock();
    shell.udpSocket = ws.socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(ws.bind(shell.udpSocket, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
}

void WireTest::closeServiceSocket()
{
    if (shell.udpSocket >= 0)
        session::wsock().closesocket(shell.udpSocket);
    shell.udpSocket = -1;
}

session::PacketProfile WireTest::profile(bool tcp) const
{
    session::PacketProfile p;
    p.addressText = "127.0.0.1";
    p.serverName = "TESTHOST";
    p.port = host->port();
    p.useTcp = tcp;
    p.timeOut = 4;
    p.process = 77;
    p.instance = 3;
    p.oldInstance = 2;
    p.clientName = "WS-ONE";
    return p;
}

void WireTest::settle(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        platform::peekAndPump();
        usleep(1000);
    }
}

} // namespace sessiontest
