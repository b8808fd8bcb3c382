// Choosing the server, login and logout, connection modes, options, per-thread contexts,
// probe, discovery, stop and the trace.
#include "QdbFixture.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace qdbtest;

namespace {

// The tests call QDB_Init without choosing a host, so the fixture must have selected the server
// for the main thread. A thread started by a test has no such selection and makes its own.
class Session : public QdbTest {};

// Without a session the client refuses by itself: the calls fail and the server sees no request.
// QDB_Finish has nothing to do then and counts as success.
TEST_F(Session, RequestsNeedAnExplicitLogin)
{
    int32_t version = 0;
    EXPECT_EQ(QDB_GetVersion(&version), QDB_FAILURE);
    EXPECT_EQ(QDB_BeginTransaction(), QDB_FAILURE);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(QDB_Finish(), QDB_OK); // nothing to end
    EXPECT_EQ(server.requestCount(), 0u);
}

// A login is two requests: function 0 carries the names under user id -1, then function 2 asks for
// the version under the id the server gave. The password "secret" counts 7 bytes with its closing
// zero.
TEST_F(Session, LoginSendsConvertedNamesAndChecksTheVersion)
{
    ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    auto all = server.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].command, 0x0001);
    EXPECT_EQ(all[0].funId, 0);
    EXPECT_EQ(all[0].userId, -1);
    EXPECT_EQ(all[0].text(0), "demo");
    EXPECT_EQ(all[0].lengths[1], 7);
    EXPECT_EQ(all[1].funId, 2);
    EXPECT_GT(all[1].userId, 0);
    // The connection mode can't be changed while a session is open, so tests that switch modes
    // finish the session first.
    EXPECT_EQ(QDB_Connection(1), QDB_FAILURE);
    ASSERT_EQ(QDB_Finish(), QDB_OK);
    EXPECT_EQ(last().funId, 1);
}

// The server judges every login: an open session is ended first, a wrong password is refused
// even then, and a session lost with the server is not taken for a live one.
TEST_F(Session, EveryLoginAsksTheServer)
{
    ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    server.clearRequests();
    EXPECT_EQ(QDB_Init("demo", "wrong"), kBadLogin);
    auto all = server.requests();
    // Function 1 ends the old session before function 0 tries the new login, so a refused login
    // also costs the caller the session that was open.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].funId, 1);
    EXPECT_EQ(all[1].funId, 0);
    server.clearRequests();
    // The failure comes from the client, as no request follows: it kept nothing of the ended
    // session.
    EXPECT_EQ(QDB_Write(), QDB_FAILURE);
    EXPECT_EQ(server.requestCount(), 0u);

    ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    // Only the logout is cut off. Other requests still get their normal answers, so the failure
    // below comes from the logout alone.
    server.setHook([](const ReceivedRequest &r, Reply &reply) {
        if (r.funId == 1)
            reply.cutAfter = 0; // the server is gone before the logout is answered
    });
    EXPECT_EQ(QDB_Finish(), QDB_FAILURE);
    // Restores the server's normal answers before the next logins.
    server.setHook(nullptr);
    server.clearRequests();
    EXPECT_EQ(QDB_Init("demo", "wrong"), kBadLogin);
    // The failed logout must still have cleared the session in the client. The next login goes to
    // the server and gets its refusal, rather than passing on the strength of the old session.
    EXPECT_EQ(last().funId, 0);
    EXPECT_EQ(QDB_Init("demo", "secret"), QDB_OK);
}

TEST_F(Session, RefusedLoginLeavesTheClientLoggedOut)
{
    EXPECT_EQ(QDB_Init("demo", "wrong"), kBadLogin);
    EXPECT_EQ(QDB_Init("", ""), kBadLogin);
    server.clearRequests();
    EXPECT_EQ(QDB_Write(), QDB_FAILURE);
    EXPECT_EQ(server.requestCount(), 0u);
}

// This result is a warning and not a refused login. A caller that takes any code other than QDB_OK
// for logged out would leave a session open.
TEST_F(Session, OtherServerVersionsAreReported)
{
    server.setVersion(0x1360);
    EXPECT_EQ(QDB_Init("demo", "secret"), QDB_VERSION_UNSUPPORTED);
    EXPECT_EQ(QDB_Write(), QDB_OK); // the session is open all the same
}

