// The remote-GUI decision and the hand-over after START_DWM against the cycle test host: with
// no remote GUI to take the connection the session goes on without one (after asking), with one
// the TCP service connection becomes the remote GUI's and the emulation runs on a fresh one.
#include "connection_test_support.h"

#include "session/CQWSWSock.h"
#include "session/crypt/CSimpleEncript.h"
#include "connection/CycleMessages.h"
#include "connection/RemoteGuiSink.h"
#include "connection/SessionSockets.h"

#include <poll.h>
#include <sys/socket.h>

namespace cycletest {
namespace {

namespace cyc = connection;
namespace msg = connection::msg;
using session::IDNO;
using session::IDYES;

// Command numbers by which the test host counts what it received; a count of 0 proves that a step
// was not reached.
enum : int16_t { NEWSTART = 500, START_DWM = 508 };

// Stands in for the remote GUI and records what it is handed. It does not close the socket itself,
// so the tests can still examine the descriptor after the hand-over.
class RecordingRemoteGui : public cyc::RemoteGuiSink {
public:
    bool available() const override { return true; }
    // The link object is owned by the parameter and is destroyed on return; only the fact that one
    // was given is kept. The call is counted even when the answer is a refusal.
    bool TakeConnection(int s, std::unique_ptr<session::crypt::CSimpleEncript> link) override
    {
        socket = s;
        linkGiven = link != nullptr;
        ++taken;
        return accept;
    }
    void ConnectionClosed() override { ++closed; }

    bool accept = true;
    int socket = -1, taken = 0, closed = 0;
    bool linkGiven = false;
};

// The host runs the remote GUI (mode bit 0x40); the user wants it and the link is TCP.
class RemoteGuiTest : public CycleTest {
protected:
    void startDwmHost(int16_t dwmAnswer = 0)
    {
        sessiontest::CycleTestHost::Options options;
        // 0x42 is 0x40, the remote GUI bit, together with 0x02, the mode that a later test uses
        // alone for a server without a remote GUI.
        options.mode = 0x42;
        options.dwmAnswer = dwmAnswer;
        options.dwmPort = 4321;
        startHost(options);
        // The second option keeps the link on TCP, which the hand-over needs because the service
        // connection itself is what gets passed on.
        shell.setExtOptions(cyc::ext::kRemoteGuiAllowed | cyc::ext::kNeverUdpWithQWindows);
        shell.dwmSupported = true;
    }
};

TEST_F(RemoteGuiTest, WithoutARemoteGuiTheSessionGoesOnAfterAsking)
{
    startDwmHost();
    shell.answers[msg::kDwmRequestFailed] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(msg::kDwmRequestFailed));
    EXPECT_EQ(host->count(START_DWM), 0u) << "nothing asks the host for windows no one would show";
    EXPECT_EQ(profile.m_bDwmAllowed, 0);
    // 0xFFFF means that the host announced no DWM port; a successful START_DWM puts the announced
    // one here, 4321 in these tests.
    EXPECT_EQ(profile.m_OrvexDWMsocket, 0xFFFF);
    EXPECT_EQ(profile.m_DWMport, 0);
    EXPECT_EQ(shell.dwmSocket(), -1);
    EXPECT_NE(readEmulation("READY").find("READY 200"), std::string::npos);
}

// The question comes before the session is started, so No leaves the host without a NEWSTART and
// the shell without an emulation socket.
TEST_F(RemoteGuiTest, DecliningToGoOnWithoutItEndsTheAttempt)
{
    startDwmHost();
    shell.answers[msg::kDwmRequestFailed] = {IDNO};
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_EQ(host->count(NEWSTART), 0u);
    EXPECT_EQ(shell.emulationSocket(), -1);
}

// START_DWM is answered first, then the service connection goes to the GUI, and the emulation gets
// a new connection. The two sockets must therefore differ.
TEST_F(RemoteGuiTest, TheServiceConnectionBecomesTheRemoteGuis)
{
    startDwmHost();
    RecordingRemoteGui gui;
    shell.setRemoteGui(&gui);
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_FALSE(shell.wasAsked(msg::kDwmRequestFailed));
    EXPECT_EQ(host->count(START_DWM), 1u);
    EXPECT_EQ(profile.m_OrvexDWMsocket, 4321);
    ASSERT_EQ(gui.taken, 1);
    ASSERT_GE(gui.socket, 0);
    EXPECT_EQ(shell.dwmSocket(), gui.socket);
    EXPECT_NE(shell.emulationSocket(), gui.socket) << "the emulation runs on a connection of its own";

    // The profile keeps the local port of the handed-over socket in host byte order, so the value
    // from getsockname is converted before comparing.
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ASSERT_EQ(::getsockname(gui.socket, reinterpret_cast<sockaddr *>(&local), &len), 0);
    EXPECT_EQ(profile.m_DWMport, ntohs(local.sin_port));
    int keepAlive = 0;
    len = sizeof keepAlive;
    ::getsockopt(gui.socket, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &len);
    EXPECT_EQ(keepAlive, 1);

    // A DWM connection carries packets only: nothing arrives before the host's first command.
    pollfd quiet{gui.socket, POLLIN, 0};
    // A poll result of 0 means that 50 ms passed without data, and also without a close, which
    // would have made the socket readable.
    EXPECT_EQ(::poll(&quiet, 1, 50), 0);
    EXPECT_NE(readEmulation("READY").find("READY 200"), std::string::npos);

    // The end of the session closes the remote GUI's connection too.
    connection::CloseSessionSockets();
    EXPECT_EQ(shell.dwmSocket(), -1);
    EXPECT_EQ(gui.closed, 1);
    // The sink is a local of this test and must be taken out of the shell before it is destroyed.
    shell.setRemoteGui(nullptr);
}

// The host agrees here and the refusal comes from the GUI: it is asked once, and afterwards the
// shell must not keep the socket as a DWM connection.
TEST_F(RemoteGuiTest, ARemoteGuiThatCannotTakeTheConnectionIsAFailedRequest)
{
    startDwmHost();
    RecordingRemoteGui gui;
    gui.accept = false;
    shell.setRemoteGui(&gui);
    shell.answers[msg::kDwmRequestFailed] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(msg::kDwmRequestFailed));
    EXPECT_EQ(gui.taken, 1);
    EXPECT_EQ(shell.dwmSocket(), -1);
    EXPECT_EQ(profile.m_bDwmAllowed, 0);
    EXPECT_NE(readEmulation("READY").find("READY 200"), std::string::npos);
    shell.setRemoteGui(nullptr);
}

