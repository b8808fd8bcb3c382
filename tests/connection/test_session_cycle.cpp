// Whole session cycles against the cycle test host: connect, exchange and disconnect over UDP
// and TCP, refused starts, busy servers, session limits, the host's connection back with its
// peer check, orphan sessions, and a link reset that reconnects.
#include "connection_test_support.h"

#include "HostileUdpPeer.h"
#include "LowDescriptors.h"
#include "SessionTestHost.h"

#include "session/CPacket.h"
#include "session/crypt/encrypt_negotiation.h"
#include "session/SessionRequests.h"
#include "connection/CycleMessages.h"
#include "connection/HostResolver.h"
#include "connection/PacketValues.h"
#include "connection/SessionSockets.h"

#include "platform/bytes.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace cycletest {
namespace {

namespace msg = connection::msg;
namespace cyc = connection;
using session::IDNO;
using session::IDRETRY;
using session::IDYES;

// Command numbers as the test host counts them. START and NEWSTART both begin a session; CONNECT
// and RECONNECT both take one up again, the first over UDP and the second over TCP in the tests
// below.
enum : int16_t { WHO = 100, START = 101, STOP = 102, WHERE = 103, CONNECT = 104, SESSIONLIST = 413,
                 NEWSTART = 500, RECONNECT = 506 };

// The parameter is true for TCP and false for UDP, so one test body checks both transports.
class WholeCycle : public CycleTest, public ::testing::WithParamInterface<bool> {};

// Follows one session from the first packet to the last. The end has three steps in a fixed order:
// FinishConnection asks the host to stop, the host closes the link, and FinishSession then clears
// the process number and the sockets.
TEST_P(WholeCycle, ConnectExchangeAndDisconnect)
{
    const bool tcp = GetParam();
    startHost();
    host->addAccount("ALICE", "secret");
    if (tcp)
        shell.setExtOptions(connection::ext::kNeverUdpWithQWindows);
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // Nothing sets the transport directly; it follows from the option above. With it the attempt
    // stays on TCP, without it the session runs over UDP.
    EXPECT_EQ(profile.m_bTcpService != 0, tcp);
    ASSERT_GE(shell.emulationSocket(), 0);
    EXPECT_EQ(shell.serviceSocket() >= 0, !tcp) << "over TCP the service connection became the emulation";
    EXPECT_EQ(profile.m_process, 200);
    EXPECT_EQ(profile.m_wHostMajor, 5);
    EXPECT_EQ(profile.m_wHostMinor, 8);
    // The port that answered is remembered apart from the configured one.
    EXPECT_EQ(profile.m_lastport, host->port());
    EXPECT_EQ(shell.states, std::vector<bool>{true});

    EXPECT_NE(readEmulation("READY 200\r\n").find("READY 200"), std::string::npos);
    sendEmulation("dir\r");
    EXPECT_NE(readEmulation("ECHO:dir\r").find("ECHO:dir\r"), std::string::npos);
    const auto before = host->sessions();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].tcp, tcp);
    // The profile's instance number is 5. The orphan tests rely on it: an orphan added with 5
    // counts as this profile's own.
    EXPECT_EQ(before[0].instance, 5);

    ASSERT_TRUE(cycle->FinishConnection());
    ASSERT_TRUE(waitForHostClose());
    cycle->FinishSession(0);
    EXPECT_EQ(profile.m_process, 0);
    EXPECT_EQ(shell.emulationSocket(), -1);
    EXPECT_EQ(shell.serviceSocket(), -1);
    EXPECT_EQ(shell.states, (std::vector<bool>{true, false}));
    EXPECT_TRUE(host->sessions().empty());
    // Exactly one of each command shows that nothing was sent twice or retried along the way.
    EXPECT_EQ(host->count(SESSIONLIST), 1u);
    EXPECT_EQ(host->count(NEWSTART), 1u);
    EXPECT_EQ(host->count(STOP), 1u);
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(shell.asked.empty()) << shell.asked.front().text;
}

INSTANTIATE_TEST_SUITE_P(Transports, WholeCycle, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "Tcp" : "Udp"; });

// Once the host has an account it compares passwords, and "other" does not match what the profile
// sends. The refusal must leave no trace: no process number, no emulation socket and no session on
// the host.
TEST_F(CycleTest, WrongPasswordIsAStartError)
{
    startHost();
    host->addAccount("ALICE", "other");
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_EQ(cycle->lastError(), 50007);
    ASSERT_TRUE(shell.wasAsked(50007));
    // Several questions may have been asked, so the one with the error's number is looked up. The
    // wasAsked assertion before it makes sure that the iterator is valid.
    const auto said = std::find_if(shell.asked.begin(), shell.asked.end(),
                                   [](const cyc::Question &q) { return q.message == 50007; });
    EXPECT_NE(said->text.find("refused the login"), std::string::npos) << "said in words: " << said->text;
    EXPECT_EQ(profile.m_process, 0);
    EXPECT_EQ(shell.emulationSocket(), -1);
    EXPECT_TRUE(host->sessions().empty());
}

