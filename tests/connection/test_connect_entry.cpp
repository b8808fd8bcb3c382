// The entries into the session cycle: the automatic connection at start-up (use counts,
// temporary session files, the start program) against the cycle test host, and the connect
// dialog's choice taken into the profile.
#include "SerialHostCarrier.h"
#include "TestShell.h"
#include "connection_test_support.h"

#include "session/crypt/password_scrambler.h"
#include "session/profile/ProfileShell.h"
#include "session/profile/ProfileStore.h"
#include "session/CPacket.h"
#include "session/PacketCommands.h"
#include "platform/bytes.h"
#include "connection/CycleMessages.h"
#include "connection/SessionSockets.h"

#include <filesystem>
#include <functional>

namespace cycletest {
namespace {

namespace cyc = connection;

// The start-up path's view of the application: use counts, further instances, the script.
class StartUpShell : public TestCycleShell {
public:
    // A path that was never given a count reads as 0, and the lookup adds no entry to the map.
    unsigned GetQpfUseCount(const std::string &file) const override
    {
        auto it = useCounts.find(file);
        return it == useCounts.end() ? 0 : it->second;
    }
    // The last value written replaces the earlier one, so a test reads back what the start-up path
    // stored at the end.
    void SetQpfUseCount(const std::string &file, unsigned count) override { useCounts[file] = count; }
    // The numbers add up over calls, so a test sees the total of instances asked for, not how many
    // calls asked for them.
    void StartNewInstances(unsigned count) override { instancesStarted += count; }
    std::string startProgram() const override { return program; }
    // Nothing is run here: the mode and text are kept in call order for the test to compare.
    void playScript(unsigned mode, const std::string &text) override { played.push_back({mode, text}); }
    void restoreWindowLayout() override { ++layoutsRestored; }

