// The feature check a subsystem makes before it uses a host server feature: its answer, the
// warning the user sees (once, and not during a live reconnection), the trace, and the report
// of all features an older server lacks in the same box.
#include "connection_test_support.h"

#include "connection/CycleMessages.h"
#include "connection/HostFeatures.h"
#include "session/SessionTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cycletest {
namespace {

namespace cyc = connection;
namespace msg = connection::msg;
using Box = cyc::UpgradeWarning::Box;

// Starts and ends with a line break, so text joined on either side falls on lines of its own. The
// expected texts below depend on both breaks.
const std::string kSeparator = "\n-------------\n";

// Puts a test shell and a collecting trace sink in place of the process-wide ones, so a test can
// compare what the user was shown with what was traced. All three settings outlive a test, so
// TearDown has to undo each of them.
class FeatureCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        cyc::setCycleShell(&shell);
        // The trace is forced on, since the cases look for its text. The setter hands back the
        // previous switch, which is kept for TearDown.
        m_oldSwitch = session::setTraceSwitch([] { return true; });
        m_oldSink = session::setTraceSink([this](std::string_view t) { traced += t; });
    }
    void TearDown() override
    {
        // The sink's lambda holds this fixture's address, so it must be replaced before `traced`
        // is destroyed.
        session::setTraceSink(std::move(m_oldSink));
        session::setTraceSwitch(std::move(m_oldSwitch));
        cyc::setCycleShell(nullptr);
    }

    TestCycleShell shell;
    session::profile::CProfile profile;
    std::string traced;

private:
    session::TraceSwitch m_oldSwitch;
    session::TraceSink m_oldSink;
};