// The host answers the start with -3, which must surface as error 51006 and not as the 50007 of a
// refused login.
TEST_F(CycleTest, StartCodeMinusThree)
{
    startHost();
    host->refuseNextStart(-3);
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_EQ(cycle->lastError(), 51006);
}

TEST_F(CycleTest, BusyServerStartsNothing)
{
    sessiontest::CycleTestHost::Options options;
    options.availability = 0;
    startHost(options);
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(msg::kServerUnavailable));
    // Either command would start a session, so the sum must be 0 whichever one the attempt would
    // have chosen.
    EXPECT_EQ(host->count(NEWSTART) + host->count(START), 0u);
}

// The limit is checked before the first packet: with 8 local sessions the host receives no command
// at all, and the message names the number.
TEST_F(CycleTest, SessionLimitSendsNothing)
{
    startHost();
    shell.localSessions = 8;
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_TRUE(shell.wasAsked(msg::kSessionLimit));
    EXPECT_NE(shell.asked.front().text.find('8'), std::string::npos);
    EXPECT_TRUE(host->commands().empty());
}

// The profile expects CYCLEHOST, but the host calls itself IMPOSTOR. The start commands carry the
// login, so none may be sent before the name has been compared.
TEST_F(CycleTest, AnotherServerAtTheAddressGetsNoPassword)
{
    sessiontest::CycleTestHost::Options options;
    options.name = "IMPOSTOR";
    startHost(options);
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(2112));
    EXPECT_EQ(host->count(NEWSTART) + host->count(START), 0u);
}

TEST_F(CycleTest, HostConnectsBackOnlyFromTheAnnouncedPeer)
{
    startHost();
    // The host first connects from a port it did not announce and only then from the right one.
    // The wrong connection has to be dropped without ending the wait for the real one.
    host->connectFromWrongPortFirst();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    const std::string first = readEmulation("READY");
    // Text from the wrong connection would contain INTRUDER, so its absence shows that nothing of
    // it reached the emulation.
    EXPECT_EQ(first.find("INTRUDER"), std::string::npos);
    EXPECT_NE(first.find("READY 200"), std::string::npos);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    ASSERT_EQ(::getpeername(shell.emulationSocket(), reinterpret_cast<sockaddr *>(&peer), &length), 0);
    EXPECT_NE(peer.sin_port, 0) << "the emulation runs on the connection from the announced peer";
}

TEST_F(CycleTest, UnansweredWhoAsksForAnotherPort)
{
    startHost();
    host->setSilent(true);
    profile.m_server.clear(); // by address only: straight to the WHO loop
    profile.m_nTimeOut = 2;   // one try of two seconds
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_TRUE(shell.wasAsked(msg::kNoAnswer));
    // With no answer the user may enter another port, which is why this question offers more than
    // Retry and Cancel.
    EXPECT_EQ(shell.asked.back().buttons, connection::Buttons::PortOrCancel);
    EXPECT_GE(host->count(WHO), 1u);
    EXPECT_EQ(host->count(NEWSTART), 0u);
}

// A reset link must lead back to the running session and not to a new one: the process number
// stays 200, and the host sees one CONNECT or RECONNECT but still only the first NEWSTART.
TEST_F(CycleTest, LinkResetReconnectsTheSameSession)
{
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "UDP");
        startHost();
        // The options are written in both rounds, because the value of the earlier round would
        // otherwise decide the transport of the next.
        shell.setExtOptions(tcp ? connection::ext::kNeverUdpWithQWindows : 0);
        ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
        ASSERT_NE(readEmulation("READY").find("READY 200"), std::string::npos);
        host->resetLinks();
        // The loss has to be noticed on this side before the reconnect begins, or the reconnect
        // would start beside a link that still looks alive.
        ASSERT_TRUE(waitForHostClose());
        cycle->ReconnectAfterLoss();
        EXPECT_EQ(profile.m_process, 200);
        EXPECT_EQ(host->count(tcp ? RECONNECT : CONNECT), 1u);
        EXPECT_EQ(host->count(NEWSTART), 1u);
        EXPECT_EQ(profile.m_bLiveReconnect, 0);
        ASSERT_NE(readEmulation("READY").find("READY 200"), std::string::npos);
        sendEmulation("again");
        EXPECT_NE(readEmulation("ECHO:again").find("ECHO:again"), std::string::npos);
        // The fixture is shared by both rounds, so sockets, process number, host and recorded
        // states are cleared by hand; what is left over would make the next round start in the
        // middle of a session.
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
        shell.states.clear();
    }
}

