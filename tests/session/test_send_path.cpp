// The send path: pacing, the re-entry queue, failures reported as failures, and the socket
// error handling.
#include "session_test_support.h"

#include "session/SendPath.h"
#include "session/SessionTrace.h"
#include "session/WsaErrors.h"

#include "platform/messagequeue.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <utility>

using namespace session;
using namespace sessiontest;

namespace {

class SendPath : public WireTest {
protected:
    int pair[2] = {-1, -1};
    int other[2] = {-1, -1};
    void SetUp() override
    {
        WireTest::SetUp();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, other), 0);
        shell.emulation = pair[0];
    }
    void TearDown() override
    {
        for (int fd : {pair[0], pair[1], other[0], other[1]})
            ::close(fd);
        WireTest::TearDown();
    }
    // What the peer end received so far, each read as one piece.
    static std::vector<std::string> pieces(int fd)
    {
        std::vector<std::string> out;
        char buf[256];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0)
                return out;
            out.emplace_back(buf, size_t(n));
        }
    }
};

// A fake clock that looks at the peer end at every wait slice, so each byte's arrival gets a
// time on the wire's own clock, whatever the machine's load.
class ArrivalClock final : public session::Clock {
public:
    explicit ArrivalClock(int peer) : m_peer(peer) {}
    uint64_t nowMs() override { return m_now; }
    void idle(std::chrono::milliseconds slice, int socket) override
    {
        (void)socket;
        look();
        m_now += uint64_t(std::max<int64_t>(slice.count(), 1));
    }
    void look()
    {
        char c;
        while (::recv(m_peer, &c, 1, MSG_DONTWAIT) == 1)
            arrivals.push_back({c, m_now});
    }
    std::vector<std::pair<char, uint64_t>> arrivals;

private:
    int m_peer;
    uint64_t m_now = 5000;
};

class ArrivalShell final : public TestShell {
public:
    explicit ArrivalShell(ArrivalClock &c) : m_clock(c) {}
    session::Clock &clock() override { return m_clock; }

private:
    ArrivalClock &m_clock;
};

TEST_F(SendPath, PacedBytesGoOneByOne)
{
    ArrivalClock clock(pair[1]);
    ArrivalShell paced(clock);
    paced.emulation = pair[0];
    setSessionShell(&paced);
    const uint8_t three[] = {'a', 'b', 'c'};
    EXPECT_EQ(EmuSend(three, 3, 0, 20), 3);
    clock.look();
    const std::vector<std::pair<char, uint64_t>> expected = {{'a', 5000}, {'b', 5020}, {'c', 5040}};
    EXPECT_EQ(clock.arrivals, expected) << "each byte goes out alone, 20 ms after the one before";
    EXPECT_EQ(clock.nowMs(), 5060u) << "the last byte waits its pace too";

    // A single byte is never paced.
    clock.arrivals.clear();
    EXPECT_EQ(EmuSend(three, 1, 0, 500), 1);
    clock.look();
    EXPECT_EQ(clock.arrivals, (std::vector<std::pair<char, uint64_t>>{{'a', 5060}}));
    EXPECT_EQ(clock.nowMs(), 5060u);
    setSessionShell(&shell);
}

// Sends from inside a paced send: the handler runs while the send pumps messages.
class SendDuringSend : public platform::MessageTarget {
public:
    SendDuringSend();
    int socket = -1;
    std::vector<long> results;
    bool cancel = false;
    // Before the first send a reconnection makes this the emulation socket (none: no change).
    std::function<void()> reconnect;

private:
    platform::LResult onUser(const platform::Message &m)
    {
        if (cancel) {
            packetcanceled = true;
            return 0;
        }
        if (reconnect)
            std::exchange(reconnect, nullptr)();
        const uint8_t byte = uint8_t(m.wParam);
        results.push_back(ComSend(socket, &byte, 1, 0, 0));
        return 0;
    }
    static const platform::MessageHandler kHandlers[];
};
const platform::MessageHandler SendDuringSend::kHandlers[] = {
    platform::handler<&SendDuringSend::onUser>(platform::WM_USER),
};
SendDuringSend::SendDuringSend() : MessageTarget(kHandlers) {}


// Keys typed while a paced send runs wait and follow it in order, on the emulation connection in
// use when they leave: a reconnection that replaced the socket meanwhile loses none of them.
TEST_F(SendPath, SendsDuringAPacedSendFollowInOrderOnTheConnectionInUse)
{
    for (const bool reconnected : {false, true}) {
        SendDuringSend handler;
        handler.socket = pair[0]; // the emulation socket when the key was typed
        if (reconnected)
            handler.reconnect = [&] { shell.emulation = other[0]; };
        platform::postMessage(handler.id(), platform::WM_USER, 'X');
        platform::postMessage(handler.id(), platform::WM_USER, 'Y');
        const uint8_t text[] = {'1', '2', '3'};
        EXPECT_EQ(EmuSend(text, 3, 0, 5), 3);
        EXPECT_EQ(handler.results, (std::vector<long>{1, 1})); // queued, counted as taken
        std::string first, second;
        for (const auto &p : pieces(pair[1]))
            first += p;
        for (const auto &p : pieces(other[1]))
            second += p;
        EXPECT_EQ(first, reconnected ? "123" : "123XY") << reconnected;
        EXPECT_EQ(second, reconnected ? "XY" : "") << reconnected;
        shell.emulation = pair[0];
    }
}

