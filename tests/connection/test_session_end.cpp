// The user's disconnect: the check that decides whether the session may end now (host program,
// logon state, QCOM session, "Safe Disconnection"), the automatic-exit wait after EXIT, and the
// disconnect path against the cycle test host.
#include "connection_test_support.h"

#include "connection/CycleMessages.h"
#include "connection/DisconnectCheck.h"
#include "session/profile/ProfileShell.h"

#include "platform/inifile.h"
#include "platform/paths.h"

#include <fstream>

namespace cycletest {
namespace {

namespace cyc = connection;
namespace msg = connection::msg;
using session::IDNO;
using session::IDYES;

// Unscoped with a fixed int16_t base, so the message number can be passed to host->count() without
// a cast.
enum : int16_t { STOP = 102 };

// Time stands still unless a test changes now or the code under test idles. An idle adds its slice
// to now and returns at once, so a waiting loop runs through its full period without real
// sleeping.
class ManualClock final : public session::Clock {
public:
    uint64_t nowMs() override { return now; }
    void idle(std::chrono::milliseconds slice, int) override { now += uint64_t(slice.count()); }
    // Starts above zero because the tests read an m_dwExitTick of 0 as no exit awaited; a recorded
    // 50'000 cannot be confused with that.
    uint64_t now = 50'000;
};

// The disconnect check reads the profile shell's "Safe Disconnection"; each case starts clean.
class DisconnectTest : public CycleTest {
protected:
    // The flag lives in the profile shell, not in the fixture, so a case that sets it would
    // otherwise change the outcome of the cases after it.
    void TearDown() override
    {
        session::profile::shell().app.safeDisconnection = false;
        CycleTest::TearDown();
    }
};

// One row of the decision table. Designated initializers must follow the declaration order, so a
// new field's position decides where rows may name it. A row that leaves out allowed or question
// gets false or 0, which reads as a silent refusal.
struct CheckCase {
    const char *name;
    std::string program;
    bool safe = false, exitWithoutDisconnect = false, hostHoldsFocus = false, qcom = false, view = true;
    uint32_t activity = 0;
    int answer620 = 0; // 0: not answered
    bool allowed;
    int question;   // the message asked, 0 for none
    bool exitTyped = false;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages instead of the struct's raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class ConfirmDisconnectCases : public DisconnectTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConfirmDisconnectCases, DecidesAndTellsWhy)
{
    const CheckCase &c = GetParam();
    profile.m_strHostProgram = c.program;
    session::profile::shell().app.safeDisconnection = c.safe;
    shell.generalFlags = c.exitWithoutDisconnect ? cyc::gen::kExitWoutDisconnect : 0;
    shell.wndState = c.hostHoldsFocus ? cyc::wndstate::kHostHoldsFocus : 0;
    shell.qcom = c.qcom;
    shell.view = c.view;
    shell.activityBits = c.activity;
    // With 0 no reply is scripted at all, which is how QcomUnansweredIsNo differs from the row
    // that answers IDNO; both must end in a refusal.
    if (c.answer620)
        shell.answers[msg::kEndQcomSession] = {c.answer620};

    EXPECT_EQ(cyc::ConfirmDisconnect(profile), c.allowed);
    if (c.question) {
        // Has to be an ASSERT: the next line indexes the first question and must not run when none
        // was asked.
        ASSERT_EQ(shell.asked.size(), 1u);
        EXPECT_EQ(shell.asked[0].message, c.question);
    } else {
        // The streamed text is evaluated only if the check fails, that is when asked has an entry,
        // so the index is valid.
        EXPECT_TRUE(shell.asked.empty()) << shell.asked[0].text;
    }
    EXPECT_EQ(shell.exitsTyped, c.exitTyped ? 1 : 0);
    // Only a disconnect that goes ahead hands the windows back (the disconnecting activity
    // lets it through untouched).
    const int handedBack = c.allowed && !(c.activity & cyc::activity::kDisconnecting) ? 1 : 0;
    // QcomCsiWithoutView is allowed with no activity bit set and expects 1; DisconnectingActivity
    // is allowed too but expects 0.
    EXPECT_EQ(shell.otherInstancesEnabled, handedBack);
    EXPECT_EQ(shell.wndStateResets, handedBack);
}

// Neighbouring rows differ in few inputs to show which one decides. EDIT under safe disconnection
// is refused, yet passes once exitWithoutDisconnect is added; the focus bit stops EDIT but not
// LOGON; the disconnecting activity overrides both obstacles at once. QcomCsiTypesExit is the one
// refusal without a question, because EXIT is typed instead.
const CheckCase kCheckCases[] = {
    {.name = "NoProgram", .program = "", .safe = true, .allowed = true, .question = 0},
    {.name = "Logoff", .program = "LOGOFF", .safe = true, .allowed = true, .question = 0},
    {.name = "NetlogonAnyCase", .program = "netLogon", .safe = true, .allowed = true, .question = 0},
    {.name = "LogonWithFocusBit", .program = "LOGON", .hostHoldsFocus = true, .allowed = true, .question = 0},
    {.name = "RunningUnderSafeDisconnection", .program = "EDIT", .safe = true, .allowed = false,
     .question = msg::kHostProgramRunning},
    {.name = "SafeButExitWithoutDisconnect", .program = "EDIT", .safe = true, .exitWithoutDisconnect = true,
     .allowed = true, .question = 0},
    {.name = "RunningWithoutSafeDisconnection", .program = "EDIT", .allowed = true, .question = 0},
    {.name = "ProgramHoldsFocus", .program = "EDIT", .hostHoldsFocus = true, .allowed = false,
     .question = msg::kHostProgramHoldsFocus},
    {.name = "DisconnectingActivity", .program = "EDIT", .safe = true, .hostHoldsFocus = true,
     .activity = cyc::activity::kDisconnecting, .allowed = true, .question = 0},
    {.name = "QcomCsiTypesExit", .program = "csi", .qcom = true, .allowed = false, .question = 0, .exitTyped = true},
    {.name = "QcomCsiWithoutView", .program = "CSI", .qcom = true, .view = false, .answer620 = IDYES,
     .allowed = true, .question = msg::kEndQcomSession},
    {.name = "QcomOtherProgramNo", .program = "EDIT", .qcom = true, .answer620 = IDNO, .allowed = false,
     .question = msg::kEndQcomSession},
    {.name = "QcomUnansweredIsNo", .program = "EDIT", .qcom = true, .allowed = false,
     .question = msg::kEndQcomSession},
};

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ConfirmDisconnectCases, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase> &p) { return p.param.name; });

TEST_F(DisconnectTest, ExitTypedWhileClosingWaitsSixteenSeconds)
{
    ManualClock clock;
    shell.testClock = &clock;
    shell.qcom = true;
    profile.m_strHostProgram = "CSI";
    EXPECT_FALSE(cyc::ExitOnTimeout(profile)) << "nothing awaited yet";

    shell.activityBits = cyc::activity::kClosing;
    EXPECT_FALSE(cyc::ConfirmDisconnect(profile));
    // The wait is measured from the clock's value at the moment EXIT was typed.
    EXPECT_EQ(profile.m_dwExitTick, 50'000u);
    clock.now += 16'000;
    // The limit is inclusive: 50'000 + 16'000 = 66'000 still counts as within the wait.
    EXPECT_TRUE(cyc::ExitOnTimeout(profile));
    clock.now += 1;
    // At 66'001 the wait is over, and this call also clears the recorded tick, as the next line
    // checks.
    EXPECT_FALSE(cyc::ExitOnTimeout(profile));
    EXPECT_EQ(profile.m_dwExitTick, 0u);
    // Back at 66'000 the time alone would pass again; the answer stays false because the tick is
    // already 0.
    clock.now -= 1;
    EXPECT_FALSE(cyc::ExitOnTimeout(profile)) << "stays over once past";

    // Outside a close the EXIT is typed but no exit is awaited.
    shell.activityBits = 0;
    EXPECT_FALSE(cyc::ConfirmDisconnect(profile));
    EXPECT_EQ(profile.m_dwExitTick, 0u);
    // One EXIT from the call during the close and one from the call outside it.
    EXPECT_EQ(shell.exitsTyped, 2);
}

TEST_F(DisconnectTest, RefusedDisconnectSendsNoStopAndKeepsTheSession)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // Remembered so that the refusal can be shown to leave the same connection in place, not
    // merely some open one.
    const int emulation = shell.emulationSocket();
    session::profile::shell().app.safeDisconnection = true;
    profile.m_strHostProgram = "EDIT";

    EXPECT_FALSE(cycle->FinishConnection());
    EXPECT_TRUE(shell.wasAsked(msg::kHostProgramRunning));
    EXPECT_EQ(host->count(STOP), 0u);
    EXPECT_EQ(shell.emulationSocket(), emulation);
    EXPECT_EQ(profile.m_process, 200);
    EXPECT_FALSE(shell.IsActivity(cyc::activity::kDisconnectLock)) << "the disconnecting lock is given back";
    EXPECT_TRUE(shell.closeWaits.empty());

    // Once the host is back at its logon the same disconnect goes ahead.
    profile.m_strHostProgram = "LOGOFF";
    profile.m_nTimeOut = 0x105; // the close wait counts the low byte
    ASSERT_TRUE(cycle->FinishConnection());
    EXPECT_EQ(host->count(STOP), 1u);
    ASSERT_EQ(shell.closeWaits.size(), 1u);
    // 0x105 & 0xFF is 5, hence the second value.
    EXPECT_EQ(shell.closeWaits[0], (std::pair<uint32_t, uint8_t>{1000, 5}));
    // The host side must have closed before FinishSession runs; only after that are the process
    // number and state expected to be reset.
    ASSERT_TRUE(waitForHostClose());
    cycle->FinishSession(0);
    EXPECT_EQ(profile.m_process, 0);
    // The list covers the whole test, so it also shows that the refused attempt reported no state
    // change.
    EXPECT_EQ(shell.states, (std::vector<bool>{true, false}));
}

TEST_F(DisconnectTest, ExitWithoutDisconnectLeavesTheHostSession)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    shell.generalFlags = cyc::gen::kExitWoutDisconnect | cyc::gen::kQuickClose;
    ASSERT_TRUE(cycle->FinishConnection());
    EXPECT_TRUE(shell.stopping);
    EXPECT_EQ(host->count(STOP), 0u);
    ASSERT_EQ(shell.closeWaits.size(), 1u);
    // The wait is 100 with these flags, against 1000 in the ordinary disconnect of the previous
    // test.
    EXPECT_EQ(shell.closeWaits[0].first, 100u);
    EXPECT_EQ(host->sessions().size(), 1u);
}