// Once the lost session is known to be gone, trying again cannot bring it back. The failure is
// therefore only reported, with Ok as its single button, and the profile's automatic connect is
// switched off.
TEST_F(CycleTest, ReconnectToAVanishedSessionOffersNoRetry)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_NE(readEmulation("READY").find("READY"), std::string::npos);
    host->resetLinks();
    ASSERT_TRUE(waitForHostClose());
    // The host no longer knows the session; the user accepts a new one, which the host refuses.
    profile.m_process = 999;
    shell.answers[msg::kSessionGone] = {IDYES};
    // Makes the replacement session fail too, so that the reconnect ends in a failure after the
    // user said Yes.
    host->refuseNextStart(9);
    cycle->ReconnectAfterLoss();
    ASSERT_TRUE(shell.wasAsked(msg::kReconnectFailed));
    EXPECT_EQ(shell.asked.back().buttons, connection::Buttons::Ok);
    // The terminal's host session ends (capture, pictures, video, emulation, screen) when the
    // session is found gone and again when the user gives up.
    EXPECT_EQ(shell.hostSessionsEnded, 2);
    EXPECT_EQ(profile.m_bAutoConnect, 0);
    EXPECT_EQ(profile.m_bLiveReconnect, 0);
}

// The counterpart of the test above: the user declines a new session, so the old one may still be
// found and the failure question offers Retry.
TEST_F(CycleTest, ReconnectRetriesWhileTheHostKeepsTheSession)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_NE(readEmulation("READY").find("READY"), std::string::npos);
    host->resetLinks();
    ASSERT_TRUE(waitForHostClose());
    // The first attempt looks for a process the host does not know, and the user declines a
    // new session; the retry looks for the real one.
    const int lost = profile.m_process;
    profile.m_process = 999;
    shell.answers[msg::kSessionGone] = {IDNO};
    shell.answers[msg::kReconnectFailed] = {IDRETRY};
    // The real process number is put back while the failure question is being asked, after the
    // first attempt has failed and before Retry starts the second. Done earlier, the first attempt
    // would succeed and nothing would be retried.
    shell.onAsk = [&](const connection::Question &q) {
        if (q.message == msg::kReconnectFailed)
            profile.m_process = lost;
    };
    cycle->ReconnectAfterLoss();
    EXPECT_EQ(shell.asked.back().buttons, connection::Buttons::RetryCancel);
    EXPECT_EQ(profile.m_process, lost);
    EXPECT_NE(readEmulation("READY").find("READY " + std::to_string(lost)), std::string::npos);
}

// A program told to end while its lost link is retried (each failure answered Retry, as an
// unattended box times out) stops retrying; one that ends with its session never starts.
TEST_F(CycleTest, ALostLinkIsNotRetriedOnceTheProgramEndsWithItsSession)
{
    for (const bool endsAlready : {false, true}) {
        SCOPED_TRACE(endsAlready ? "ends with the session" : "told to end while retrying");
        startHost();
        ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
        ASSERT_NE(readEmulation("READY").find("READY"), std::string::npos);
        host->resetLinks();
        ASSERT_TRUE(waitForHostClose());
        // With the host gone each reconnect fails, so only the program's end can stop the loop
        // before the test's own limit.
        host.reset();
        shell.endsWithSession = endsAlready;
        shell.asked.clear();
        int failures = 0;
        shell.onAsk = [&](const connection::Question &q) {
            // Other questions may come up during an attempt; only the reconnect failure counts as
            // one round.
            if (q.message != msg::kReconnectFailed)
                return;
            // Retry, and the end is asked for meanwhile; a loop that does not look would go
            // on for ever, so the test ends it at the fourth failure.
            shell.answers[msg::kReconnectFailed] = {++failures > 3 ? session::IDCANCEL : IDRETRY};
            shell.endsWithSession = true;
        };
        cycle->ReconnectAfterLoss();
        // If the program already ends with its session, no attempt is made and no failure is told.
        // Otherwise the first failure sets the flag, and the Retry answered to it must not lead to
        // a second.
        EXPECT_EQ(failures, endsAlready ? 0 : 1);
        EXPECT_EQ(profile.m_bLiveReconnect, 0);
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        // The handler refers to the failure count of this round, which goes out of scope here, so
        // it is removed before the next round can call it.
        shell.onAsk = nullptr;
        shell.endsWithSession = false;
    }
}

