// What a connection attempt tells the user and the host: the connection mode byte and whether
// the remote GUI is wanted, the report of features an older server lacks, the texts of start
// errors and encryption refusals, the host's serial number kept for the support tools, and the
// start of a session over a serial line.
#include "SerialHostCarrier.h"
#include "TestShell.h"
#include "connection_test_support.h"

#include "session/SessionRequests.h"
#include "session/crypt/link_algorithm.h"
#include "connection/CycleMessages.h"
#include "connection/HostIdentity.h"

#include "session/profile/CMruList.h"
#include "support/RegStore.h"

#include <algorithm>
#include <optional>

namespace cycletest {
namespace {

namespace cyc = connection;
namespace msg = connection::msg;

// The mode is built from parts. 5 is the base with "DWM Support" on, 8 is added without it (13)
// and 16 for option 1 (21). Option 2 adds 0x20 only with a negative port value, and option 4 adds
// 0x40. With the remote GUI off, the settings do not count.
TEST(ConnectionMode, FromTheRemoteGuiSettings)
{
    struct Case {
        bool dwmOn;
        cyc::DwmSettings settings;
        uint8_t mode;
    };
    // The last row sets all three options: 7 is 1 + 2 + 4, so 21 joins 0x20 for the port value -5
    // and 0x40 for option 4, which makes 117.
    const Case cases[] = {
        {false, {true, 7, -1}, 2},       // no remote GUI: always 2
        {true, {true, 0, 0}, 5},
        {true, {false, 0, 0}, 13},       // wanted without "DWM Support"
        {true, {true, 1, 0}, 21},        // the new display
        {true, {true, 2, -1}, 5 | 0x20}, // the host picks the port
        {true, {true, 2, 3}, 5},         // a port of its own: no 0x20
        {true, {false, 4, 0}, 13 | 0x40},
        {true, {true, 7, -5}, 21 | 0x20 | 0x40},
    };
    // The row's inputs are streamed into the message because the rows carry no names; without them
    // a failure would show two numbers and not which row they came from.
    for (const Case &c : cases)
        EXPECT_EQ(cyc::ComputeServerMode(c.dwmOn, c.settings), c.mode)
            << c.dwmOn << " " << c.settings.support << " " << c.settings.options << " " << c.settings.portValue;
}

// "DWM Support" alone is enough. Without it, option 2 and a negative port value are needed
// together: 2 with port value 0 fails on the port, and 5 with -1 fails because 5 is 4 + 1 and
// lacks the 2.
TEST(ConnectionMode, RemoteGuiWanted)
{
    EXPECT_TRUE(cyc::DwmWanted({true, 0, 0}));
    EXPECT_TRUE(cyc::DwmWanted({false, 2, -1}));
    EXPECT_FALSE(cyc::DwmWanted({false, 2, 0}));
    EXPECT_FALSE(cyc::DwmWanted({false, 5, -1}));
}

class FeatureReport : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so a version or skip flag set in one test
    // does not reach the next.
    session::profile::CProfile profile;
};

// The second argument forces a report even when nothing is lacking, and the third says whether the
// remote GUI may be listed. Both are off at first, so the text holds only what version 3.00 lacks.
TEST_F(FeatureReport, ListsWhatAnOlderServerLacksByVersion)
{
    // Each line is a feature's description.
    const auto line = [](int id) { return "\n" + msg::format(id); };
    // Versions are held as a number times 100: 300 is shown as 3.00, and 310 would be 3.10.
    profile.m_wServerVersion = 300;
    const cyc::FeaturesReport lacking = cyc::HostFeatures::UnsupportedFeaturesReport(profile, false, false);
    const std::string &report = lacking.text;
    EXPECT_TRUE(lacking.lacksSome);
    EXPECT_NE(report.find("3.00"), std::string::npos) << report;
    EXPECT_NE(report.find("3.10"), std::string::npos);
    EXPECT_NE(report.find(line(cyc::feature::kDesEncryption)), std::string::npos);
    EXPECT_NE(report.find(line(9026)), std::string::npos);
    EXPECT_EQ(report.find(line(cyc::feature::kTcpStart)), std::string::npos) << "version 3.00 has it";
    EXPECT_EQ(report.find(line(cyc::feature::kDwm)), std::string::npos) << "the remote GUI is not allowed here";
    EXPECT_EQ(report.find(msg::format(msg::kSupportedList)), std::string::npos);

    const std::string withDwm = cyc::HostFeatures::UnsupportedFeaturesReport(profile, false, true).text;
    // With the remote GUI allowed, its line goes on after the description with a note that it
    // needs the newest server. The whole joined text is searched for, so the note must stand on
    // that same line.
    EXPECT_NE(withDwm.find(line(cyc::feature::kDwm) + " <<- " + msg::format(msg::kNeedsNewestServer)), std::string::npos)
        << withDwm;
}

TEST_F(FeatureReport, NothingToSayUnlessForced)
{
    // The newline in front ties a match to the start of a line, so a description quoted in the
    // middle of another line does not count.
    const auto line = [](int id) { return "\n" + msg::format(id); };
    // Version 3.20 lacks nothing, even with the remote GUI allowed. Unforced, the text is empty;
    // forced, it lists the supported features while lacksSome stays false, so a caller cannot take
    // a non-empty text as a sign that something is lacking.
    profile.m_wServerVersion = 320;
    EXPECT_EQ(cyc::HostFeatures::UnsupportedFeaturesReport(profile, false, true).text, "");
    const cyc::FeaturesReport forced = cyc::HostFeatures::UnsupportedFeaturesReport(profile, true, true);
    EXPECT_FALSE(forced.lacksSome);
    EXPECT_NE(forced.text.find(msg::format(msg::kSupportedList)), std::string::npos);
    EXPECT_NE(forced.text.find(line(cyc::feature::kTcpStart)), std::string::npos);
    EXPECT_NE(forced.text.find(line(cyc::feature::kDwm)), std::string::npos);

    // 2.35 is older than the 3.00 that gave a list in the test above, so the empty text here comes
    // from the skip flag and not from the version.
    profile.m_wServerVersion = 235;
    profile.m_bSkipVersionCheck = 1;
    EXPECT_EQ(cyc::HostFeatures::UnsupportedFeaturesReport(profile, false, true).text, "") << "the test tools skip it";
}

// Positive codes are added to 50000, so 7 gives 50007 and 1200 gives 51200. A code of -3 does not
// follow that sum and is reported as 51006.
TEST_F(CycleTest, StartErrorsNameTheirCodeAndServer)
{
    struct Case {
        int16_t rc;
        int error;
    };
    for (const Case c : {Case{7, 50007}, Case{-3, 51006}, Case{1200, 51200}}) {
        SCOPED_TRACE(c.error);
        startHost();
        // The refusal is set on the host object, so it has to come after startHost and before the
        // attempt.
        host->refuseNextStart(c.rc);
        // Questions of an earlier round would otherwise still be in the list when this round's
        // report is looked up.
        shell.asked.clear();
        EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
        // The report is found by its number and not by its place, so other questions may come
        // before it.
        const auto q = std::find_if(shell.asked.begin(), shell.asked.end(),
                                    [&](const cyc::Question &a) { return a.message == c.error; });
        ASSERT_NE(q, shell.asked.end());
        const std::string &text = q->text;
        EXPECT_NE(text.find(std::to_string(c.error)), std::string::npos) << text;
        EXPECT_NE(text.find("CYCLEHOST"), std::string::npos) << text;
        EXPECT_NE(text.find("127.0.0.1:" + std::to_string(host->port())), std::string::npos) << text;
        host.reset();
    }
}

// The code alone does not settle the message: 5 leads to one of two, depending on the value.
// 0x8003 is 32771, the top bit plus algorithm 3, and the text shows both the whole number and the
// name of algorithm 3. For code 6, 30201 is read as 3 * 10000 + 2 * 100 + 1 and shown as 3.2.1.
TEST_F(CycleTest, StartRefusalsAreReportedOnTheSpotWithTheValueTheyCarry)
{
    // The host fills the answer's information word as well, so a value read from the wrong
    // word shows.
    struct Case {
        int16_t rc;
        uint16_t value;
        int message;
        std::vector<std::string> shown;
    };
    // The names are taken from the library itself, so the test checks that the right algorithm is
    // named and does not depend on how its name is spelled.
    const std::string two = session::crypt::GetEncrAlgorithmName(2);
    const std::string three = session::crypt::GetEncrAlgorithmName(3);
    const Case cases[] = {
        {5, 2, msg::kEncryptionModeRefused, {"(2: " + two + ")"}},
        {5, 0x8003, msg::kEncryptionModeRefusedWithAlgorithm, {"32771 (" + three + ")"}},
        {4, 3, msg::kEncryptionRefusedByHost, {"(3: " + three + ")"}},
        {6, 30201, msg::kWorkStationTooOld, {"needs version 3.2.1 ", "(this is 3.20.1)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        startHost();
        host->refuseNextStart(c.rc, c.value);
        shell.asked.clear();
        EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
        // Exactly one question is required, since the checks below read entry 0 and a second entry
        // would mean the refusal was reported twice.
        ASSERT_EQ(shell.asked.size(), 1u) << "reported here, so no start error follows";
        EXPECT_EQ(shell.asked[0].message, c.message);
        for (const std::string &part : c.shown)
            EXPECT_NE(shell.asked[0].text.find(part), std::string::npos) << shell.asked[0].text;
        // The refusal has had its own message, so no error number is left for a caller to report
        // again.
        EXPECT_EQ(cycle->lastError(), 0);
        host.reset();
    }
}

TEST_F(CycleTest, TheHostsSerialIsKeptForTheSupportTools)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    std::string serial;
    EXPECT_EQ(LoadZAVProductEntry("serial", serial, "Q-Windows", "ORVEX"), "SN-42");
    // The recent connections name the host with its serial, for the web update's host data.
    session::profile::CMruList recent;
    // Entry 0 is the most recent connection, here the one just made. The list is built after the
    // attempt, so it holds what the attempt stored.
    CHostEntry newest;
    ASSERT_TRUE(recent.GetEntry(0, newest));
    EXPECT_EQ(newest.m_strName, "CYCLEHOST");
    EXPECT_EQ(newest.m_strAddress, "127.0.0.1");
    EXPECT_EQ(newest.m_wPort, profile.m_wIPPort);
    EXPECT_EQ(newest.m_strMfgSerial, "SN-42");
}

// A START answer as the host sends it over the line: code, port, process, system text.
std::vector<uint8_t> serialStartAnswer(int16_t rc, const std::string &system)
{
    // Bytes not set below stay zero, among them the port in bytes 2 and 3.
    std::vector<uint8_t> a(session::CPacketStart::kAnswerSize, 0);
    // The code goes low byte first, so 7 becomes 07 00. The cast to uint16_t before the shift
    // keeps a negative code's bit pattern.
    a[0] = uint8_t(rc), a[1] = uint8_t(uint16_t(rc) >> 8);
    a[4] = 9; // process
    // The text starts at byte 6 and must fit in the rest of kAnswerSize, as std::copy does not
    // check the length.
    std::copy(system.begin(), system.end(), a.begin() + 6);
    return a;
}

TEST_F(CycleTest, SerialLinks)
{
    using Reply = sessiontest::SerialHostCarrier::Reply;
    struct Case {
        const char *what;
        int useAnswer; // to the question whether the serial line may be used
        bool portOpens, startRequest;
        // Empty means that no START is expected on the line, which the count of requests below
        // checks as 0.
        std::optional<Reply> reply; // the host's reply to START
        std::vector<uint8_t> answer;
        bool connected, lineLeftOpen;
        int reported; // the attempt's report, 0 for none
    };
    // The version is read out of this text: 3.10 becomes 310 in the profile, and the row whose
    // text has no version fails with kSerialStart.
    const std::vector<uint8_t> started = serialStartAnswer(0, "ORVEX 3.10 SERIALHOST");
    const Case cases[] = {
        {"declined: nothing opened, nothing reported", session::IDNO, true, false, {}, {}, false, false, 0},
        {"the port does not open: the line said why", session::IDYES, false, false, {}, {}, false, false, 0},
        {"START answered over the line", session::IDYES, true, true, Reply::Answer, started, true, true, 0},
        {"START unanswered", session::IDYES, true, true, Reply::Silence, {}, false, false, cyc::err::kNoAnswer},
        {"START refused with code 7", session::IDYES, true, true, Reply::Answer, serialStartAnswer(7, "ORVEX 3.10"),
         false, false, cyc::err::kStartRefused + 7},
        {"a START answer without a version", session::IDYES, true, true, Reply::Answer,
         serialStartAnswer(0, "SERIALHOST"), false, false, cyc::err::kSerialStart},
        {"the session is taken as started without START", session::IDYES, true, false, {}, {}, true, true, 0},
    };
    // The shell and the line are given the same clock, so both measure the waits for an answer on
    // it.
    sessiontest::FakeClock clock;
    shell.testClock = &clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startHost();
        sessiontest::SerialHostCarrier line(clock, 200);
        line.answerData = c.answer;
        if (c.reply)
            line.replies = {*c.reply};
        shell.serialHost = &line;
        profile.m_nCom = 2;
        profile.m_nTimeOut = session::kUseTableTimeOut; // the serial table: tries of 4 seconds
        // Cleared so that the version checked after a connection was set in this round.
        profile.m_wServerVersion = 0;
        // The question is put only once in a run. Without this reset, the rows after the first yes
        // would not be asked and the check for the question would fail.
        shell.serialUseConfirmed = false;
        shell.serialPortOpens = c.portOpens;
        shell.serialPortsOpened.clear();
        shell.serialReadersStarted = 0;
        shell.asked.clear();
        shell.answers[msg::kConfirmSerialUse] = {c.useAnswer};
        EXPECT_EQ(cycle->CheckAndEstablishConnection(false, true, false, c.startRequest), c.connected);
        ASSERT_TRUE(shell.wasAsked(msg::kConfirmSerialUse));
        EXPECT_NE(shell.asked[0].text.find("COM2"), std::string::npos) << shell.asked[0].text;
        // A port counts as opened once it was tried, so the row where the port does not open still
        // lists 2. Only a no leaves the list empty.
        EXPECT_EQ(shell.serialPortsOpened, c.useAnswer == session::IDYES ? std::vector<unsigned>{2} : std::vector<unsigned>{});
        // START goes over the line: once when answered, on each of the table's 4 tries when not.
        EXPECT_EQ(line.requests.size(), !c.reply ? 0u : *c.reply == Reply::Silence ? 4u : 1u);
        if (c.reported) {
            ASSERT_TRUE(shell.wasAsked(c.reported));
            // The report names the line, not the network server the profile also holds.
            const std::string &report = shell.asked.back().text;
            EXPECT_EQ(report.find(profile.m_ip), std::string::npos) << report;
            if (c.reported != cyc::err::kSerialStart) {
                EXPECT_NE(report.find("COM2"), std::string::npos) << report;
            }
        }
        // One entry is the question about the line, and the second is the report, if the row
        // expects one.
        EXPECT_EQ(shell.asked.size(), c.reported ? 2u : 1u) << "no other report";
        EXPECT_EQ(shell.serialLineOpen, c.lineLeftOpen);
        EXPECT_TRUE(host->commands().empty()) << "a serial link sends nothing to the network server";
        if (c.connected) {
            // With START the version comes from the answer's text; without it there is no answer
            // to read and the session is taken as 3.00.
            EXPECT_EQ(profile.m_wServerVersion, c.startRequest ? 310 : 300);
            EXPECT_EQ(shell.serialReadersStarted, 1);
        }
        if (c.connected && c.startRequest) {
            EXPECT_EQ(profile.m_process, 10) << "one more than the answer's on a serial link";
        }
        // The line is local to this round, so the shell must let go of it before it is destroyed.
        // The clock is taken back after the loop for the same reason.
        shell.serialHost = nullptr;
        host.reset();
    }
    shell.testClock = nullptr;
    // Asked once in a run.
    shell.asked.clear();
    // The last row was answered yes and serialUseConfirmed is not reset here, so the question must
    // not come again. No START is requested, since no carrier is attached any more to answer one.
    EXPECT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, false));
    EXPECT_FALSE(shell.wasAsked(msg::kConfirmSerialUse));
}

} // namespace
} // namespace cycletest