// The catalogue login takes room for a text and a version number, and its logout returns a text as
// well. The buffers are larger than the texts, so the string comparisons find a closing zero.
TEST_F(Session, CatalogueLoginFillsItsBuffers)
{
    char data[16] = {};
    int32_t version = 0;
    ASSERT_EQ(Q_Run("demo", "secret", data, sizeof data, &version), QDB_OK);
    EXPECT_STREQ(data, "CATALOGUE");
    EXPECT_EQ(version, 77);
    // The first request is the login itself, so the catalogue bit must be set from the start and
    // not only once the session is open.
    EXPECT_TRUE(server.requests().front().clientType & 0x0100);
    char bye[8] = {};
    ASSERT_EQ(Q_NoRun(bye, sizeof bye), QDB_OK);
    EXPECT_STREQ(bye, "BYE");
}

// In the default mode each request opens its own connection, hence two more for two writes. In
// modes 1 and 2 one connection carries the login, the version check, both writes and the logout,
// hence one in total.
TEST_F(Session, DefaultModeConnectsPerRequestKeptModesOnce)
{
    login();
    size_t before = server.connectionCount();
    QDB_Write();
    QDB_Write();
    EXPECT_EQ(server.connectionCount(), before + 2);
    // Finishing first is required, since QDB_Connection fails during a session.
    ASSERT_EQ(QDB_Finish(), QDB_OK);

    for (int mode : {1, 2}) {
        ASSERT_EQ(QDB_Connection(mode), QDB_OK);
        before = server.connectionCount();
        ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
        QDB_Write();
        QDB_Write();
        ASSERT_EQ(QDB_Finish(), QDB_OK);
        EXPECT_EQ(server.connectionCount(), before + 1) << "mode " << mode;
        // The last request is the logout, so the mode bit is still set at the very end of the
        // session: 0x10 for mode 1, 0x20 for mode 2.
        EXPECT_TRUE(last().clientType & (mode == 1 ? 0x10 : 0x20));
    }
}

// The first and third bytes reach the header unchanged, while the second is translated into a bit:
// 2 becomes 0x40, 5 becomes 0x20 and 0 becomes 0x10. New options take effect with the next request
// and need no new login.
TEST_F(Session, ConnectionOptionsTravelInTheHeader)
{
    const uint8_t options[4] = {7, 2, 9, 0};
    ASSERT_EQ(SetConnectionOptions(options), QDB_OK);
    login();
    QDB_Write();
    ReceivedRequest r = last();
    EXPECT_EQ(r.option1, 7);
    EXPECT_EQ(r.dateOpt, 0x40);
    EXPECT_EQ(r.option3, 9);
    const uint8_t dayFirst[4] = {0, 5, 0, 0}, monthFirst[4] = {0, 0, 0, 0};
    SetConnectionOptions(dayFirst);
    QDB_Write();
    EXPECT_EQ(last().dateOpt, 0x20);
    SetConnectionOptions(monthFirst);
    QDB_Write();
    EXPECT_EQ(last().dateOpt, 0x10);
}

TEST_F(Session, NamesAreConvertedUnlessSwitchedOff)
{
    login();
    // The hex escape ends at the r, which is not a hex digit. A name that went on with a letter
    // from a to f would have to be split into two literals.
    QDB_UseDB("\xC4rger"); // A with diaeresis: OEM 142, host 192
    EXPECT_EQ(last().text(0), "\xC0rger");
    // The fourth byte switches conversion off. The bytes then travel as given, and the 0x0200 bit
    // tells the server so.
    const uint8_t raw[4] = {0, 1, 0, 1};
    SetConnectionOptions(raw);
    QDB_UseDB("\xC4rger");
    EXPECT_EQ(last().text(0), "\xC4rger");
    EXPECT_TRUE(last().clientType & 0x0200);
}

// Conversion also runs the other way: the text arrives in the host's character set and reaches the
// caller in the client's. The error number travels as a two-byte argument, which word(0) reads
// back.
TEST_F(Session, ErrorTextsComeBackConverted)
{
    login();
    char text[129] = {};
    ASSERT_EQ(Q_GetError(17, text), QDB_OK);
    EXPECT_STREQ(text, "Error 17 \xC4");
    ASSERT_EQ(QDB_GetError(18, text), QDB_OK);
    EXPECT_EQ(last().word(0), 18);
}