// A COM line that was lost is opened again and its session taken up as it was the first time
// (assumed, its host speaks when woken); a port that no longer opens is offered again.
TEST_F(CycleTest, ALostComLineIsOpenedAgain)
{
    profile.m_nCom = 2;
    shell.serialPortOpens = true;
    shell.serialUseConfirmed = true;
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, false, true, false));
    ASSERT_EQ(shell.serialPortsOpened, std::vector<unsigned>{2});

    // The line went: the first try finds no port, Retry finds it back.
    shell.serialPortOpens = false;
    shell.answers[msg::kReconnectFailed] = {IDRETRY};
    // The port comes back only while the question is open, so the first try is certain to fail and
    // the retry to succeed.
    shell.onAsk = [&](const connection::Question &q) {
        if (q.message == msg::kReconnectFailed)
            shell.serialPortOpens = true;
    };
    cycle->ReconnectAfterLoss();
    // Three openings of port 2: the first connect, the failed try after the loss, and the retry
    // that worked. Failed tries are recorded as well.
    EXPECT_EQ(shell.serialPortsOpened, (std::vector<unsigned>{2, 2, 2}));
    EXPECT_TRUE(shell.serialLineOpen) << "the device is open again";
    ASSERT_TRUE(shell.wasAsked(msg::kReconnectFailed));
    EXPECT_NE(shell.asked.back().text.find("COM2"), std::string::npos) << shell.asked.back().text;
    EXPECT_EQ(shell.states.back(), true) << "the session runs again";
    // A running state here does not mean that the host has spoken; it is assumed until the line
    // wakes it.
    EXPECT_TRUE(cycle->HostServerAnswered() == false) << "taken as started, as at first";

    // Cancel gives up: the line stays closed.
    shell.onAsk = nullptr;
    // The port is taken away again and nothing brings it back this time, so the outcome depends
    // only on the Cancel answer.
    shell.serialPortOpens = false;
    shell.answers[msg::kReconnectFailed] = {session::IDCANCEL};
    cycle->ReconnectAfterLoss();
    EXPECT_FALSE(shell.serialLineOpen);
    EXPECT_EQ(shell.states.back(), false);
}

// The question whether the Q-Windows server is preferred: asked with the server's name and
// place only when the option asks for it, the attempt allows it and the port is not already the
// Q-Windows server's; No stops the asking for the run.
TEST_F(CycleTest, TheQWindowsQuestionNamesTheServer)
{
    struct Case {
        const char *what;
        bool option, promptAllowed, onQWindowsPort;
        bool asked;
    };
    const Case cases[] = {
        {"asked", true, true, false, true},
        {"option off", false, true, false, false},
        {"attempt without the question", true, false, false, false},
        {"already the Q-Windows port", true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startHost();
        // The Q-Windows port is moved one above the host's, so the port in use counts as a
        // different one. The last row skips this because it needs the two to be the same.
        if (!c.onQWindowsPort)
            shell.qwindowsPort = uint16_t(host->port() + 1);
        shell.setExtOptions(c.option ? cyc::ext::kAskQWindowsPreferred : 0);
        shell.asked.clear();
        shell.answers[msg::kQWindowsPreferred] = {IDNO};
        (void)cycle->CheckAndEstablishConnection(false, true, c.promptAllowed, true);
        // The attempt may ask other things too, so the question is searched for by number. The
        // check that follows also guards the iterator before it is read.
        const auto q = std::find_if(shell.asked.begin(), shell.asked.end(),
                                    [](const cyc::Question &a) { return a.message == msg::kQWindowsPreferred; });
        ASSERT_EQ(q != shell.asked.end(), c.asked);
        if (c.asked) {
            EXPECT_EQ(q->text, "CYCLEHOST [127.0.0.1:" + std::to_string(host->port()) + "]");
            EXPECT_EQ(q->buttons, cyc::Buttons::YesNo);
            // No clears the option itself, and that is what keeps later attempts of the run from
            // asking.
            EXPECT_EQ(shell.extOptions() & cyc::ext::kAskQWindowsPreferred, 0u) << "No: not asked again";
        }
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
    }
}

// The preferred Q-Windows server found on its own port, not on the port the profile stores:
// the user is asked (naming the server and the profile) before the attempt goes there; No goes
// back to the stored port, without asking for the preference again.
TEST_F(CycleTest, AServerFoundOnTheQWindowsPortIsUsedThereOnlyAfterYes)
{
    // The process number in the name keeps test programs that run at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("orvx-qwport-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        int answer;
        bool connected;
    } cases[] = {{IDYES, true}, {IDNO, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer == IDYES ? "yes" : "no");
        startHost();
        // The profile points one port above the host, so the attempt has to find the server on the
        // Q-Windows port instead.
        const uint16_t stored = uint16_t(host->port() + 1); // nothing answers there
        profile.m_strProfileFile = (dir / "p.QPF").string();
        profile.m_wIPPort = profile.m_wFileIPPort = stored;
        profile.m_profileip = profile.m_ip;
        shell.setExtOptions(cyc::ext::kAskQWindowsPreferred);
        shell.asked.clear();
        // The preference is answered Yes in both rounds; only the answer about using the found
        // port differs. The last two answers keep the profile file unchanged and stop a wider
        // search.
        shell.answers[msg::kQWindowsPreferred] = {IDYES};
        shell.answers[msg::kFoundOnQWindowsPort] = {c.answer};
        shell.answers[msg::kStoreFoundLocation] = {IDNO};
        shell.answers[msg::kSearchLocalNetworks] = {IDNO};
        EXPECT_EQ(cycle->CheckAndEstablishConnection(false, true, true, true), c.connected);
        const auto q = std::find_if(shell.asked.begin(), shell.asked.end(),
                                    [](const cyc::Question &a) { return a.message == msg::kFoundOnQWindowsPort; });
        ASSERT_NE(q, shell.asked.end());
        EXPECT_EQ(q->text, msg::format(msg::kFoundOnQWindowsPort, "CYCLEHOST [127.0.0.1]", profile.m_strProfileFile));
        // Going back to the stored port after No starts the search over, which must not bring the
        // preference question up a second time.
        EXPECT_EQ(std::count_if(shell.asked.begin(), shell.asked.end(),
                                [](const cyc::Question &a) { return a.message == msg::kQWindowsPreferred; }),
                  1);
        // The port in use and the port of the profile file are separate: Yes moves only the first
        // to the host's port, while the second keeps the stored value in both rounds.
        EXPECT_EQ(profile.m_wIPPort, c.connected ? host->port() : stored);
        EXPECT_EQ(profile.m_wFileIPPort, stored) << "not stored after No to storing it";
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
    }
    std::filesystem::remove_all(dir);
}

