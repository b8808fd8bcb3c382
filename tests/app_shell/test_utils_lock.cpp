// The inter-instance lock wait against a holder in another process, the small utilities, and
// the application core's start-up settings.
#include "shell/CInstanceBlock.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/LockSema.h"
#include "shell/ProgramLaunch.h"
#include "shell/ProgramUtils.h"

#include "shell/ShellStrings.h"

#include "platform/namedlock.h"
#include "platform/registry.h"
#include "support/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests the wait for a named lock against a real second process, then the small utilities and the
// start-up settings. The host class stands in for the application: it decides when a wait is
// cancelled and records the calls that LockSema makes, in order, for the cases to compare. A
// forked child takes the lock and keeps it until the case kills it, so both contention and the
// death of a holder are real.
class TestHost : public app::LockWaitHost {
public:
    bool hasMainFrameWithProfile() override { return frame; }
    // Counts first, then compares: with cancelAfter at 3, three polls answer false and the fourth
    // cancels. The count runs on across waits until a case resets it.
    bool cancelRequested() override { return ++polls > cancelAfter; }
    void showWait(const std::string &) override { ++shown; }
    void closeWait() override { ++closed; }
    uint32_t ownWindow() override { return 77; }
    void setLockDisplay(bool on) override { events += on ? "lock-on " : "lock-off "; }
    // Returns true when this call switched the messages on, which tells the wait to switch them
    // off again afterwards.
    bool enableMessageDialogs() override
    {
        events += "enable ";
        return !messagesOn;
    }
    void disableMessageDialogs() override { events += "disable "; }
    bool frame = true, messagesOn = false;
    int polls = 0, cancelAfter = 1000000, shown = 0, closed = 0;
    std::string events;
};

// A child process that holds the lock until it is killed.
pid_t holdInChild(const char *name)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    // The child must never return into the test runner. It sleeps with the lock object alive, and
    // _exit would skip the exit handlers and buffered output inherited from the parent.
    if (pid == 0) {
        platform::NamedLock lock(name);
        const char ok = lock.tryLock() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    // The read blocks until the child has tried the lock, so a caller that gets a pid knows that
    // the lock is already held.
    char ok = 0;
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return ok == 'y' ? pid : -1;
}

TEST(LockSema, CancelReturnsWithoutTheLockAndAFreedLockIsTaken)
{
    const char *name = "SHELL_TEST_CONNECT_SEMA";
    const pid_t holder = holdInChild(name);
    ASSERT_GT(holder, 0);
    platform::NamedLock lock(name);
    app::CInstanceBlock block;
    TestHost host;
    host.cancelAfter = 3;
    EXPECT_FALSE(app::LockSema(&lock, host, &block, false));
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.closed, 1);

    // The holder dies without releasing: the lock is free and this wait takes it at once.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // A limit this high keeps cancelling out of play, so success can come just from the freed
    // lock.
    host.cancelAfter = 1000000;
    host.polls = 0;
    EXPECT_TRUE(app::LockSema(&lock, host, &block, false));
    // A second lock object is refused even within the same process, which makes it a valid probe
    // of ownership.
    platform::NamedLock another(name);
    EXPECT_FALSE(another.tryLock()) << "the wait did not take the lock";
    // The block now carries the window number that the host reports as its own.
    EXPECT_EQ(block.GetLockHwnd(), 77u);
    lock.unlock();

    // The lock is free again, so this refusal comes from the missing main frame alone.
    host.frame = false;
    EXPECT_FALSE(app::LockSema(&lock, host, &block, false));
    EXPECT_FALSE(app::LockSema(nullptr, host, &block, false));
}

TEST(LockSema, TheCallersMessageDialogShowsTheWaitAndMessagesAreOnWhileItRuns)
{
    const char *name = "SHELL_TEST_LOCK_DISPLAY";
    platform::NamedLock lock(name);
    app::CInstanceBlock block;
    const struct {
        bool held, messagesOn;
        const char *events;
    } cases[] = {
        {false, false, "lock-on lock-off "},                // free at once: no wait, no messages
        {true, false, "lock-on enable disable lock-off "},  // the wait switched them on: off after
        {true, true, "lock-on enable lock-off "},           // on before the wait: they stay on
    };
    for (const auto &c : cases) {
        // 0 stands for no holder, while a failed child gives -1 and stops the case below.
        const pid_t holder = c.held ? holdInChild(name) : 0;
        ASSERT_GE(holder, 0);
        TestHost host;
        // A held lock is never released during the wait, so cancelling on the third poll is what
        // ends it.
        host.cancelAfter = 2;
        host.messagesOn = c.messagesOn;
        EXPECT_EQ(app::LockSema(&lock, host, &block, false), !c.held);
        EXPECT_EQ(host.events, c.events);
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        } else {
            // The free case took the lock; the next round's child could not get it otherwise.
            lock.unlock();
        }
    }
}