TEST_F(Session, HostAndTcpError)
{
    // The extra byte is for the closing zero of a name of the greatest length.
    char host[QDB_HOST_NAME_MAX + 1];
    ASSERT_EQ(QDB_GetHost(host), QDB_OK);
    EXPECT_STREQ(host, "127.0.0.1");
    char message[64];
    EXPECT_EQ(QDB_TCPError(message), 0);
    EXPECT_STREQ(message, "(0) WinSock Error !");
}

// Two kinds of failure are told apart. Text that can't be a host, such as null, 257 characters or
// a port above 65535, gives QDB_FAILURE, while one that passes this check but gets no answer gives
// QDB_SERVER_NOT_FOUND.
TEST_F(Session, SelectingAnotherServer)
{
    login();
    QdbTestServer other;
    other.addAccount("demo", "secret");
    // A server that does not answer leaves the context as it was.
    EXPECT_EQ(QDB_SelHost("127.0.0.1:"), QDB_SERVER_NOT_FOUND);
    // 256 characters pass the selection's limit but not the probe's.
    std::string longest = "127.0.0.1:" + std::string(246, '0');
    EXPECT_EQ(QDB_SelHost(longest.c_str()), QDB_SERVER_NOT_FOUND);
    EXPECT_EQ(QDB_SelHost(std::string(257, '1').c_str()), QDB_FAILURE);
    EXPECT_EQ(QDB_SelHost(nullptr), QDB_FAILURE);
    EXPECT_EQ(QDB_SelHost("127.0.0.1:99999"), QDB_FAILURE);
    // The session opened at the start still works after the five failed selections.
    EXPECT_EQ(QDB_Write(), QDB_OK);
    server.clearRequests();
    // One that answers replaces it, and the old session is ended first.
    ASSERT_EQ(QDB_SelHost(other.host().c_str()), QDB_OK);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].funId, 1);
    EXPECT_EQ(QDB_Write(), QDB_FAILURE); // a new context, not logged in
    ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    EXPECT_EQ(QDB_Write(), QDB_OK);
    // Function 25 is the write, so the request went to the newly selected server.
    EXPECT_EQ(other.requests().back().funId, 25);
    // The second server is a local of this test and is gone when the body ends, so its session is
    // closed while it can still answer.
    QDB_Finish();
}

TEST_F(Session, EachThreadHasItsOwnContextEndedWithTheThread)
{
    login();
    int32_t withoutContext = 0;
    // Joining at once makes the plain int32_t safe to read and keeps the order of requests fixed.
    std::thread([&] { withoutContext = QDB_Write(); }).join();
    EXPECT_EQ(withoutContext, QDB_FAILURE);
    EXPECT_EQ(server.requestCount(), 0u);

    std::thread([&] {
        // An ASSERT inside the lambda ends only the lambda. The test body goes on, and the count
        // of requests below then fails.
        ASSERT_EQ(QDB_SelHost(server.host().c_str()), QDB_OK);
        ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    }).join();
    auto all = server.requests();
    ASSERT_EQ(all.size(), 3u); // login, version, and the logout at the thread's end
    EXPECT_EQ(all[2].funId, 1);
    // The comparison uses the version request because the login request before it still carries -1
    // instead of the session's id.
    EXPECT_EQ(all[2].userId, all[1].userId);
    EXPECT_EQ(QDB_Write(), QDB_OK); // this thread's session is untouched
}