// The orphan has the profile's instance number, 5. After Yes it is taken up with CONNECT, so its
// process number becomes the profile's and no NEWSTART is sent.
TEST_F(CycleTest, OrphanTakenOverWithConsent)
{
    startHost();
    const int16_t orphan = host->addOrphan(5, "ALICE", "EDIT");
    shell.answers[msg::kPromptReconnect] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(msg::kPromptReconnect));
    EXPECT_EQ(profile.m_process, orphan);
    EXPECT_EQ(host->count(CONNECT), 1u);
    EXPECT_EQ(host->count(NEWSTART), 0u);
    EXPECT_NE(readEmulation("READY").find("READY " + std::to_string(orphan)), std::string::npos);
    EXPECT_EQ(profile.m_wHostMajor, 4) << "a CONNECT answer sets the host system version to 4.1";
}

// Refusing the orphan leads to a second question, whether to stop it. Yes sends one STOP for it,
// and the attempt then goes on to a new session.
TEST_F(CycleTest, OrphanRefusedAndStopped)
{
    startHost();
    const int16_t orphan = host->addOrphan(5, "ALICE", "EDIT");
    host->addOrphan(6, "BOB", "CSI"); // another instance number: never an orphan of ours
    shell.answers[msg::kPromptReconnect] = {IDNO};
    shell.answers[msg::kStopOrphan] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(msg::kStopOrphan));
    EXPECT_NE(profile.m_process, orphan);
    EXPECT_EQ(host->count(STOP), 1u);
    const auto left = host->sessions();
    // Two sessions existed, one was stopped and one was started, so two remain. BOB's shows that
    // the STOP was aimed by process number and did not reach other instances.
    EXPECT_EQ(left.size(), 2u); // BOB's and the new one
    for (const auto &s : left)
        EXPECT_NE(s.process, orphan);
}

