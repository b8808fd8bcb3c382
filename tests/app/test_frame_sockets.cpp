// The main frame's socket events and close wait inside a whole application object, headless,
// over socket pairs that stand for the host's emulation and service connections: host data
// reaches the engine in reads of at most 10000 bytes, the host's STOP packet ends the session,
// the close wait drains what the host still sends and ends with the right message; the remote
// GUI's stream is read from the hand-over on, also while the session still connects.
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"

#include "DwmWire.h"
#include "StringTables.h"
#include "platform/bytes.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "remotegui/RemoteGuiConnection.h"
#include "session/CQWSWSock.h"
#include "session/SessionShell.h"
#include "session/crypt/CSimpleEncript.h"
#include "support/TickSource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

// A connected session whose two sockets the test holds the host's end of.
class PairSession : public FrameSession {
public:
    // Index 0 of each pair is the end the frame reads, index 1 the host's. Both ends are
    // non-blocking, and a pair that could not be made stays at -1, which the destructor skips.
    explicit PairSession(CMainFrame &frame) : m_frame(frame)
    {
        for (int *pair : {emulation, service})
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0)
                ADD_FAILURE() << "socketpair: " << errno;
    }
    // Closes what is still open. hostCloses leaves -1 behind, so a descriptor is not closed twice;
    // by then its number could belong to another socket.
    ~PairSession() override
    {
        for (int fd : {emulation[0], emulation[1], service[0], service[1], udp, udpServer, udpStranger})
            if (fd >= 0)
                ::close(fd);
    }
    // The UDP service socket of a UDP session, the server's socket and a stranger's.
    void openUdp()
    {
        // No port is set, so the kernel picks a free one for each socket and portOf reads it back.
        // Once this has run, Port() answers with the server's port instead of 0.
        for (int *fd : {&udp, &udpServer, &udpStranger}) {
            *fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::bind(*fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        }
    }
    // The kernel fills in the bound address; its port is in network byte order, hence ntohs.
    static uint16_t portOf(int fd)
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        return ntohs(a.sin_port);
    }
    // The receiver sees the sender's bound port as the source, which is what sets the server's
    // datagram apart from the stranger's, as all three sockets share the loopback address. An
    // empty vector still sends a datagram, one of length 0.
    void datagram(int from, const std::vector<uint8_t> &bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(portOf(udp));
        ASSERT_EQ(::sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to),
                  ssize_t(bytes.size()));
    }
    // No real log-on: the state message alone makes the frame connected, and it has been handled
    // by the time the call returns, so a test may check IsConnected() right after.
    bool Connect() override
    {
        platform::sendMessage(m_frame.id(), wm::WM_CHANGESTATE, 1);
        return true;
    }
    // As the session does: STOP has gone out, the close wait runs.
    bool FinishConnection() override
    {
        disconnecting = true;
        // closeWaitSeconds is read here, so a test that wants another length sets it before it
        // calls FinishConnection.
        return m_frame.StartCloseWait(100ms, closeWaitSeconds);
    }
    int EmulationSocket() const override { return emulation[0]; }
    int ServiceSocket() const override { return service[0]; }
    int UdpServiceSocket() const override { return udp; }
    std::string HostAddress() const override { return "127.0.0.1"; }
    uint16_t Port() const override { return udpServer >= 0 ? portOf(udpServer) : 0; }
    void Emulate(std::span<const uint8_t> bytes) override
    {
        // The depth is raised before onEmulate runs, so a call made from inside that callback
        // records a deepest of 2; a run without nesting leaves it at 1.
        deepest = std::max(deepest, ++depth);
        reads.push_back(bytes.size());
        // The span belongs to the caller's buffer, so the bytes are copied to be compared after
        // the call.
        emulated.append(bytes.begin(), bytes.end());
        if (onEmulate)
            onEmulate();
        --depth;
    }
    void ResetSession() override { ++resets, end(); }
    // The code is the message the session ends with, 0 meaning none. It is recorded before end()
    // tells the frame, and a second finish would show as a second entry.
    void FinishSession(unsigned code) override { finished.push_back(code), end(); }
    bool IsDisconnecting() const override { return disconnecting; }
    void ShowCloseWait(unsigned secondsLeft) override { shown.push_back(secondsLeft); }
    void SendKeepAliveReport() override { ++keepAliveReports; }
    std::string ProfileFile() const override { return {}; }
    bool SaveProfileAs(const std::string &) override { return false; }
    std::string HostName() const override { return "pairhost"; }

    // The host's side.
    void hostSends(int socket, const std::vector<uint8_t> &bytes) const
    {
        // One write has to take the whole lot. On the non-blocking pairs a full buffer gives a
        // short count or an error, which fails here instead of hanging the test.
        ASSERT_EQ(::write(socket, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Takes the descriptor by reference so that the member itself becomes -1 and the destructor
    // leaves it alone.
    void hostCloses(int &socket)
    {
        ::close(socket);
        socket = -1;
    }
    // What the frame has not read yet of the emulation or the service connection.
    size_t waiting(int socket) const
    {
        // Starts at 0, so a query that fails counts as nothing waiting.
        int n = 0;
        ::ioctl(socket, FIONREAD, &n);
        return size_t(n);
    }
    size_t waiting() const { return waiting(emulation[0]); }

    int emulation[2] = {-1, -1}, service[2] = {-1, -1};
    int udp = -1, udpServer = -1, udpStranger = -1;
    uint8_t closeWaitSeconds = 2;
    bool disconnecting = false;
    std::vector<unsigned> finished, shown;
    std::vector<size_t> reads;
    std::string emulated;
    int resets = 0, keepAliveReports = 0;
    // Runs inside Emulate; depth counts the calls on the stack.
    std::function<void()> onEmulate;
    int depth = 0, deepest = 0;

private:
    // Both ways of ending come through here. The flag falls before the message goes out, so
    // whatever handles the state change already reads IsDisconnecting() as false.
    void end()
    {
        disconnecting = false;
        platform::sendMessage(m_frame.id(), wm::WM_CHANGESTATE, 0);
    }
    CMainFrame &m_frame;
};

// Four 16-bit words, low byte first: 102, 1995, 2 and the message. For 777, which is 0x0309, the
// last two bytes are 09 03. Tests spoil a packet by changing byte 0 or by cutting off the last
// word.
std::vector<uint8_t> stopPacket(uint16_t message)
{
    std::vector<uint8_t> p(8);
    platform::storeLe16(p.data(), 102);
    platform::storeLe16(p.data() + 2, 1995);
    platform::storeLe16(p.data() + 4, 2);
    platform::storeLe16(p.data() + 6, message);
    return p;
}

// Starts a whole application around a PairSession and leaves the frame connected. No socket is
// armed yet: a test calls armEmulation or armService for the connections whose events it wants,
// then pumps messages until the expected effect shows.
class FrameSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping inside SetUp also keeps the test body from running, so the bodies may use frame
        // and session without a check of their own.
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        session::wsock().Setup();
        session::wsock().QWS_WSAStartup();
        // The flag is global and outlives the application object, so it is cleared before the
        // start and again in TearDown.
        session::packetcanceled = false;
        // Has to be in place before InitInstance, as the session it makes is used right after that
        // call. Ownership goes to the caller; the fixture keeps only a plain pointer to steer and
        // inspect the session.
        app.sessionFactory = [this](COrvexwsApp &, CMainFrame &owner) {
            auto s = std::make_unique<PairSession>(owner);
            session = s.get();
            return s;
        };
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"})) << "start-up failed";
        frame = app.mainFrame();
        session->Connect();
        ASSERT_TRUE(frame->IsConnected());
    }
    // Runs after a failed assertion too, so the cancelled case of the close wait cannot leak into
    // the next test.
    void TearDown() override { session::packetcanceled = false; }

    // From here on, data or a close on the frame's end arrives at the frame as WM_RECEIVECHAR. The
    // service connection is armed for reads only.
    void armEmulation() const
    {
        session::wsock().WSAAsyncSelect(session->emulation[0], frame->id(), wm::WM_RECEIVECHAR,
                                        session::FD_READ | session::FD_CLOSE);
    }
    void armService() const
    {
        session::wsock().WSAAsyncSelect(session->service[0], frame->id(), wm::WM_RECEIVECHAR, session::FD_READ);
    }
    // The timeout is an upper limit, not a delay: the call returns as soon as the condition holds,
    // and false means that it never did.
    bool pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = 4s)
    {
        return platform::pumpUntil(done, timeout) == platform::WaitResult::Done;
    }

    COrvexwsApp app;
    CMainFrame *frame = nullptr;
    PairSession *session = nullptr;
};