// Here the host itself refuses, with answer 9, so the GUI is never offered a connection and taken
// stays 0.
TEST_F(RemoteGuiTest, RefusedStartDwmAsksAndGoesOnWithout)
{
    startDwmHost(9);
    RecordingRemoteGui gui;
    shell.setRemoteGui(&gui);
    shell.answers[msg::kDwmRequestFailed] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_EQ(host->count(START_DWM), 1u);
    EXPECT_EQ(gui.taken, 0);
    EXPECT_EQ(profile.m_OrvexDWMsocket, 0xFFFF);
    shell.setRemoteGui(nullptr);
}

// The server's mode already tells that it has no remote GUI, so the user gets the "unavailable"
// question and START_DWM is not sent.
TEST_F(RemoteGuiTest, AServerWithoutTheRemoteGuiIsAskedAboutOnce)
{
    sessiontest::CycleTestHost::Options options;
    options.mode = 0x02; // no remote GUI on this server
    startHost(options);
    shell.setExtOptions(cyc::ext::kRemoteGuiAllowed | cyc::ext::kNeverUdpWithQWindows);
    shell.dwmSupported = true;
    shell.answers[msg::kDwmUnavailable] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_TRUE(shell.wasAsked(msg::kDwmUnavailable));
    EXPECT_EQ(shell.asked.front().dontAskAgainKey, "") << "a Q-Windows server should have had it: always asked";
    EXPECT_FALSE(shell.wasAsked(msg::kDwmRequestFailed));
    EXPECT_EQ(host->count(START_DWM), 0u);
}

// Host kind 2 leads to Hostgate mode. The lack of a remote GUI is normal there, so the question
// carries a key under which the user's choice can be remembered; the test above expects an empty
// key.
TEST_F(RemoteGuiTest, AClassicServersQuestionMayBeSilenced)
{
    sessiontest::CycleTestHost::Options options;
    options.kind = 2;
    startHost(options);
    shell.setExtOptions(cyc::ext::kRemoteGuiAllowed);
    shell.dwmSupported = true;
    shell.answers[msg::kDwmUnavailable] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_TRUE(shell.wasAsked(msg::kDwmUnavailable));
    EXPECT_EQ(shell.asked.front().dontAskAgainKey, "Prompt_DWM_Hostgate");
    EXPECT_EQ(profile.m_bHostgateMode, 1);
}

} // namespace
} // namespace cycletest