    std::map<std::string, unsigned> useCounts;
    unsigned instancesStarted = 0;
    int layoutsRestored = 0;
    std::string program;
    std::vector<std::pair<unsigned, std::string>> played;
};

// The cycle runs against two shells here. The base fixture's shell serves startHost, while the
// cycle itself asks this fixture's start object, so a setting meant for AutoConnect has to be made
// on start.
class AutoConnectTest : public CycleTest {
protected:
    void SetUp() override
    {
        CycleTest::SetUp();
        // This comes after the base set-up so that start is the shell left installed when the test
        // body runs.
        cyc::setCycleShell(&start);
    }
    void startStartUpHost()
    {
        startHost();
        // The port is known to the base fixture's shell only. Without this copy the cycle would
        // ask start and get a port that is not the test host's.
        start.qwindowsPort = shell.qwindowsPort;
        // This is the pending mark that AutoConnect acts on. With 0 it returns false and sends
        // nothing.
        profile.m_bAutoConnect = 1;
    }
    StartUpShell start;
};

// A use count of 3 is stored back as 2 and one further instance is started, not two. The count is
// kept under the profile path, so the default path has to become the current one before the count
// is looked up.
TEST_F(AutoConnectTest, ConnectsOpensTheFurtherSessionsAndPlaysTheStartProgram)
{
    startStartUpHost();
    start.defaultProfilePath = "/profiles/work.qpf";
    start.useCounts["/profiles/work.qpf"] = 3;
    start.program = "logon.qws";
    // With this option set, the start program is expected to be played with mode 2, as the
    // comparison further down checks.
    start.setExtOptions(cyc::ext::kScriptStartMode);
    profile.m_strHostAccount = "ALICE"; // the host has named the account: no wait

    EXPECT_TRUE(cycle->AutoConnect());
    EXPECT_EQ(start.currentProfilePath, "/profiles/work.qpf") << "the default path becomes the current one";
    EXPECT_EQ(start.useCounts["/profiles/work.qpf"], 2u);
    EXPECT_EQ(start.instancesStarted, 1u);
    EXPECT_EQ(start.layoutsRestored, 1);
    ASSERT_EQ(start.played.size(), 1u);
    EXPECT_EQ(start.played[0], (std::pair<unsigned, std::string>{2, "logon.qws"}));
    // The mark is used up by the attempt, so a second AutoConnect would find nothing pending.
    EXPECT_EQ(profile.m_bAutoConnect, 0);
}

// The connection is still made, but both paths are dropped: the default path does not step in for
// the temporary one, so no stored use count can start further instances.
TEST_F(AutoConnectTest, ATemporarySessionFileIsNoProfilePath)
{
    startStartUpHost();
    start.currentProfilePath = "/run/qhp1A2B.tmp";
    start.defaultProfilePath = "/profiles/work.qpf";
    EXPECT_TRUE(cycle->AutoConnect());
    EXPECT_EQ(start.currentProfilePath, "");
    EXPECT_EQ(start.defaultProfilePath, "");
    EXPECT_EQ(start.instancesStarted, 0u);
    // The index operator adds a zero for a missing key, so this holds both when no count was
    // written and when 0 was written.
    EXPECT_EQ(start.useCounts[""], 0u);
    EXPECT_EQ(start.played.size(), 0u);
}

TEST_F(AutoConnectTest, WithoutAPendingConnectionNothingIsSent)
{
    startStartUpHost();
    profile.m_bAutoConnect = 0;
    // A start program is set on purpose: the empty list at the end then shows that the script
    // depends on the connection, not that there was nothing to play.
    start.program = "logon.qws";
    EXPECT_FALSE(cycle->AutoConnect());
    EXPECT_TRUE(host->commands().empty());
    EXPECT_TRUE(start.played.empty());
}

TEST_F(AutoConnectTest, AFailedConnectionClearsThePendingMark)
{
    startStartUpHost();
    // The host turns down the next start request, so the attempt fails after the host has been
    // reached rather than for want of a server.
    host->refuseNextStart(7);
    // A successful start would lower the count by one, to 3. A failed one sets it to 0 and starts
    // no instance, so no further sessions follow a connection that could not be made.
    start.useCounts[""] = 4;
    EXPECT_FALSE(cycle->AutoConnect());
    EXPECT_EQ(profile.m_bAutoConnect, 0);
    EXPECT_EQ(start.useCounts[""], 0u);
    EXPECT_EQ(start.instancesStarted, 0u);
}

// A connection typed in without a profile file logs in as the last one to that server did.
// Every entry of a COM line or a modem call asks the host for its session with START (so its
// version and process are known) and the disconnect ends it with STOP.
TEST_F(AutoConnectTest, LineAndModemEntriesStartTheHostSessionAndTheDisconnectStopsIt)
{
    // The modem flag decides how the profile is prepared for the row, and connect is the entry
    // under test. What is checked afterwards is the same for each row.
    struct Case {
        const char *what;
        bool modem;
        std::function<bool(cyc::SessionCycle &)> connect;
    };
    cyc::ConnectChoice com;
    com.comPort = 2;
    com.available = true;
    cyc::ConnectChoice call;
    call.modem = true;
    call.entryName = "Office";
    call.number = "555 0100";
    // The two dialog rows capture com and call by reference, so both have to be declared before
    // the table and live as long as it does.
    const Case cases[] = {
        {"start-up on a COM profile", false, [](cyc::SessionCycle &c) { return c.AutoConnect(); }},
        {"start-up on a modem profile", true, [](cyc::SessionCycle &c) { return c.AutoConnect(); }},
        {"the connect dialog's COM port", false, [&](cyc::SessionCycle &c) { return c.ConnectWithChoice(com); }},
        {"the connect dialog's modem entry", true, [&](cyc::SessionCycle &c) { return c.ConnectWithChoice(call); }},
    };
    sessiontest::FakeClock clock;
    // The shell keeps a bare pointer to this local clock, which is why it is set back to null at
    // the end of the test.
    start.testClock = &clock;
    start.serialUseConfirmed = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sessiontest::SerialHostCarrier line(clock, 200);
        // The answer is built by hand: zeros throughout, the process number at offset 4 and the
        // system text from offset 6. The text has 21 characters, so the answer needs room for at
        // least 27 bytes.
        std::vector<uint8_t> answer(session::CPacketStart::kAnswerSize, 0);
        answer[4] = 9; // the host's process
        // The version is read out of this text: 3.10 becomes 3 * 100 + 10 = 310, the value
        // expected in the profile.
        const std::string system = "ORVEX 3.10 SERIALHOST";
        std::copy(system.begin(), system.end(), answer.begin() + 6);
        line.answerData = answer;
        line.replies = {sessiontest::SerialHostCarrier::Reply::Answer};
        start.serialHost = &line;
        profile.m_bModem = c.modem;
        // The start-up rows have no choice to go by and take their route from the profile alone:
        // COM port 2 for a direct line, port 0 and a dial entry for a modem.
        profile.m_nCom = c.modem ? 0 : 2;
        if (c.modem)
            profile.SetDialEntry("Office", "555 0100", "");
        profile.m_nTimeOut = session::kUseTableTimeOut;
        // An attempt clears the mark, so it has to be set again on each pass.
        profile.m_bAutoConnect = 1;
        // Cleared so that the number checked below can only come from this pass's answer.
        profile.m_process = 0;
        ASSERT_TRUE(c.connect(*cycle));
        EXPECT_EQ(profile.m_wServerVersion, 310) << "the version of the host's answer, not one assumed";
        // The profile holds one more than the number in the answer: 9 at offset 4 gives 10.
        EXPECT_EQ(profile.m_process, 10);
        EXPECT_TRUE(cycle->HostServerAnswered());
        EXPECT_EQ(line.keepAlives, 1) << "the started line's keep-alive hook";
        EXPECT_EQ(start.hostReports, 1) << "a line's host is asked for its report at once";
        // The counter belongs to the shell, which outlives the pass. Without the reset the second
        // row would count 2.
        start.hostReports = 0;
        EXPECT_NE(std::find(start.boxes.begin(), start.boxes.end(), 128u), start.boxes.end()) << "the start's box";
        // Emptied for the same reason: a box left from an earlier row would satisfy the search in
        // the next one.
        start.boxes.clear();
        EXPECT_TRUE(cycle->FinishConnection());
        std::vector<int16_t> commands;
        // Each request begins with its command as a little-endian 16-bit number. LIGHT requests
        // are left out, so the comparison fixes only that START comes first, STOP last and nothing
        // else between them.
        for (const std::vector<uint8_t> &request : line.requests)
            if (const auto command = int16_t(platform::loadLe16(request.data())); command != session::cmd::LIGHT)
                commands.push_back(command);
        EXPECT_EQ(commands, (std::vector<int16_t>{session::cmd::START, session::cmd::STOP}));
        EXPECT_FALSE(start.serialLineOpen) << "the line is closed after STOP";
        // The carrier is local to this pass, so the shell has to let go of it before it is
        // destroyed.
        start.serialHost = nullptr;
    }
    start.testClock = nullptr;
}

// The last host's record supplies the account only if its server name fits the host that was
// reached, and case does not matter: cyclehost fits CYCLEHOST. OTHERHOST is stored with the same
// address, so the second pass shows that the name decides and not the address.
TEST_F(CycleTest, WithoutAProfileTheLastAccountOfTheServerLogsIn)
{
    for (const char *lastServer : {"cyclehost", "OTHERHOST"}) {
        SCOPED_TRACE(lastServer);
        session::profile::CProfile last;
        last.m_server = lastServer;
        last.m_ip = "127.0.0.1";
        last.m_strAccount = "LASTUSER";
        // The record goes to storage outside this object. The connection below finds it there,
        // since last itself is never handed to the cycle.
        last.SaveLastHost();
        startHost();
        // The profile must name no account of its own, otherwise the stored one would not be
        // needed and the check would prove nothing.
        profile.m_strAccount.clear();
        ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
        ASSERT_EQ(host->sessions().size(), 1u);
        EXPECT_EQ(host->sessions()[0].account, std::string(lastServer) == "cyclehost" ? "LASTUSER" : "");
        // The work station's sockets are closed before the host object goes, so the next pass
        // opens new ones to the new host.
        connection::CloseSessionSockets();
        profile.m_process = 0; // the next host starts afresh
        host.reset();
    }
}

// A profile without a file of its own keeps the host it reached in the settings' Host section,
// where the next start's default profile reads it.
TEST_F(CycleTest, WithoutAFileTheHostReachedGoesIntoTheSettings)
{
    // This is a reference into state shared by the whole process, so the path changed here is put
    // back at the end.
    session::profile::AppValues &app = session::profile::shell().app;
    const std::string before = app.cfgIniWritePath;
    app.cfgIniWritePath = "orvexws-settings";
    startHost();
    profile.m_strProfileFile.clear();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    const session::profile::ProfileStore &store = session::profile::shell().settingsStore();
    // A missing key turns into a text that cannot match, so the test reports a failed comparison
    // instead of reading an empty optional.
    EXPECT_EQ(store.text("Host", "SERVER").value_or(""), "CYCLEHOST");
    EXPECT_EQ(store.text("Host", "IPADDRESS").value_or(""), "127.0.0.1");
    EXPECT_EQ(store.text("Host", "IPPORT").value_or(""), std::to_string(host->port()));
    app.cfgIniWritePath = before;
}

// A main frame that counts the session as connected once the cycle has told it so.
class FrameStateShell : public session::profile::ProfileShell {
public:
    // The list is held by reference, not copied: states added after construction are seen, and the
    // list has to outlive this shell.
    explicit FrameStateShell(const std::vector<bool> &states) : m_states(states) {}
    bool hasMainFrame() const override { return true; }
    // The latest state counts. With no state reported yet the session is not connected, and the
    // check for an empty list has to come first because back() needs an element.
    bool isConnected() const override { return !m_states.empty() && m_states.back(); }

private:
    const std::vector<bool> &m_states;
};

// The temporary profile, which hands a running session to a later instance, is there as soon as
// the session is connected, before the host has said anything.
TEST_F(CycleTest, AConnectedSessionHasItsTemporaryProfile)
{
    FrameStateShell frame(shell.states);
    // Installed before the connection is made, so the profile can already ask this frame for its
    // state when the cycle reports the session as connected.
    session::profile::setProfileShell(&frame);
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    ASSERT_FALSE(profile.m_strTempFile.empty()) << "no temporary profile";
    // Comparing the size shows that a whole record was written and not just an empty file created.
    EXPECT_EQ(std::filesystem::file_size(profile.m_strTempFile), session::profile::CProfile::kTempFileSize);
    profile.DeleteTempProfile();
    // The frame is a local object, so it must not stay installed after the test.
    session::profile::setProfileShell(nullptr);
}

// No host runs in these tests. ApplyConnectChoice only rewrites the profile, and each test starts
// from the same stored login and checks which parts of it survive the choice.
class ConnectChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile.m_server = "ALPHA";
        profile.m_ip = "192.0.2.1";
        profile.m_wIPPort = 3299;
        profile.m_strAccount = "ALICE";
        // The profile holds the password scrambled, so the fixture has to store it that way, and
        // password() turns it back for comparison.
        profile.m_strPassword = session::crypt::PasswordScrambler().ScramblePassword("old");
        profile.m_strProfileFile = ""; // no file: the choice becomes the stored server
        cycle = std::make_unique<cyc::SessionCycle>(profile);
    }
    // This differs from the stored connection only in the case of server and account, and it sets
    // no password. Each test changes the fields it is about.
    cyc::ConnectChoice same() const
    {
        cyc::ConnectChoice c;
        c.server = "alpha";
        c.address = "192.0.2.1";
        c.port = 3299;
        c.account = "alice";
        return c;
    }
    std::string password() const { return session::crypt::PasswordScrambler().UnscramblePassword(profile.m_strPassword); }

    // The cycle works on this very object. Declared first, it is destroyed after the cycle.
    session::profile::CProfile profile;
    std::unique_ptr<cyc::SessionCycle> cycle;
};