TEST_F(SendPath, ACancelDoesNotCountTheByteJustSent)
{
    SendDuringSend handler;
    handler.cancel = true;
    platform::postMessage(handler.id(), platform::WM_USER);
    const uint8_t text[] = {'1', '2', '3', '4'};
    // The cancel arrives while the first byte's pause pumps: the byte that went is not counted.
    EXPECT_EQ(EmuSend(text, 4, 0, 5), 0);
    std::string sent;
    for (const auto &p : pieces(pair[1]))
        sent += p;
    EXPECT_EQ(sent, "1");
}

TEST_F(SendPath, AFailedSendIsAFailure)
{
    ::close(pair[1]);
    pair[1] = -1;
    const uint8_t text[] = {'x', 'y'};
    // The peer is gone: the send fails, the reset starts one reconnection, nothing counts as sent.
    EXPECT_EQ(EmuSend(text, 2, 0, 0), 0);
    EXPECT_EQ(shell.reconnects, 1);
    EXPECT_EQ(shell.disconnects, 0);
    EXPECT_EQ(wsock().WSAGetLastError(), WSAECONNRESET);

    // A closed socket sends nothing either.
    EXPECT_EQ(ComSend(-1, text, 2, 0, 0), 0);
    EXPECT_EQ(SocketSend(-1, text, 2, 0, 0), -1);
}

TEST_F(SendPath, FullSocketIsNotWritable)
{
    const int flags = ::fcntl(pair[0], F_GETFL);
    ::fcntl(pair[0], F_SETFL, flags | O_NONBLOCK);
    std::vector<uint8_t> block(65536, 1);
    while (::send(pair[0], block.data(), block.size(), MSG_DONTWAIT) > 0) {
    }
    EXPECT_FALSE(IsSocketWritable(pair[0]));
    const uint8_t b[] = {1};
    EXPECT_EQ(EmuSend(b, 1, 0, 0), 0);
    EXPECT_EQ(shell.beeps.size(), 1u);
}

TEST_F(SendPath, HandleTcpErrorRules)
{
    EXPECT_EQ(HandleTcpError("ctx", true, WSAEWOULDBLOCK), WSAEINPROGRESS);
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_EQ(shell.beeps.size(), 1u);

    EXPECT_EQ(HandleTcpError("ctx", false, WSAECONNABORTED), WSAECONNABORTED);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_NE(shell.boxes[0].find("TCP_ERROR=10053[ctx]"), std::string::npos) << shell.boxes[0];
    EXPECT_EQ(shell.disconnects, 1);

    // No emulation session: traced only.
    shell.emulation = -1;
    EXPECT_EQ(HandleTcpError("ctx", false, WSAECONNABORTED), WSAECONNABORTED);
    EXPECT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.disconnects, 1);
}

// A serial port that takes only so many bytes.
class ShortPort : public SerialLine {
public:
    size_t room = 7;
    std::string written;
    size_t WriteComChar(const uint8_t *bytes, size_t length) override
    {
        const size_t n = std::min(room, length);
        written.append(reinterpret_cast<const char *>(bytes), n);
        room -= n;
        return n;
    }
    bool IsConnected() const override { return true; }
    bool ReassignComHandle(bool) override { return false; }
    bool hasPendingAnswer() override { return false; }
    void markSendTime() override {}
};

TEST_F(SendPath, SerialSendOfMoreThanThePortTakesFails)
{
    ShortPort port;
    shell.serial = &port;
    shell.emulation = -1;
    const uint8_t ten[] = "0123456789";
    EXPECT_EQ(EmuSend(ten, 10, 0, 0), 0);
    EXPECT_EQ(port.written, "0123456");
    port.room = 100;
    EXPECT_EQ(EmuSend(ten, 10, 0, 0), 10);
    shell.serial = nullptr;
}

} // namespace

// The keyboard trace tells that keys went, never which: the host may be reading a password it
// does not echo.
TEST_F(SendPath, TheKeyboardTraceNeverHoldsWhatWasTyped)
{
    std::string traced;
    const TraceSink old = setTraceSink([&](std::string_view text) { traced += text; });
    const TraceSwitch oldSwitch = setTraceSwitch([] { return true; });
    shell.keyTraces = true;
    const std::string typed = "Secret42";
    EXPECT_EQ(ComSend(pair[0], reinterpret_cast<const uint8_t *>(typed.data()), typed.size(), 0, 0),
              long(typed.size()));
    setTraceSwitch(oldSwitch);
    setTraceSink(old);
    EXPECT_EQ(pieces(pair[1]), std::vector<std::string>{typed});
    EXPECT_NE(traced.find("8 bytes"), std::string::npos) << traced;
    for (const std::string &leak : {std::string("Secret"), std::string("53 65 63"), std::string("536563")})
        EXPECT_EQ(traced.find(leak), std::string::npos) << traced;
}