// The setting decides about the take-over and the option can forbid it. With ALWAYS and the option
// set, the orphan is neither taken nor offered for stopping, and the attempt still succeeds with a
// new session.
TEST_F(CycleTest, OrphanRulesOfTheSettings)
{
    struct Case {
        const char *setting;
        uint32_t ext;
        bool takeOver, offeredStop;
    };
    const Case cases[] = {
        {"SKIP", 0, false, true},
        {"", 0, false, true}, // a missing value asks, and the stand-in's answer is No
        {"ALWAYS", 0, true, false},
        {"ALWAYS", connection::ext::kNoOrphanTakeOver, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        startHost();
        const int16_t orphan = host->addOrphan(5, "ALICE", "EDIT");
        // Setting and options are written anew in each round, and the asked list is emptied so
        // that a question of the round before is not counted.
        shell.reconnect = c.setting;
        shell.setExtOptions(c.ext);
        shell.asked.clear();
        ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
        EXPECT_EQ(profile.m_process == orphan, c.takeOver);
        EXPECT_EQ(shell.wasAsked(msg::kStopOrphan), c.offeredStop);
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
    }
}

} // namespace
} // namespace cycletest

namespace cycletest {
namespace {

// Encryption works only on a TCP link. Yes goes on over UDP with encryption switched off, so the
// ENCRYPT command, 507, is never sent.
TEST_F(CycleTest, EncryptionOverUdpAsksToGoOnPlain)
{
    startHost();
    shell.encryption = true;
    shell.answers[msg::kEncryptionNeedsTcp] = {IDYES};
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(msg::kEncryptionNeedsTcp));
    EXPECT_FALSE(shell.IsEncryptionOn());
    EXPECT_EQ(host->count(507), 0u);
}

// After No to a plain link the attempt offers to try again over TCP, as question 528. Declining
// that too must end it before a start command carries the login.
TEST_F(CycleTest, EncryptionRefusedOverUdpWithoutTcpRetryEnds)
{
    startHost();
    shell.encryption = true;
    shell.answers[msg::kEncryptionNeedsTcp] = {IDNO};
    shell.answers[528] = {IDNO};
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(shell.wasAsked(528)) << "the TCP retry is offered";
    EXPECT_EQ(host->count(NEWSTART), 0u);
}

// The link is TCP, so encryption is really tried, and this host does not support it. The attempt
// has to stop there instead of going on unencrypted.
TEST_F(CycleTest, EncryptedTcpLinkThatTheHostRefusesStartsNoSession)
{
    startHost();
    shell.encryption = true;
    shell.setExtOptions(connection::ext::kNeverUdpWithQWindows);
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_GE(host->count(507), 1u) << "the ENCRYPT exchange ran";
    EXPECT_TRUE(shell.wasAsked(session::crypt::kMsgUnsupported));
    EXPECT_EQ(host->count(NEWSTART), 0u) << "no password travels on a link that should have been encrypted";
}

// A STOP counts only if it comes from the server's own address and port. Forged and cut datagrams
// are sent first and must change nothing; the genuine one afterwards shows that the handler does
// work.
TEST_F(CycleTest, UnsolicitedStopFromAnotherSenderLeavesTheSession)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_NE(readEmulation("READY").find("READY"), std::string::npos);
    ASSERT_GE(shell.serviceSocket(), 0);
    sockaddr_in service{};
    socklen_t len = sizeof service;
    // The service socket's local port was chosen when it was opened, so it is read back here to
    // aim the datagrams at it.
    ASSERT_EQ(::getsockname(shell.serviceSocket(), reinterpret_cast<sockaddr *>(&service), &len), 0);
    service.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sessiontest::HostileUdpPeer peer;
    // The host's STOP naming message 777: whole, from strangers; cut and empty from the
    // server's own address but another port.
    const std::vector<uint8_t> stop = {102, 0, 0xCB, 0x07, 2, 0, 0x09, 0x03};
    const uint16_t servicePort = ntohs(service.sin_port);
    peer.sendTo(servicePort, stop, 0);
    peer.sendTo(servicePort, {}, 1);
    peer.sendTo(servicePort, {102, 0, 0x09, 0x03}, 2);
    settle(100);
    // Without proof that the socket was read, an empty stopsTaken could simply mean that the
    // datagrams had not arrived yet.
    EXPECT_GE(shell.frame.readEvents, 1) << "the service socket was read";
    EXPECT_TRUE(shell.frame.stopsTaken.empty()) << "a stranger's STOP was taken";
    EXPECT_EQ(profile.m_process, 200);
    sendEmulation("still");
    EXPECT_NE(readEmulation("ECHO:still").find("ECHO:still"), std::string::npos);

    // The same STOP from the server's address and port is the host's.
    host->sendStop(servicePort, 777);
    settle(100);
    EXPECT_EQ(shell.frame.stopsTaken, std::vector<uint16_t>{777});
    ASSERT_TRUE(cycle->FinishConnection());
    // Taking the host's STOP sends none back; the single one counted comes from FinishConnection.
    EXPECT_EQ(host->count(STOP), 1u);
}

