// The handed-over DWM connection on a real socket: the host (the DWM test host's encoder) sends
// commands, the main frame's notices feed the executor, answers come back on the socket; a new
// session retires the old executor, which goes when its delete message arrives.
#include "DwmFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "remotegui/RemoteGuiConnection.h"
#include "session/CQWSWSock.h"
#include "session/crypt/CSimpleEncript.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;

// A connected pair on 127.0.0.1: first the work station's end, second the host's.
std::pair<int, int> LoopbackPair()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    const int ws = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(ws, reinterpret_cast<sockaddr *>(&a), sizeof a);
    const int host = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    return {ws, host};
}

// Reads answers until count arrived or a second passes without bytes.
std::vector<dwmhost::Packet> ReadAnswers(int fd, size_t count)
{
    dwmhost::AnswerReader reader;
    std::vector<dwmhost::Packet> out;
    while (out.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            break;
        uint8_t buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        reader.Feed(buf, size_t(n));
        while (auto packet = reader.Next())
            out.push_back(*packet);
    }
    return out;
}

class RemoteGuiConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session::wsock().FreeDLL();
        ASSERT_TRUE(session::wsock().Setup());
        ASSERT_TRUE(session::wsock().QWS_WSAStartup());
    }
    // The work station's socket numbers stay the session's: closed after the executors went.
    struct SessionSockets {
        std::vector<int> fds;
        ~SessionSockets()
        {
            for (int fd : fds)
                ::close(fd);
        }
    } m_sessionSockets;
    RecordingHost m_host;
    RemoteGuiConnection m_gui{m_host, [] { return std::make_unique<NoMediaCommands>(); }, 1};

    std::pair<int, int> Pair()
    {
        auto p = LoopbackPair();
        m_sessionSockets.fds.push_back(p.first);
        return p;
    }

    // The main frame's notice after the host's bytes have arrived.
    void Notice(int ws, int hostFd, const Bytes &bytes)
    {
        ASSERT_EQ(::send(hostFd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        pollfd p{ws, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 1000), 1);
        m_gui.OnSocketNotice(ws, session::FD_READ, false);
    }
};

TEST_F(RemoteGuiConnectionTest, CommandsOnTheHandedOverSocketAreAnswered)
{
    auto [ws, hostFd] = Pair();
    ASSERT_TRUE(m_gui.TakeConnection(ws, nullptr));
    ASSERT_TRUE(m_gui.live());
    int keepAlive = 0;
    socklen_t len = sizeof keepAlive;
    ::getsockopt(ws, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &len);
    EXPECT_EQ(keepAlive, 1);

    m_gui.live()->MakeRequest(terminal::BuildDwmMsg({}, {}));
    Notice(ws, hostFd, Join({Command(0, {}, 0, 5, 1), Command(80, {}, 0, 5, 1), Command(1, {}, 0, 5, 1)}));
    const auto answers = ReadAnswers(hostFd, 3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].header.cmd, 0);
    EXPECT_EQ(answers[1].header.cmd, 80);
    EXPECT_EQ(answers[1].header.len, 115u);
    EXPECT_EQ(answers[1].header.rc, 0);
    EXPECT_EQ(answers[2].header.cmd, 1);
    EXPECT_EQ(m_host.emulation, (std::vector<uint8_t>{0xEF}));
    ::close(hostFd);
}

TEST_F(RemoteGuiConnectionTest, ANewSessionRetiresTheOldExecutor)
{
    auto [ws1, host1] = Pair();
    auto [ws2, host2] = Pair();
    ASSERT_TRUE(m_gui.TakeConnection(ws1, nullptr));
    CDwm *old = m_gui.live();
    ASSERT_TRUE(m_gui.TakeConnection(ws2, nullptr));
    EXPECT_NE(m_gui.live(), old);
    EXPECT_EQ(m_host.deletes, 1);
    // A stray message naming something that is no executor is ignored.
    int stray = 0;
    m_gui.OnDelete(&stray);
    m_gui.OnDelete(old);
    // The old connection closed with its executor: the host sees the end of the stream.
    uint8_t byte;
    pollfd p{host1, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_EQ(::recv(host1, &byte, 1, 0), 0);
    // The new one still answers.
    Notice(ws2, host2, Command(0));
    EXPECT_EQ(ReadAnswers(host2, 1).size(), 1u);
    ::close(host1);
    ::close(host2);
}

TEST_F(RemoteGuiConnectionTest, AnOversizedPacketEndsTheSession)
{
    auto [ws, hostFd] = Pair();
    ASSERT_TRUE(m_gui.TakeConnection(ws, nullptr));
    CDwm *dwm = m_gui.live();
    Notice(ws, hostFd, Command(0, {}, 0, 0, 0, 0x7FFFFFFF));
    EXPECT_EQ(m_host.deletes, 1);
    m_gui.OnDelete(dwm);
    EXPECT_FALSE(m_gui.live());
    // The host hears -1 for the command, then the end of the stream.
    const auto answers = ReadAnswers(hostFd, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].header.rc, -1);
    uint8_t byte;
    pollfd p{hostFd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_EQ(::recv(hostFd, &byte, 1, 0), 0);
    ::close(hostFd);
}

} // namespace
} // namespace remotegui::test