TEST(ProgramUtils, TextsAndValues)
{
    EXPECT_EQ(app::InitialCapIfUpper("HELLO WORLD"), "Hello world");
    EXPECT_EQ(app::InitialCapIfUpper("Mixed CASE"), "Mixed CASE");
    // 90061 seconds are 25 hours, 1 minute and 1 second: hours run past 24 instead of turning into
    // days.
    EXPECT_EQ(app::FormatElapsedHMS(25 * 3600 + 61), "25:01:01");
    // 100 is too early to be accepted and is replaced by a later time; the plausible value below
    // passes unchanged.
    EXPECT_GT(app::ValidateTimeStamp(100), time_t(100));
    EXPECT_EQ(app::ValidateTimeStamp(1700000000), time_t(1700000000));
    uint16_t counter = 0;
    app::StepCounter16(counter, false, false);
    EXPECT_EQ(counter, 0);
    app::StepCounter16(counter, true, false);
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(app::IsSpanishKeyboard("SP"));
}

TEST(ProgramUtils, VersionReportedToTheHost)
{
    app::COptionWords options;
    app::CVersionChoice v;
    v.Store(400, 300, true);
    EXPECT_EQ(v.GetQWSVersion(options), 320);
    options.SetOption(app::opt::kVersion, true);
    EXPECT_EQ(v.GetQWSVersion(options), 400);
    v.Store(400, 300, false);
    // The option is still on, but the false flag alone brings back 320. Reporting the stored 400
    // takes both.
    EXPECT_EQ(v.GetQWSVersion(options), 320);
    EXPECT_EQ(v.GetQWSCompatVersion(), 300);
}

TEST(ProgramUtils, DelayWaitsAndPumps)
{
    const auto start = std::chrono::steady_clock::now();
    int pumped = 0;
    app::MMDelay(0, true, [&] { ++pumped; });
    // A zero delay returns without pumping even once.
    EXPECT_EQ(pumped, 0);
    app::MMDelay(30, true, [&] { ++pumped; });
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_GT(pumped, 0);
}

TEST(ProgramUtils, FailedStartIsReported)
{
    app::RegisterShellStrings();
    std::string shown;
    // The handler captures nothing, so it reaches the local string through a static pointer, which
    // it can use without a capture.
    static std::string *g_shown = nullptr;
    g_shown = &shown;
    SetLibraryBoxHandler([](const std::string &text, unsigned, unsigned) {
        *g_shown = text;
        return msgbox::kIdOk;
    });
    EXPECT_EQ(app::LaunchProgram({"/nonexistent/prog", "a b"}), -1);
    // Removed before the string it writes to goes out of scope.
    SetLibraryBoxHandler(nullptr);
    EXPECT_NE(shown.find("'/nonexistent/prog' 'a b'"), std::string::npos) << shown;
    EXPECT_TRUE(app::GetModulePath().ends_with("/"));
    EXPECT_GT(app::LaunchArgv({"/bin/true", "a \"quoted\" argument"}), 0);
}

TEST(AppCore, StartUpOnAFreshStore)
{
    // Deleted before the core is built, so the options checked below come from defaults and the
    // one switch passed in.
    platform::Registry::shared().deleteTree(platform::RegRoot::CurrentUser, "Software\\QSC\\OrvexWS");
    app::COrvexwsAppCore core;
    EXPECT_GE(core.m_nwin, 1u);
    EXPECT_TRUE(core.StartUpSettings({"/EXTRA_INFO"}));
    EXPECT_TRUE(core.IsOptionOn(app::opt::kExtraInfo));
    EXPECT_TRUE(core.IsOptionOn(0x10000000)); // "OldQCOM" is on by default
    EXPECT_TRUE(core.IsExtOptionOn(app::ext::kDwmSupport));
    EXPECT_EQ(core.m_model.m_byReconnect, 1);
}

} // namespace