// Occupies the first ten ports of the listening range and expects the search to pass over them and
// stay within the range.
TEST_F(CycleTest, ListeningSocketTakesTheFirstFreePort)
{
    profile.m_IPOwn = htonl(INADDR_LOOPBACK);
    std::vector<int> taken;
    // The sockets are bound but do not listen; a bound port is already enough to make another bind
    // on it fail.
    for (uint16_t port = connection::kFirstListenPort; port < connection::kFirstListenPort + 10; ++port) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            taken.push_back(s);
        else
            ::close(s); // another program has it: taken all the same
    }
    int error = 0, socket = -1;
    uint16_t port = 0;
    ASSERT_TRUE(connection::Prep_TCP_Socket(profile, error, socket, port, false, false));
    // Not an exact match, because another program may hold further ports beyond the first ten.
    EXPECT_GE(port, connection::kFirstListenPort + 10);
    EXPECT_LE(port, connection::kLastListenPort);
    ::close(socket);
    // With the last argument true the port need not lie in the range; only a real, nonzero one is
    // required.
    ASSERT_TRUE(connection::Prep_TCP_Socket(profile, error, socket, port, false, true));
    EXPECT_GT(port, 0);
    ::close(socket);
    for (int s : taken)
        ::close(s);
}

} // namespace
} // namespace cycletest