// The names are compared without regard to case, so alpha and alice count as unchanged and the
// stored spelling stays.
TEST_F(ConnectChoiceTest, TheSameConnectionInAnyCaseTakesOnlyTheTypedPassword)
{
    cyc::ConnectChoice c = same();
    c.password = "new";
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_server, "ALPHA");
    EXPECT_EQ(profile.m_strAccount, "ALICE");
    EXPECT_EQ(password(), "new") << "the password typed for the same host logs in";
    EXPECT_TRUE(profile.m_profileserver.empty());
}

// With no account typed, the stored account and password are removed, so ALICE's login is not
// offered to BETA.
TEST_F(ConnectChoiceTest, AnotherServerDropsTheOldLogin)
{
    cyc::ConnectChoice c = same();
    c.server = "BETA";
    c.address = "192.0.2.9";
    c.account.clear();
    c.password = "";
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_server, "BETA");
    EXPECT_EQ(profile.m_ip, "192.0.2.9");
    EXPECT_EQ(profile.m_strAccount, "");
    EXPECT_EQ(profile.m_strPassword, "");
    EXPECT_EQ(profile.m_profileserver, "BETA") << "a profile without a file stores its new server";
    EXPECT_EQ(profile.m_profileip, "192.0.2.9");
    // The port did not change, yet it is stored along with the new server and address.
    EXPECT_EQ(profile.m_wFileIPPort, 3299);
}