TEST_F(DisconnectTest, TestPromptsShowWhatStopReturned)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // Set only after connecting, so the option is on for the disconnect alone.
    shell.optionWord = session::kOptTestPrompts;
    ASSERT_TRUE(cycle->FinishConnection());
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(shell.asked.empty());
    EXPECT_EQ(shell.asked.back().text, "Stop Returned: bRc=TRUE");
}

// The keyboard whose lock keys the profile keeps: Caps Lock and Scroll Lock on.
class LockKeysShell : public session::profile::ProfileShell {
public:
    // Num Lock is left out on purpose of the check: the test can then tell a key written as OFF
    // from one not written.
    uint8_t lockKeyFlags() const override { return session::profile::kCapsLight | session::profile::kScrollLight; }
};

TEST_F(DisconnectTest, AnEmulationProfileKeepsTheLockKeysOfTheSessionsEnd)
{
    LockKeysShell keyboard;
    session::profile::setProfileShell(&keyboard);
    const std::filesystem::path dir = platform::paths::configDir();
    std::filesystem::create_directories(dir);
    for (const char *mode : {"EMULATION", "CURRENT"}) {
        SCOPED_TRACE(mode);
        const std::filesystem::path file = dir / (std::string(mode) + ".QPF");
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the session uses it.
        std::ofstream(file) << "[Preferences]\nKEYSTATE=" << mode << "\n";
        profile.m_strProfileFile = file.string();
        startHost();
        ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
        ASSERT_TRUE(cycle->FinishConnection());
        ASSERT_TRUE(waitForHostClose());
        cycle->FinishSession(0);
        // Loaded from disk only after FinishSession, so it shows what the ended session left in
        // the file. The "-" fallback stands for a missing key: EMULATION must give ON, OFF, ON,
        // while CURRENT must leave all three absent.
        platform::IniFile ini = platform::IniFile::load(file);
        const bool kept = std::string(mode) == "EMULATION";
        EXPECT_EQ(ini.value("Preferences", "CAPS").value_or("-"), kept ? "ON" : "-");
        EXPECT_EQ(ini.value("Preferences", "NUM").value_or("-"), kept ? "OFF" : "-");
        EXPECT_EQ(ini.value("Preferences", "SCROLL").value_or("-"), kept ? "ON" : "-");
        // Drops this round's host so that the next mode starts with a new one.
        host.reset();
    }
    // Detaches keyboard, a local of this test, before it goes out of scope.
    session::profile::setProfileShell(nullptr);
}

} // namespace
} // namespace cycletest