namespace cycletest {
namespace {

// A connection from the right address but the wrong port must be closed and must not count as the
// host. The wait then runs out after the one second set here, with error 2007.
TEST_F(CycleTest, AcceptRefusesStrangersAndTimesOut)
{
    profile.m_IPOwn = htonl(INADDR_LOOPBACK);
    profile.m_nTimeOut = 1;
    int error = 0, listening = -1;
    uint16_t port = 0;
    ASSERT_TRUE(connection::Prep_TCP_Socket(profile, error, listening, port, false, false));
    // A peer from the server's address but not from the port the START answer announced.
    const int stranger = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    // The connect succeeds before anyone accepts, because the system completes it into the
    // listening socket's queue. One thread can therefore play both sides.
    ASSERT_EQ(::connect(stranger, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    uint16_t expectedPort = 1; // nobody sends from port 1
    // Passed by reference: it goes in as the listening socket and comes back as the accepted
    // connection, or as -1 when there is none.
    int socket = listening;
    EXPECT_FALSE(connection::DoTCPAccept(profile, error, socket, htonl(INADDR_LOOPBACK), expectedPort, true));
    EXPECT_EQ(error, 2007);
    EXPECT_EQ(socket, -1) << "the listening socket is closed on every exit";
    EXPECT_TRUE(shell.wasAsked(msg::kHostDidNotConnect));
    char c;
    // A result of 0 is the orderly end of the stream, so the accepted connection was closed and
    // not left open unanswered.
    EXPECT_EQ(::recv(stranger, &c, 1, 0), 0) << "the stranger's connection was closed";
    ::close(stranger);
}

} // namespace
} // namespace cycletest

namespace cycletest {
namespace {

// Checks the bytes that are really sent: the client name at offset 0 and the printer class at
// offset 29 of the start requests.
TEST_F(CycleTest, RequestsCarryTheLocalHostNameAndTheWindowsOnlyPrinterClass)
{
    ASSERT_TRUE(connection::SetServiceSocket(profile));
    const std::optional<connection::HostEntry> local = connection::HostResolver::GetLocalHostEntry();
    ASSERT_TRUE(local);
    // The name field is 30 bytes wide and the name may fill 29 of them, so a longer host name is
    // cut the same way before comparing.
    const std::string clientName = local->name.substr(0, 29);
    // If both names were equal, the checks below could not tell which of them had been sent.
    ASSERT_NE(clientName, "orvexws") << "the host's name must differ from the program's for this test";
    profile.m_wPrtClass = 145;
    profile.m_wWinOnlyPrtClass = 241;
    // The requests go to a host of the wire's tests, which keeps what it received.
    sessiontest::SessionTestHost requests;
    // Builds the values from the profile at each call, so a later change to the profile shows up,
    // and then redirects them over UDP to the recording host.
    auto valuesOf = [&] {
        session::PacketProfile values = connection::packetValues(profile);
        values.addressText = "127.0.0.1";
        values.port = values.lastUsedPort = requests.port();
        values.useTcp = false;
        return values;
    };
    // Sends the packet without questions to the user and returns the newest request with that
    // command, or an empty one if nothing arrived, so that the comparison fails instead of reading
    // past the list.
    auto received = [&](session::CPacket &&packet) {
        packet.SetAskUser(false);
        EXPECT_TRUE(packet.Do()) << packet.caption();
        const std::vector<sessiontest::Request> got = requests.received(packet.command());
        return got.empty() ? sessiontest::Request{} : got.back();
    };

    // The packets are given the address of these values, so they are kept in named variables that
    // outlive them.
    const session::PacketProfile values = valuesOf();
    EXPECT_EQ(received(session::CPacketWho(&values, false)).text(0, 30), clientName);
    EXPECT_EQ(received(session::CPacketSessionList(&values)).text(0, 30), clientName);
    EXPECT_EQ(received(session::CPacketStart(&values, 3001, 0xFFFF)).u16(29), 145);

    // The same start requests must now carry 241, the class for Windows-only printing, in place of
    // 145.
    profile.m_bWinOnly = 1;
    const session::PacketProfile windowsOnly = valuesOf();
    EXPECT_EQ(received(session::CPacketStart(&windowsOnly, 3001, 0xFFFF)).u16(29), 241);
    EXPECT_EQ(received(session::CPacketNewStart(&windowsOnly, 3001, 0xFFFF)).u16(29), 241);
}

} // namespace
} // namespace cycletest

namespace cycletest {
namespace {

// Descriptors from FD_SETSIZE upwards do not fit into the fd_set of select(), so this cycle passes
// only if waiting on the sockets does not depend on it.
TEST_F(CycleTest, AWholeSessionRunsOnSocketsNumberedPastFdSetSize)
{
    // The low numbers must be taken before the host and the session open their sockets, since the
    // system hands out the lowest free descriptor.
    sessiontest::LowDescriptorsTaken low;
    ASSERT_TRUE(low.ok()) << "this process may not hold FD_SETSIZE descriptors";
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_GE(shell.serviceSocket(), FD_SETSIZE);
    EXPECT_GE(shell.emulationSocket(), FD_SETSIZE);
    EXPECT_NE(readEmulation("READY").find("READY"), std::string::npos);
    ASSERT_TRUE(cycle->FinishConnection());
}

// A server that answers under a new name at the stored address may rename the stored server;
// one reached at another address may not (the stored address is not where it answered).
TEST_F(CycleTest, ANewServerNameIsOfferedForStoringOnlyAtTheStoredAddress)
{
    const auto dir = std::filesystem::temp_directory_path() / ("orvx-rename-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char *storedAddress;
        bool offered;
    } cases[] = {{"127.0.0.1", true}, {"127.0.0.2", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storedAddress);
        profile.m_strProfileFile = (dir / "p.QPF").string();
        profile.m_server = profile.m_profileserver = "CYCLEHOST";
        profile.m_ip = "127.0.0.1";
        profile.m_profileip = c.storedAddress;
        sessiontest::CycleTestHost::Options options;
        options.name = "NEWNAME";
        startHost(options);
        shell.asked.clear();
        // Yes goes on with the server under its new name, so the attempt succeeds in both rounds
        // whether or not storing is offered.
        shell.answers[msg::kRetryServer] = {IDYES};
        shell.answers[msg::kStoreNewServerName] = {IDNO};
        EXPECT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
        EXPECT_TRUE(shell.wasAsked(msg::kRetryServer));
        EXPECT_EQ(shell.wasAsked(msg::kStoreNewServerName), c.offered);
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
    }
    std::filesystem::remove_all(dir);
}

// A line break inside the name would split the entry in the profile file, so the write is refused
// and the user is told why and for which file.
TEST_F(CycleTest, ANewServerNameTheProfileFileCannotHoldIsReported)
{
    const auto dir = std::filesystem::temp_directory_path() / ("orvx-name-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    profile.m_strProfileFile = (dir / "p.QPF").string();
    sessiontest::CycleTestHost::Options options;
    options.name = "NEW\r\nNAME";
    startHost(options);
    // Stored and current values are made equal, because the new name is offered for storing only
    // when the server answered at the stored address.
    profile.m_profileserver = profile.m_server;
    profile.m_profileip = profile.m_ip;
    shell.answers[msg::kRetryServer] = {IDYES};
    shell.answers[msg::kStoreNewServerName] = {IDYES};
    // The outcome of the attempt does not matter here; only the report of the failed write is
    // checked.
    cycle->CheckAndEstablishConnection(false, true, false, true);
    const auto q = std::find_if(shell.asked.begin(), shell.asked.end(),
                                [](const auto &a) { return a.message == msg::kProfileNotWritten; });
    ASSERT_NE(q, shell.asked.end()) << "the failed write was not reported";
    EXPECT_NE(q->text.find("line break"), std::string::npos) << q->text;
    EXPECT_NE(q->text.find(profile.m_strProfileFile), std::string::npos) << q->text;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace cycletest