TEST_F(ConnectChoiceTest, AnotherServerWithItsOwnAccountKeepsThatLogin)
{
    cyc::ConnectChoice c = same();
    c.server = "BETA";
    c.account = "BOB";
    c.password = "bobs";
    c.serverKind = 2;
    c.serverMode = 0x40;
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_strAccount, "BOB");
    // An account typed for the new server is marked as fixed.
    EXPECT_EQ(profile.m_bAccountFixed, 1);
    EXPECT_EQ(password(), "bobs");
    EXPECT_EQ(profile.m_bySrvKind, 2);
    EXPECT_EQ(profile.m_bySrvFlags, 0x40);
}

// The typed alice equals the stored ALICE apart from case, so the account survives the change of
// server, unlike in the test that clears it.
TEST_F(ConnectChoiceTest, AnotherServerWithTheSameAccountTypedKeepsTheLoginAndItsNewPassword)
{
    cyc::ConnectChoice c = same();
    c.server = "BETA";
    c.password = "betas";
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_strAccount, "ALICE");
    EXPECT_EQ(password(), "betas");
}

TEST_F(ConnectChoiceTest, AChoiceWithoutAPasswordKeepsTheStoredOne)
{
    cyc::ConnectChoice c = same();
    // Only the port differs from the stored connection. That is taken over, but it is not enough
    // to drop the login.
    c.port = 3256;
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_wIPPort, 3256);
    EXPECT_EQ(password(), "old");
}