TEST_F(FrameSocketTest, HostDataReachesTheEngineInReadsOfAtMostTenThousandBytes)
{
    armEmulation();
    // All 12000 bytes are there before the first read, so that read meets the limit and takes
    // 10000. The other 2000 may come in one read or several, hence at least two reads below.
    session->hostSends(session->emulation[1], std::vector<uint8_t>(12000, 'x'));
    ASSERT_TRUE(pumpUntil([&] { return session->emulated.size() == 12000; })) << session->emulated.size();
    ASSERT_GE(session->reads.size(), 2u);
    EXPECT_EQ(session->reads.front(), 10000u);
    EXPECT_TRUE(frame->IsConnected());
}

TEST_F(FrameSocketTest, TheHostClosingTheEmulationConnectionEndsTheSessionOnce)
{
    armEmulation();
    session->hostCloses(session->emulation[1]);
    ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); }));
    // The condition never holds, so messages are pumped for the full 200 ms. A second close event
    // would have time to add another entry to finished.
    platform::pumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(session->finished, std::vector<unsigned>{0});
    EXPECT_FALSE(frame->IsConnected());
}

TEST_F(FrameSocketTest, ACloseWhileAnotherCloseIsHandledDoesNothing)
{
    armEmulation();
    app.SetActivity(0x10, true); // the first close is being handled further up the stack
    session->hostCloses(session->emulation[1]);
    // Gives the close event time to be delivered; neither way of ending the session may be taken
    // meanwhile.
    platform::pumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(session->finished.empty());
    EXPECT_EQ(session->resets, 0);
    app.SetActivity(0x10, false);
}