TEST_F(Session, ThreadsExchangeInParallelOnTheirOwnSessions)
{
    constexpr int kThreads = 4, kRequests = 20;
    std::vector<std::thread> threads;
    std::atomic<int> good {0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Threads alternate between mode 0 and mode 1, so both kinds of connection run at the
            // same time. A thread whose setup fails just returns, and its missing requests make
            // the final count fall short of 4 * 20 = 80.
            if (QDB_SelHost(server.host().c_str()) != QDB_OK || QDB_Connection(t % 2) != QDB_OK ||
                QDB_Init("demo", "secret") != QDB_OK)
                return;
            for (int i = 0; i < kRequests; ++i) {
                // Reset for each request, so a value left from the previous answer can't count as
                // a good one.
                int32_t status = 0;
                good += Q_NumDB(&status, nullptr) == QDB_OK && uint32_t(status) == 0xA0A0A0A0u;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(good, kThreads * kRequests);
}

// The noise must not be taken for the server's answer, nor make the probe give up before the real
// one arrives.
TEST_F(Session, ProbeIgnoresOtherDatagrams)
{
    EXPECT_EQ(QDB_IsActive(server.host().c_str()), QDB_SERVER_ACTIVE);
    server.setUdpNoise(true);
    EXPECT_EQ(QDB_IsActive(server.host().c_str()), QDB_SERVER_ACTIVE);
    EXPECT_EQ(QDB_IsActive("1.2.3.4.5"), QDB_FAILURE); // no name lookup: tests send to 127.0.0.1 only
    EXPECT_EQ(QDB_IsActive(""), QDB_FAILURE);
}

TEST_F(Session, StopEndsTheServer)
{
    EXPECT_EQ(QDB_Stop(server.host().c_str()), QDB_SERVER_STOPPED);
    EXPECT_TRUE(server.stoppedByRequest());
    // An empty host is reported here as a server not found, whereas QDB_IsActive calls it a
    // failure.
    EXPECT_EQ(QDB_Stop(""), QDB_SERVER_NOT_FOUND);
}

TEST_F(Session, DiscoveryOverLoopback)
{
    ::setenv("ORVEXWS_QDB_DISCOVERY_ADDRESS", "127.0.0.1", 1);
    char *servers[3] = {nullptr, nullptr, nullptr};
    // With no slots to fill the answer is 0, even though a server is there to be found.
    EXPECT_EQ(QDB_GetServers(servers, 0, server.port()), 0);
    ASSERT_EQ(QDB_GetServers(servers, 3, server.port()), 1);
    EXPECT_STREQ(servers[0], "QDBTEST,127.0.0.1,003-01234,07");
    EXPECT_EQ(servers[1], nullptr);
    // A name shows as one field of printable text, whatever bytes the server put into it.
    const std::pair<std::string, const char *> names[] = {
        {"EVIL,10.0.0.9,001-00001,01", "EVIL 10.0.0.9 001-00001 01,127.0.0.1,003-01234,07"},
        {"RED\x1b[31mX\r\nY\x7f", "RED[31mXY,127.0.0.1,003-01234,07"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9,127.0.0.1,003-01234,07"},
    };
    for (const auto &[name, shown] : names) {
        server.setDiscoveryName(name);
        ASSERT_EQ(QDB_GetServers(servers, 3, server.port()), 1) << name;
        EXPECT_STREQ(servers[0], shown);
    }
    // One peer that answers many times fills one row, not every slot.
    server.setDiscoveryName("QDBTEST");
    server.setDiscoveryRepeats(5);
    EXPECT_EQ(QDB_GetServers(servers, 3, server.port()), 1);
    EXPECT_STREQ(servers[0], "QDBTEST,127.0.0.1,003-01234,07");
    EXPECT_EQ(servers[1], nullptr);
    server.setDiscoveryRepeats(1);
    // A reply whose name runs past its field is not taken.
    server.setDiscoveryName(std::string(120, 'N'));
    EXPECT_EQ(QDB_GetServers(servers, 3, server.port()), 0);
    // The slot held a row from the call before, so a search that finds nothing must also clear the
    // array.
    EXPECT_EQ(servers[0], nullptr);
    ::unsetenv("ORVEXWS_QDB_DISCOVERY_ADDRESS");
}

// A peer on 127.0.0.1 that answers the first datagram it gets and then goes on sending the same
// datagram to the asker every 300 ms, for 5 s (so that a call that waits for its end fails the
// test instead of hanging it).
class ChattyPeer {
public:
    // Binding to port 0 lets the system choose a free port, which getsockname then reads back. If
    // either step fails the port stays 0, which the test checks. The thread starts last, when the
    // socket and port it depends on are settled.
    explicit ChattyPeer(std::vector<uint8_t> datagram) : m_datagram(std::move(datagram))
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &length) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The socket is closed only after the join, as the thread uses it until it ends. The wait can
    // last up to one poll timeout, about 300 ms.
    ~ChattyPeer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    uint16_t port() const { return m_port; }

private:
    void run()
    {
        sockaddr_in asker {};
        socklen_t length = sizeof asker;
        bool asked = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            pollfd p {m_fd, POLLIN, 0};
            // The timeout also sets the pace. A datagram that arrives is answered at once, and
            // after that each poll that runs out sends the same bytes again to the address kept in
            // asker.
            if (::poll(&p, 1, 300) > 0) {
                uint8_t in[64];
                asked = ::recvfrom(m_fd, in, sizeof in, 0, reinterpret_cast<sockaddr *>(&asker), &length) > 0;
            }
            if (asked)
                ::sendto(m_fd, m_datagram.data(), m_datagram.size(), 0, reinterpret_cast<sockaddr *>(&asker), length);
        }
    }

    std::vector<uint8_t> m_datagram;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// The first two bytes are the kind in little-endian order, so 99 becomes 0x63, 0x00. The rest
// stays zero, and size must be at least 2.
std::vector<uint8_t> datagramOfKind(uint16_t kind, size_t size)
{
    std::vector<uint8_t> d(size, 0);
    d[0] = uint8_t(kind);
    d[1] = uint8_t(kind >> 8);
    return d;
}

// Datagrams that keep coming never hold a call past its 2 s: a server that repeats its discovery
// reply, and noise of another kind during a probe and a stop.
TEST(UdpWaits, EndTwoSecondsAfterTheRequestWhateverKeepsComing)
{
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> reply = datagramOfKind(16, 158);
    // Seven bytes take the name together with its closing zero.
    std::memcpy(reply.data() + 38, "CHATTY", 7);
    struct Case {
        const char *what;
        std::vector<uint8_t> datagram;
        std::function<int32_t(uint16_t port)> call;
        int32_t result;
    };
    const Case cases[] = {
        {"discovery answered again and again", reply,
         [](uint16_t port) {
             char *servers[2] = {nullptr, nullptr};
             const int32_t found = QDB_GetServers(servers, 2, port);
             // The rows belong to the caller, who releases them with free. The slot left null is
             // fine to pass as well.
             std::free(servers[0]);
             std::free(servers[1]);
             return found;
         },
         1},
        {"probe with noise", datagramOfKind(99, 6),
         [](uint16_t port) { return QDB_SelHost(("127.0.0.1:" + std::to_string(port)).c_str()); },
         QDB_SERVER_NOT_FOUND},
        {"stop with noise", datagramOfKind(99, 6),
         [](uint16_t port) { return QDB_Stop(("127.0.0.1:" + std::to_string(port)).c_str()); },
         QDB_SERVER_NOT_FOUND},
    };
    // Each case gets a new peer, since one lives for 5 s at most and would otherwise keep sending
    // to the asker of the case before.
    for (const Case &c : cases) {
        ChattyPeer peer(c.datagram);
        ASSERT_NE(peer.port(), 0) << c.what;
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(c.call(peer.port()), c.result) << c.what;
        // The limit leaves a second of slack over the 2 s wait but stays well below the peer's 5
        // s, so a call that waits for silence is caught.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000)) << c.what;
    }
}

// A missing file gives an empty string, not an error. A test that looks for the absence of a text
// must therefore also look for one that has to be there.
std::string readFile(const std::filesystem::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Session, TraceIsOffUntilSwitchedOnAndNeverHoldsPasswords)
{
    // The process id is part of the file name, so the name must be built at run time.
    const std::string name = "qhlog_" + std::to_string(::getpid()) + ".log";
    const std::filesystem::path folder = runtimeFolder();
    login();
    QDB_Finish();
    EXPECT_FALSE(std::filesystem::exists(folder / name));

    // Each call returns the state before it: 0 at first, then 1 twice. The second call names
    // another folder, yet the trace is read from the runtime folder, so the path does not move it.
    EXPECT_EQ(SetDebugTempPath(1, nullptr, nullptr), 0);
    EXPECT_EQ(SetDebugTempPath(1, "/elsewhere", nullptr), 1);
    ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    EXPECT_EQ(SetDebugTempPath(0, nullptr, nullptr), 1);
    const std::string trace = readFile(folder / name);
    EXPECT_NE(trace.find("SetDebugTempPath(1)"), std::string::npos);
    EXPECT_NE(trace.find("SetDebugTempPath(2)"), std::string::npos);
    EXPECT_NE(trace.find("user 'demo'"), std::string::npos);
    // This holds weight only because the checks above found the login's user name in the same
    // trace.
    EXPECT_EQ(trace.find("secret"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(folder / name).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
}

} // namespace