TEST_F(ConnectChoiceTest, APickedModemRecordRedials)
{
    cyc::ConnectChoice c;
    c.picked = true;
    c.modem = true;
    c.entryName = "Office";
    c.number = "555-0100";
    c.phoneBook = "book.qpb";
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_bModem, 1);
    EXPECT_EQ(profile.m_bRedial, 1);
    EXPECT_EQ(profile.m_strPhoneBook, "book.qpb");
    ASSERT_TRUE(profile.m_pDialEntry);

    c.picked = false; // typed in: no redial
    // The choice is applied to the same profile again, so the redial mark set by the first call
    // has to be cleared, not merely left unset.
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_bRedial, 0);
}

} // namespace
} // namespace cycletest

namespace cycletest {
namespace {

// The connect dialog's choice connects as the list reported its server: a listed server that
// takes no sessions is refused before anything is sent; one that does is known with its
// version; a typed one is searched for.
TEST_F(CycleTest, TheConnectDialogsChoiceConnectsAsItsServerReported)
{
    struct Case {
        const char *what;
        bool search, available;
        uint16_t version;
        bool connects, refused;
    };
    // The typed row carries version 0 because nothing is known of its server before the search.
    // The listed rows bring 350 with them.
    const Case cases[] = {
        {"listed, taking no sessions", false, false, 350, false, true},
        {"listed, taking sessions", false, true, 350, true, false},
        {"typed", true, true, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startHost();
        connection::ConnectChoice choice;
        choice.server = "CYCLEHOST";
        choice.address = "127.0.0.1";
        choice.port = host->port();
        choice.search = c.search;
        choice.available = c.available;
        choice.version = c.version;
        // Questions pile up in the shell, so the refusal of the first row would otherwise still be
        // found in the later ones.
        shell.asked.clear();
        EXPECT_EQ(cycle->ConnectWithChoice(choice), c.connects);
        EXPECT_EQ(shell.wasAsked(connection::msg::kServerUnavailable), c.refused);
        if (c.refused) {
            EXPECT_TRUE(host->commands().empty()) << "nothing is sent to a server that takes no sessions";
        } else if (!c.search) {
            EXPECT_EQ(host->count(100), 0u) << "a listed server is not asked WHO again";
        }
        // Sockets, process number and host are all cleared, so each row starts without a session
        // and against a new host.
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
    }
}

} // namespace
} // namespace cycletest