TEST_F(FrameSocketTest, AnEventArrivingWhileItsHandlerRunsIsPostedAgainNotHandledNested)
{
    armEmulation();
    // Inside the engine a box pumps one message: the host's next event, which must wait.
    bool injected = false;
    // The guard is needed because the callback runs for the second read as well; without it every
    // read would send "def" again and the text would never settle at "abcdef".
    session->onEmulate = [&] {
        if (injected)
            return;
        injected = true;
        session->hostSends(session->emulation[1], {'d', 'e', 'f'});
        // Posted by hand so that an event is surely queued while Emulate is still on the stack;
        // peekAndPump then delivers it there. Handling it on the spot would make deepest 2.
        platform::postMessage(frame->id(), wm::WM_RECEIVECHAR, platform::WParam(session->emulation[0]),
                              session::WSAMAKESELECTREPLY(session::FD_READ, 0));
        platform::peekAndPump();
    };
    session->hostSends(session->emulation[1], {'a', 'b', 'c'});
    ASSERT_TRUE(pumpUntil([&] { return session->emulated == "abcdef"; }, 2s)) << session->emulated;
    EXPECT_EQ(session->deepest, 1) << "the engine was entered again from inside itself";
}

TEST_F(FrameSocketTest, RemoteGuiCommandsSentWhileTheSessionConnectsAreAnsweredAndTheStreamGoesOn)
{
    // The host hands its connection over and sends at once, before the session is connected.
    platform::sendMessage(frame->id(), wm::WM_CHANGESTATE, 0);
    int dwm[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, dwm), 0);
    // The remote GUI reads dwm[0], while dwm[1] stays with the test as the host's end.
    ASSERT_TRUE(frame->remoteGui().TakeConnection(dwm[0], nullptr));
    dwmhost::AnswerReader reader;
    // Polls without blocking, since this pair was made in blocking mode. The reader keeps partial
    // input between calls, so an answer that arrives in pieces counts once it is whole.
    const auto answered = [&] {
        uint8_t buf[512];
        const ssize_t n = ::recv(dwm[1], buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            reader.Feed(buf, size_t(n));
        return reader.Next().has_value();
    };
    session->hostSends(dwm[1], dwmhost::Command(0));
    EXPECT_TRUE(pumpUntil(answered)) << "a command while the session connects";
    session->Connect();
    session->hostSends(dwm[1], dwmhost::Command(0));
    EXPECT_TRUE(pumpUntil(answered)) << "a command once the session is connected";
    // The remote GUI is told first that the connection has ended, and only then are both
    // descriptors closed by the test.
    frame->remoteGui().ConnectionClosed();
    ::close(dwm[0]);
    ::close(dwm[1]);
}