TEST_F(FeatureCheck, AnswersWarnsAndTraces)
{
    const std::string des = msg::format(cyc::feature::kDesEncryption);
    const std::string dwm = msg::format(cyc::feature::kDwm);
    // The warning of a feature the server lacks: what asks for it under its heading, then the
    // versions.
    const std::string asker = "\n" + kSeparator + msg::format(msg::kFeatureAskedBy) + "ExtFunc #12";
    // The feature's own line comes first, then the asker's block, and the versions last: the
    // server's (300 as "3.00") before the required one (310 as "3.10").
    const std::string lacking = kSeparator + msg::format(msg::kNotSupportedList) + "\n" + des + asker + kSeparator +
                                msg::format(msg::kServerLacksFeatures, "3.00", "3.10");
    // Here the feature and its asker go into the message as one argument, and advice takes the
    // place of the version line.
    const std::string newest = kSeparator + msg::format(msg::kFeatureNeedsNewestServer, dwm + asker) + "\n" +
                               msg::format(msg::kNewestServerAdvice) + kSeparator;
    // 330 lies above the 3.20 that the trace gives as the work station's own version, so no server
    // version can satisfy this entry.
    static constexpr cyc::Feature kFuture[] = {{cyc::feature::kDesEncryption, 330, "Future"}};
    // The rows fill these fields by position, so their order matters. A row may stop early and
    // leave the rest at their defaults; one that needs a late field must spell out those before
    // it.
    struct Case {
        const char *name;
        uint16_t server;
        int id;
        bool show = true;
        int calls = 1;               // the same request again
        bool liveReconnect = false;
        bool skipVersionCheck = false;
        std::span<const cyc::Feature> table = cyc::kFeatures;
        bool supported = false;
        // Compared as a whole list: an empty one means that nothing may be shown, and one text
        // with three calls means that the second and third stay silent.
        std::vector<std::string> warnings = {}; // the texts shown, once each
        // Checked only against warnings that were shown; in a row without any it merely leads on
        // to the later fields.
        Box box = Box::DoNotShowAgain;
        std::vector<int> asked = {};        // message boxes
        // Fragments to be found somewhere in the trace, not its full text.
        std::vector<std::string> trace = {};
    };
    // The answer and the warning are separate expectations. "live reconnection" is refused without
    // a word, while "newest present" is supported at 310 and still shows its text. Skipping the
    // version check turns server 0 into a yes, but does not help the entry for 3.30.
    const Case cases[] = {
        {"supported", 310, cyc::feature::kDesEncryption, true, 1, false, false, cyc::kFeatures, true},
        {"unsupported", 300, cyc::feature::kDesEncryption, true, 1, false, false, cyc::kFeatures, false, {lacking},
         Box::DoNotShowAgain, {},
         {"\n\n******* Unsupported *********************\n", "\nRequired version 3.10\nSupported version is 3.00\n"}},
        {"warned once", 300, cyc::feature::kDesEncryption, true, 3, false, false, cyc::kFeatures, false, {lacking}},
        {"without the dialog", 300, cyc::feature::kDesEncryption, false, 1, false, false, cyc::kFeatures, false, {},
         Box::DoNotShowAgain, {}, {"******* Unsupported ***"}},
        {"live reconnection", 300, cyc::feature::kDesEncryption, true, 1, true, false, cyc::kFeatures, false},
        {"skipped", 0, cyc::feature::kDesEncryption, true, 1, false, true, cyc::kFeatures, true},
        // The remote GUI needs the table's newest version (3.10), and says so without a check box.
        {"newest lacking", 300, cyc::feature::kDwm, true, 2, false, false, cyc::kFeatures, false, {newest}, Box::None,
         {}, {"\n\n******* " + msg::format(msg::kFeatureNeedsNewestServer, dwm + asker) + " ******\n"}},
        {"newest present", 310, cyc::feature::kDwm, true, 1, false, false, cyc::kFeatures, true, {newest}, Box::None},
        {"unknown id", 320, 12345, true, 1, false, false, cyc::kFeatures, false, {}, Box::DoNotShowAgain,
         {msg::kFeatureTextMissing, msg::kFeatureNotInTable}},
        // A version above the work station's own: lacking whatever the server.
        {"beyond the work station", 320, cyc::feature::kDesEncryption, true, 1, false, true, kFuture, false, {},
         Box::DoNotShowAgain, {},
         {"Unsupported functionality under current ORVEXWS Version", "\nRequired=3.30 Current=3.20\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile for each row, because several rows ask for the same feature and each
        // expects to start with no warning seen.
        session::profile::CProfile server;
        server.m_wServerVersion = c.server;
        server.m_bLiveReconnect = c.liveReconnect;
        server.m_bSkipVersionCheck = c.skipVersionCheck;
        shell.warnings.clear();
        shell.asked.clear();
        traced.clear();
        for (int call = 0; call < c.calls; ++call) {
            std::string description;
            EXPECT_EQ(cyc::HostFeatures::IsFeatureSupported(
                          server, {c.id, c.show, &description, "ExtFunc #12", true, msg::kServerLacksFeatures}, c.table),
                      c.supported);
            // The description is expected on every call, whether the feature is supported, refused
            // or already warned about. An id without a text, such as 12345, gets the fallback that
            // names the number.
            EXPECT_EQ(description, msg::hasText(c.id) ? msg::format(c.id) : msg::format(msg::kFeatureTextMissing, "12345"));
        }
        std::vector<std::string> shown;
        for (const cyc::UpgradeWarning &w : shell.warnings) {
            shown.push_back(w.text);
            EXPECT_EQ(w.box, c.box);
        }
        EXPECT_EQ(shown, c.warnings);
        std::vector<int> asked;
        for (const cyc::Question &q : shell.asked)
            asked.push_back(q.message);
        EXPECT_EQ(asked, c.asked);
        for (const std::string &part : c.trace)
            EXPECT_NE(traced.find(part), std::string::npos) << part << "\nin\n" << traced;
        // A supported feature must leave no "Unsupported" in the trace.
        if (c.trace.empty() && c.supported) {
            EXPECT_EQ(traced.find("Unsupported"), std::string::npos) << traced;
        }
    }
}

TEST_F(FeatureCheck, ALiveReconnectionLeavesTheWarningForLater)
{
    profile.m_wServerVersion = 290;
    profile.m_bLiveReconnect = 1;
    const cyc::FeatureRequest request{cyc::feature::kAdvancedPrinting, true};
    // Only the warning is held back during a live reconnection; the answer is the same as
    // afterwards.
    EXPECT_FALSE(cyc::HostFeatures::IsFeatureSupported(profile, request));
    EXPECT_TRUE(shell.warnings.empty());
    profile.m_bLiveReconnect = 0;
    EXPECT_FALSE(cyc::HostFeatures::IsFeatureSupported(profile, request));
    EXPECT_EQ(shell.warnings.size(), 1u) << "not marked as seen while it could not be shown";
}

TEST_F(FeatureCheck, TheExtraTextGoesUnderTheFeatureWithoutItsHeadingWhenNotAsked)
{
    profile.m_wServerVersion = 300;
    // The request stops after the extra text, so the heading flag and the version format keep
    // their defaults. The null pointer is a caller that does not want the description back.
    EXPECT_FALSE(cyc::HostFeatures::IsFeatureSupported(profile, {cyc::feature::kDesEncryption, true, nullptr, "print"}));
    ASSERT_EQ(shell.warnings.size(), 1u);
    EXPECT_EQ(shell.warnings[0].text, kSeparator + msg::format(msg::kNotSupportedList) + "\n" +
                                          msg::format(cyc::feature::kDesEncryption) + "\nprint")
        << "no version line without its format";
}

// The report after connecting to an older server is shown in the same box, whatever the
// setting, with a box that keeps or clears it; while the user keeps the warnings off, it is
// not shown.
class OlderServer : public CycleTest {
protected:
    // A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed but
    // runs on.
    void connect(bool warningsOn)
    {
        sessiontest::CycleTestHost::Options old;
        old.version = 300;
        old.level = '1';
        startHost(old);
        // Set before connecting, because the report is made during the attempt.
        shell.generalFlags = warningsOn ? cyc::gen::kWarningToUpgradeQWindows : 0;
        ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    }
};

TEST_F(OlderServer, TheReportOfLackingFeaturesIsShownInTheUpgradeBox)
{
    connect(true);
    ASSERT_EQ(shell.warnings.size(), 1u);
    const cyc::UpgradeWarning &w = shell.warnings[0];
    EXPECT_EQ(w.box, Box::KeepWarning);
    EXPECT_EQ(w.caption, msg::format(msg::kUpgradeCaption));
    EXPECT_EQ(w.boxText, msg::format(msg::kWarnAfterOlderServer));
    // The leading line break ties the name to the start of a line; other lacking features may be
    // listed around it.
    EXPECT_NE(w.text.find("\n" + msg::format(cyc::feature::kDesEncryption)), std::string::npos) << w.text;
}

// A warning seen in one attempt is no reason to keep quiet in the next one, which may reach
// another server.
TEST_F(OlderServer, EachAttemptWarnsAfreshOfAFeatureTheServerLacks)
{
    // With the report off the list starts empty, so the counts below belong to the requests alone.
    // The setting does not silence a request's own warning.
    connect(false);
    const cyc::FeatureRequest request{cyc::feature::kDesEncryption, true};
    EXPECT_FALSE(cyc::HostFeatures::IsFeatureSupported(profile, request));
    EXPECT_FALSE(cyc::HostFeatures::IsFeatureSupported(profile, request));
    EXPECT_EQ(shell.warnings.size(), 1u) << "once within the session";
    cycle->ResetSession();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_FALSE(cyc::HostFeatures::IsFeatureSupported(profile, request));
    // The list is not cleared in between: one warning from each connection makes two.
    EXPECT_EQ(shell.warnings.size(), 2u) << "again after the next connection";
}

TEST_F(OlderServer, NoReportWhileTheWarningsAreOff)
{
    // connect() asserts that the attempt succeeded, so an empty list means a withheld report and
    // not a failed connection.
    connect(false);
    EXPECT_TRUE(shell.warnings.empty());
}

} // namespace
} // namespace cycletest
