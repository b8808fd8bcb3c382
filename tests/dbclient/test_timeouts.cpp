// Every wait of an exchange ends within the limit set by QDB_SetTimeout: against a server that
// stopped (SIGSTOP) while a session was open, one whose accept queue is full, and at the end of
// a program that returns from main with its session open.
#include "HostProcess.h"
#include "platform/bytes.h"
#include "qdb_api.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

using namespace qdbtest;
using namespace std::chrono;

namespace {

constexpr int32_t kLimitMs = 300;
// What a failed call may take beyond the limit on a busy machine (the 32 MiB request moves
// while the server's buffers fill): far below the 30-second default, so a limit that is not
// kept still fails the test.
constexpr milliseconds kSlack {10000};

class Timeouts : public ::testing::Test {
protected:
    void SetUp() override { QDB_SetTimeout(kLimitMs); }
    void TearDown() override { QDB_SetTimeout(0); }

    // Runs call, which must fail with 2001 and ETIMEDOUT, and returns how long it took.
    template <class Call> milliseconds timedFailure(Call call)
    {
        const auto start = steady_clock::now();
        EXPECT_EQ(call(), QDB_FAILURE);
        const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
        char message[64];
        EXPECT_EQ(QDB_TCPError(message), ETIMEDOUT);
        EXPECT_GE(took, milliseconds(kLimitMs - 20));
        EXPECT_LT(took, milliseconds(kLimitMs) + kSlack);
        return took;
    }
};

TEST_F(Timeouts, AStoppedServerFailsTheRequest)
{
    HostProcess host;
    ASSERT_GT(host.port(), 0);
    ASSERT_EQ(QDB_SelHost(host.host().c_str()), QDB_OK);
    ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    host.signal(SIGSTOP);
    // The answer never comes.
    timedFailure([] { return QDB_Commit(); });
    // Nor does the server read: the request itself cannot be sent.
    std::vector<char> big(32 << 20);
    timedFailure([&] { return Q_GFields(big.data(), int32_t(big.size())); });
    host.signal(SIGCONT);
    EXPECT_EQ(QDB_Finish(), QDB_OK);
}

// A server that answers the probe and then fails its clients: with a full accept queue (filled
// first, so the kernel leaves further connects unanswered), or by accepting and saying nothing.
class MuteServer {
public:
    enum class Behaviour { FullQueue, Silent };
    explicit MuteServer(Behaviour behaviour) : m_behaviour(behaviour)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 0) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (::bind(m_udp, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            return;
        m_prober = std::thread([this] { answerProbes(); });
        if (m_behaviour == Behaviour::FullQueue)
            fillQueue(a);
    }
    ~MuteServer()
    {
        m_stop = true;
        if (m_prober.joinable())
            m_prober.join();
        for (int fd : m_queued)
            ::close(fd);
        ::close(m_udp);
        ::close(m_listen);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    bool full() const { return m_full; }

private:
    void answerProbes()
    {
        while (!m_stop) {
            pollfd p[2] = {{m_udp, POLLIN, 0}, {m_listen, POLLIN, 0}};
            if (::poll(p, m_behaviour == Behaviour::Silent ? 2 : 1, 50) <= 0)
                continue;
            if (p[1].revents & POLLIN) {
                // Taken, and never answered.
                m_queued.push_back(::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC));
                continue;
            }
            uint8_t in[64];
            sockaddr_in from {};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(m_udp, in, sizeof in, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n >= 2 && platform::loadLe16(in) == 48) {
                uint8_t reply[6] = {48, 0, 0, 0, 0, 0};
                ::sendto(m_udp, reply, sizeof reply, 0, reinterpret_cast<sockaddr *>(&from), len);
            }
        }
    }
    void fillQueue(const sockaddr_in &a)
    {
        for (int i = 0; i < 16 && !m_full; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a);
            m_queued.push_back(fd);
            pollfd p {fd, POLLOUT, 0};
            m_full = ::poll(&p, 1, 200) == 0; // this one waits: the queue is full
        }
    }

    Behaviour m_behaviour;
    int m_listen = -1, m_udp = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop {false};
    bool m_full = false;
    std::thread m_prober;
    std::vector<int> m_queued;
};

TEST_F(Timeouts, AFullAcceptQueueFailsTheLogin)
{
    MuteServer server(MuteServer::Behaviour::FullQueue);
    ASSERT_TRUE(server.full());
    ASSERT_EQ(QDB_SelHost(server.host().c_str()), QDB_OK);
    timedFailure([] { return QDB_Init("demo", "secret"); });
}

TEST_F(Timeouts, AServerThatAcceptsAndSaysNothingFailsTheLogin)
{
    MuteServer server(MuteServer::Behaviour::Silent);
    ASSERT_EQ(QDB_SelHost(server.host().c_str()), QDB_OK);
    timedFailure([] { return QDB_Init("demo", "secret"); });
}

// The logout at the program's end waits no longer than any other exchange.
TEST_F(Timeouts, AProgramEndsWithItsSessionOpenOnAStoppedServer)
{
    HostProcess host;
    ASSERT_GT(host.port(), 0);
    TestProcess program({QDB_EVERY_CALL, "--exit-live", host.host()});
    ASSERT_EQ(program.readLine(seconds(10)), "ready");
    host.signal(SIGSTOP);
    const auto start = steady_clock::now();
    program.writeLine("go");
    EXPECT_EQ(program.waitExit(milliseconds(kLimitMs) + kSlack + seconds(1)), 0);
    EXPECT_LT(steady_clock::now() - start, milliseconds(kLimitMs) + kSlack);
}

} // namespace