TEST_F(FrameSocketTest, TheHostsStopPacketWithAMessageEndsTheSessionWithIt)
{
    armService();
    session->hostSends(session->service[1], stopPacket(777));
    ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); }));
    EXPECT_EQ(session->finished, std::vector<unsigned>{777});
}

TEST_F(FrameSocketTest, AStopWithoutMessageWaitsForTheEmulationConnectionToEnd)
{
    armService();
    armEmulation();
    session->hostSends(session->service[1], stopPacket(0));
    // The packet was written before this check, so a count of 0 means that the frame has taken it.
    ASSERT_TRUE(pumpUntil([&] { return session->waiting(session->service[0]) == 0; })) << "the STOP was not read";
    platform::pumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(session->finished.empty()) << "the STOP alone does not finish the session";
    EXPECT_TRUE(frame->IsConnected());
    session->hostCloses(session->emulation[1]);
    ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); }));
    EXPECT_EQ(session->finished, std::vector<unsigned>{0});
}

TEST_F(FrameSocketTest, AnyOtherServicePacketIsMarkedInTheTerminalAndReadsGoOn)
{
    armService();
    std::vector<uint8_t> other = stopPacket(1);
    // The first word becomes 5 instead of 102; the rest is still a well-formed STOP, so the first
    // word alone makes the difference.
    other[0] = 5;
    session->hostSends(session->service[1], other);
    ASSERT_TRUE(pumpUntil([&] { return !session->emulated.empty(); }));
    // The emulation connection is not armed and the host sent nothing on it, so this text can only
    // come from the frame itself.
    EXPECT_EQ(session->emulated, "AS:4 (intoSelect)\n\r");
    // Read notifications are on again: the next STOP is seen.
    session->hostSends(session->service[1], stopPacket(9));
    ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); }));
    EXPECT_EQ(session->finished, std::vector<unsigned>{9});
}

TEST_F(FrameSocketTest, OverUdpOnlyTheServersWholeStopEndsTheSession)
{
    session->openUdp();
    session::wsock().WSAAsyncSelect(session->udp, frame->id(), wm::WM_RECEIVECHAR, session::FD_READ);
    // Three datagrams that must not count: a complete STOP from the wrong sender, an empty one
    // from the server, and one cut to 6 bytes, which lacks the message word. Each STOP carries its
    // own number, so a wrong ending would show which one caused it.
    session->datagram(session->udpStranger, stopPacket(777));
    session->datagram(session->udpServer, {});
    std::vector<uint8_t> cut = stopPacket(778);
    cut.resize(6);
    session->datagram(session->udpServer, cut);
    platform::pumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(session->finished.empty()) << "a stranger's or a cut STOP ended the session";
    session->datagram(session->udpServer, stopPacket(888));
    ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); })) << "the server's STOP was not read";
    EXPECT_EQ(session->finished, std::vector<unsigned>{888});
}

TEST_F(FrameSocketTest, TheCloseWaitDrainsWhatTheHostSendsAndGivesUpWhenItRunsOut)
{
    // 300 bytes go as 250 + 50; the host never closes, so the wait ends with 50070.
    session->hostSends(session->emulation[1], std::vector<uint8_t>(300, 'y'));
    // armEmulation is not called here: the bytes are to leave through the close wait, not through
    // the normal read that feeds Emulate.
    session->FinishConnection();
    ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); }));
    EXPECT_EQ(session->finished, std::vector<unsigned>{50070});
    // With closeWaitSeconds at 2 the display counts 1, then 0, and after that the wait gives up.
    EXPECT_EQ(session->shown, (std::vector<unsigned>{1, 0}));
    EXPECT_EQ(session->waiting(), 0u) << "the host's last output was drained";
    EXPECT_TRUE(session->emulated.empty()) << "drained bytes are not shown";
}

