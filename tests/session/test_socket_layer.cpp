// The socket layer: error numbers and texts, the remembered error, missing functions, traces,
// and the notices WSAAsyncSelect posts.
#include "session_test_support.h"

#include "session/CQWSWSock.h"
#include "session/SessionTrace.h"
#include "session/WsaErrors.h"

#include "platform/messagepump.h"

#include <cerrno>
#include <netinet/in.h>
#include <unistd.h>

using namespace session;
using namespace sessiontest;

namespace {

// Checks the socket calls the packets are built on. The error number and text functions are tested
// alone. The other tests call wsock() on real local sockets, with trace lines gathered in a vector
// and posted notices in a NoticeSink while settle() runs the message loop. The wsock() object
// outlives a single test, so a test that turns on its trace or frees its library relies on that
// being undone before the next one.
TEST(WsaErrors, ErrnoMapsToTheHostProgramsNumbers)
{
    struct Case {
        int err, wsa;
    };
    // The mapping is not one to one: EPIPE and ECONNRESET give the same number, so a caller cannot
    // tell them apart afterwards.
    const Case cases[] = {
        {0, 0},
        {EWOULDBLOCK, WSAEWOULDBLOCK},
        {ECONNRESET, WSAECONNRESET},
        {EPIPE, WSAECONNRESET},
        {ECONNREFUSED, WSAECONNREFUSED},
        {EBADF, WSAENOTSOCK},
        {ETIMEDOUT, WSAETIMEDOUT},
        {ENOMEM, WSAENOBUFS},
        {EDOM, WSAEINVAL}, // no socket meaning, still an error
    };
    for (const Case &c : cases)
        EXPECT_EQ(wsaErrorFromErrno(c.err), c.wsa) << c.err;
}

TEST(WsaErrors, TextsNameTheErrorOrSayUnknown)
{
    EXPECT_EQ(GetWinsockErrorText(10054), "errnum=10054 (0x00002746), WSAECONNRESET, The connection was reset by the peer.");
    // The name starts at 27 because the text before it has a fixed form: "errnum=10201" is 12
    // characters, " (0x000027D9)" 13 more and ", " the last 2.
    EXPECT_EQ(GetWinsockErrorText(10201).find("WSAENOMEM"), 27u);
    // An unknown number keeps the format with an empty name, hence the two commas.
    EXPECT_EQ(GetWinsockErrorText(12345), "errnum=12345 (0x00003039), , Unknown socket error.");
    // Asserted because the next line reads through the returned pointer.
    ASSERT_TRUE(findWsaError(10058));
    EXPECT_EQ(findWsaError(10058)->stringId, 62054);
}

// Gathers the trace lines of a test in a vector. The switch and sink found at the start are kept
// and put back at the end.
class SocketLayer : public WireTest {
protected:
    std::vector<std::string> lines;
    void SetUp() override
    {
        WireTest::SetUp();
        // Installed after the base set-up, so what that traces does not land in lines and upset
        // the counts.
        m_oldSwitch = setTraceSwitch([] { return true; });
        m_oldSink = setTraceSink([this](std::string_view t) { lines.emplace_back(t); });
    }
    void TearDown() override
    {
        // The installed sink holds this fixture's address and writes to its vector, so it must be
        // gone before the fixture is destroyed.
        setTraceSink(std::move(m_oldSink));
        setTraceSwitch(std::move(m_oldSwitch));
        wsock().SetTraceOn(false);
        WireTest::TearDown();
    }
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    size_t count(std::string_view needle) const
    {
        size_t n = 0;
        for (const auto &l : lines)
            n += l.find(needle) != std::string::npos;
        return n;
    }

private:
    TraceSink m_oldSink;
    TraceSwitch m_oldSwitch;
};

TEST_F(SocketLayer, LastErrorIsRememberedAcrossReads)
{
    CQWSWSock &ws = wsock();
    char buf[4];
    // Nothing was sent to this socket, so the read fails at once with would-block and supplies the
    // error to remember.
    EXPECT_EQ(ws.recv(shell.udpSocket, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(ws.WSAGetLastError(), WSAEWOULDBLOCK);
    // A later call that fails differently does not change what a second read says
    // until another wrapped call is made.
    EXPECT_EQ(ws.WSAGetLastError(), WSAEWOULDBLOCK);
    ws.WSASetLastError(10061);
    EXPECT_EQ(ws.WSAGetLastError(), 10061);
}

TEST_F(SocketLayer, NonBlockingConnectWouldBlockThenOpens)
{
    CQWSWSock &ws = wsock();
    const SOCKET s = ws.socket(AF_INET, SOCK_STREAM, 6);
    unsigned long on = 1;
    ASSERT_EQ(ws.ioctlsocket(s, WS_FIONBIO, &on), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = ws.htons(host->port());
    to.sin_addr.s_addr = ws.inet_addr("127.0.0.1");
    const int rc = ws.connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to);
    // A connect on the local machine may finish at once or still be under way. Both are right, so
    // the error is checked only when the call reports one.
    if (rc == SOCKET_ERROR) {
        EXPECT_EQ(ws.WSAGetLastError(), WSAEWOULDBLOCK);
    }
    // A socket that is still connecting becomes writable when the attempt ends, so POLLOUT is what
    // to wait for.
    EXPECT_TRUE(ws.pollOne(s, POLLOUT, 2000)) << "the connection to the test host opens";
    int value = 0, len = sizeof value;
    EXPECT_EQ(ws.getsockopt(s, WS_SOL_SOCKET, 0x7777, &value, &len), SOCKET_ERROR);
    EXPECT_EQ(ws.WSAGetLastError(), WSAENOPROTOOPT);
    ws.closesocket(s);
}

TEST_F(SocketLayer, MissingFunctionsGiveTheirTableValues)
{
    // After the library is freed (a reload frees it first) no function is there until the
    // next set-up.
    CQWSWSock &ws = wsock();
    ws.FreeDLL();
    EXPECT_EQ(ws.htons(1), 0xFFFF);
    EXPECT_FALSE(ws.WSAIsBlocking());
    EXPECT_EQ(ws.inet_ntoa(in_addr{}), nullptr);
    EXPECT_EQ(ws.gethostbyname("localhost"), nullptr);
    char buf[1];
    EXPECT_EQ(ws.recv(shell.udpSocket, buf, 1, 0), -1);
    EXPECT_EQ(ws._WSAIoctl(0, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr), -1);
    // Each was reported as missing while the network is up.
    EXPECT_EQ(shell.boxes.size(), 5u);
    EXPECT_NE(shell.boxes[0].find("htons"), std::string::npos);
    shell.links = 0; // no network: a missing function is expected and not reported
    EXPECT_EQ(ws.htons(1), 0xFFFF);
    EXPECT_EQ(shell.boxes.size(), 5u);
    // The library has to be back before the test ends, because the tear-down and later tests use
    // the same object.
    ASSERT_TRUE(ws.Setup());
    ASSERT_TRUE(ws.QWS_WSAStartup());
}

TEST_F(SocketLayer, RepeatedTraceLinesAreCounted)
{
    CQWSWSock &ws = wsock();
    ws.SetTraceOn(true);
    char buf[4];
    // Four equal failures give one recv line. The repeat count can only be written once a
    // different line ends the run.
    for (int i = 0; i < 4; ++i)
        ws.recv(shell.udpSocket, buf, sizeof buf, 0);
    // This call ends the run of equal lines and brings out the count of 4. Its own result is 7
    // with the bytes swapped: 0x0007 becomes 0x0700, which is 1792.
    ws.htons(7);
    EXPECT_EQ(count("----> recv("), 1u);
    EXPECT_EQ(count(" +++ [4 times] ++++++++++"), 1u);
    EXPECT_EQ(count("WSAEWOULDBLOCK"), 1u);
    EXPECT_EQ(count("----> htons(0x0007) - rc=1792 (0x0700) - nError=0"), 1u);
}

TEST_F(SocketLayer, SocketAddressHelpers)
{
    // Without a string for the address the helper reports failure.
    EXPECT_FALSE(GetSocketIP(wsock(), shell.udpSocket, nullptr));
    std::string address;
    uint16_t port = 0;
    ASSERT_TRUE(GetSocketIP(wsock(), shell.udpSocket, &address, &port));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, boundPort(shell.udpSocket));
    std::string info = "unchanged";
    // An invalid socket leaves the text as it was, while a valid one below replaces it rather than
    // adding to it.
    FormatSocketInfo(wsock(), -1, info, "x");
    EXPECT_EQ(info, "unchanged");
    FormatSocketInfo(wsock(), shell.udpSocket, info, "Local");
    EXPECT_EQ(info, "\nLocal(socket=" + std::to_string(shell.udpSocket) + ", 127.0.0.1:" + std::to_string(port) + ")");
}

// Records the notices of one socket.
class NoticeSink : public platform::MessageTarget {
public:
    NoticeSink();
    std::vector<long> events;

private:
    platform::LResult onNotice(const platform::Message &m)
    {
        // The low 16 bits of lParam carry the event. The high half is where Winsock puts an error
        // code, so it is masked off.
        events.push_back(long(m.lParam & 0xFFFF));
        return 0;
    }
    static const platform::MessageHandler kHandlers[];
};
// Only this message number is handled, so the WSAAsyncSelect calls below must name the same one.
const platform::MessageHandler NoticeSink::kHandlers[] = {
    platform::handler<&NoticeSink::onNotice>(platform::WM_RECEIVECHAR),
};
NoticeSink::NoticeSink() : MessageTarget(kHandlers) {}


TEST_F(SocketLayer, AsyncSelectPostsReadOnceUntilReadAndThenClose)
{
    CQWSWSock &ws = wsock();
    NoticeSink sink;
    const SOCKET listener = ws.socket(AF_INET, SOCK_STREAM, 6);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = ws.inet_addr("127.0.0.1");
    ASSERT_EQ(ws.bind(listener, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
    ASSERT_EQ(ws.listen(listener, 1), 0);
    // The address was bound with port 0, so the system chose a free port, which has to be asked
    // for before the peer can connect.
    const uint16_t port = boundPort(listener);
    ASSERT_EQ(ws.WSAAsyncSelect(listener, sink.id(), platform::WM_RECEIVECHAR, FD_ACCEPT), 0);

    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = any;
    to.sin_port = ws.htons(port);
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    // Notices are posted, not delivered directly, so the message loop must run before events is
    // looked at.
    settle(50);
    ASSERT_EQ(sink.events, std::vector<long>{FD_ACCEPT});
    const SOCKET s = ws.accept(listener, nullptr, nullptr);
    ASSERT_NE(s, INVALID_SOCKET);
    // Drops the accept notice, so the lists below hold only what the accepted socket reports.
    sink.events.clear();
    ASSERT_EQ(ws.WSAAsyncSelect(s, sink.id(), platform::WM_RECEIVECHAR, FD_READ | FD_CLOSE), 0);

    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    settle(50);
    // Data waiting gives one notice, however long it waits.
    EXPECT_EQ(sink.events, std::vector<long>{FD_READ});
    char buf[2];
    // Takes 2 of the 3 bytes. The read allows a new notice, and as one byte still waits, a second
    // FD_READ follows.
    EXPECT_EQ(ws.recv(s, buf, 2, 0), 2);
    settle(50);
    EXPECT_EQ(sink.events, (std::vector<long>{FD_READ, FD_READ}));
    // The last byte empties the socket, so no third FD_READ comes and the next notice is the
    // close.
    EXPECT_EQ(ws.recv(s, buf, 2, 0), 1);
    ::close(peer);
    settle(50);
    EXPECT_EQ(sink.events, (std::vector<long>{FD_READ, FD_READ, FD_CLOSE}));
    ws.closesocket(s);
    ws.closesocket(listener);
}

} // namespace