TEST_F(FrameSocketTest, TheCloseWaitEndsAtOnceWhenItIsNotToWaitOrWasCancelled)
{
    struct Case {
        const char *name;
        uint32_t genFlags;
        bool cancelled;
        unsigned code;
    } const cases[] = {
        {"Exit_Wout_Disconnect", 0x8000, false, 0},
        {"NotWait4FD_CLOSE", 0x40000, false, 0},
        {"the last packet exchange cancelled", 0, true, 50070},
    };
    const uint32_t original = app.m_dwGenOptions;
    for (const Case &c : cases) {
        // The case before ended the session, so the frame has to be connected again before it can
        // be disconnected.
        if (!frame->IsConnected())
            session->Connect();
        session->finished.clear();
        // 0x48000 is 0x8000 and 0x40000 together. Both are cleared first so that the flag of one
        // case cannot end the wait of the next.
        app.m_dwGenOptions = (original & ~uint32_t(0x48000)) | c.genFlags;
        session::packetcanceled = c.cancelled;
        // Far longer than the 2 s allowed below, so only a wait that ends at once can pass.
        session->closeWaitSeconds = 30;
        session->FinishConnection();
        ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); }, 2s)) << c.name;
        EXPECT_EQ(session->finished, std::vector<unsigned>{c.code}) << c.name;
    }
    app.m_dwGenOptions = original;
}

TEST_F(FrameSocketTest, AfterTheHostsStopTheCloseWaitEndsWithoutAMessage)
{
    armService();
    session->hostSends(session->service[1], stopPacket(0));
    // The close wait must not start before the STOP has been read, or it would run out with 50070
    // as in the test without one.
    ASSERT_TRUE(pumpUntil([&] { return session->waiting(session->service[0]) == 0; })) << "the STOP was not read";
    session->closeWaitSeconds = 1;
    session->FinishConnection();
    ASSERT_TRUE(pumpUntil([&] { return !session->finished.empty(); }));
    EXPECT_EQ(session->finished, std::vector<unsigned>{0});
}

// A clock that moves only when a test sets it, so intervals of minutes are checked to the
// millisecond without waiting.
class ManualTicks : public support::TickSource {
public:
    uint64_t nowMs() const override { return now; }
    uint64_t now = 1000;
};

TEST_F(FrameSocketTest, AQuietSessionSendsAKeepAliveReportEachInterval)
{
    ManualTicks ticks;
    support::TickSource *previous = support::SetTickSource(&ticks);
    app.m_model.m_dwKeepAliveMs = 60000;
    app.CheckKeepAlive(); // starts the clock
    // The clock started at 1000 and the interval is 60000, so the first report is due at 61000:
    // nothing at 60999, one at 61000.
    ticks.now = 60999;
    app.CheckKeepAlive();
    EXPECT_EQ(session->keepAliveReports, 0);
    ticks.now = 61000;
    app.CheckKeepAlive();
    EXPECT_EQ(session->keepAliveReports, 1);
    // Data from the host puts the next report off.
    armEmulation();
    // After the report at 61000 the next would be due at 121000. Data at 100000 moves that to
    // 160000, so the check at 150000 stays silent.
    ticks.now = 100000;
    session->hostSends(session->emulation[1], {'z'});
    ASSERT_TRUE(pumpUntil([&] { return !session->emulated.empty(); }));
    ticks.now = 150000;
    app.CheckKeepAlive();
    EXPECT_EQ(session->keepAliveReports, 1);
    app.m_model.m_dwKeepAliveMs = 0;
    ticks.now = 500000;
    app.CheckKeepAlive();
    EXPECT_EQ(session->keepAliveReports, 1) << "\"KeepAlive\" 0 never reports";
    // The source is a local object, so the former one goes back before it is destroyed.
    support::SetTickSource(previous);
}

} // namespace
} // namespace app::ui
