// The orvexws program as processes: instances started side by side, one of them killed with
// SIGKILL and its profile started again, and instances asked to end by SIGTERM. What the
// instances leave in the shared instance block, the instance table and the running list is
// read here directly, in the private folders this test shares with the processes it starts.
#include "shell/CInstanceBlock.h"

#include "support/CMapInstance.h"
#include "support/FirstInstance.h"
#include "support/RegStore.h"

#include "FileHolder.h"
#include "ShellTestFolder.h"
#include "tests/common/listeningsocket.h"

#include "support/CWork4WTS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Program {
public:
    explicit Program(const std::string &profile, const std::vector<std::string> &switches = {})
    {
        std::vector<std::string> args{ORVEXWS_PROGRAM, "/TIMEOUT=1", profile};
        args.insert(args.end(), switches.begin(), switches.end());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, ORVEXWS_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~Program() { signal(SIGKILL); }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    pid_t pid() const { return m_pid; }
    bool running()
    {
        if (m_pid <= 0)
            return false;
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    void signal(int sig)
    {
        if (m_pid > 0)
            ::kill(m_pid, sig);
    }
    // The exit status once the process ended within the time, else -1.
    int waitForExit(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return m_pid > 0 ? -1 : m_status;
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
};

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class ProgramInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = shelltest::freshFolder(std::string("prog_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char *name : {"A.QPF", "B.QPF"})
            shelltest::writeFile(dir / name, "[Display]\r\n");
        ASSERT_EQ(block.lastError(), "");
    }

    std::string profile(const char *name) const { return (dir / name).string(); }

    // The entry of the profile's instance once its window is up (its channel listens).
    const app::CInstance *windowOf(const std::string &file, Program &p)
    {
        const app::CInstance *entry = nullptr;
        const bool up = waitUntil([&] {
            if (!p.running())
                return true;
            const uint32_t window = block.FindInstanceByProfile(file);
            entry = window ? block.FindInstanceByWnd(window) : nullptr;
            return entry && block.IsInstanceAlive(window) && orvextest::listens(socketOf(window));
        });
        return up && p.running() ? entry : nullptr;
    }

    static fs::path socketOf(uint32_t window)
    {
        return fs::path(std::getenv("XDG_RUNTIME_DIR")) / "orvexws" / ("instance-" + std::to_string(window) + ".sock");
    }

    static uint32_t runningCount()
    {
        std::string key;
        FormSection(key, "Running", "ORVEXWS");
        uint8_t b[4] = {};
        uint32_t length = 4;
        return GetRegistryEntry(key, "Count", b, length, HKEY_USERS) ? b[0] : 0;
    }

    // A temporary session file, as a session that ended abnormally leaves it.
    static fs::path orphan(const char *name)
    {
        std::string folder;
        EXPECT_NE(CWork4WTS::GetTempPathA(4096, folder), 0u);
        const fs::path file = fs::path(folder) / name;
        shelltest::writeFile(file, "left by a session that ended abnormally");
        return file;
    }

    // The processes that hold slots of the instance table, but these.
    std::vector<pid_t> othersInTable(std::initializer_list<pid_t> known)
    {
        std::string trace;
        table.CountInstances(&trace);
        std::vector<pid_t> others;
        for (size_t at = trace.find("]="); at != std::string::npos; at = trace.find("]=", at + 2)) {
            const pid_t pid = pid_t(std::stoul(trace.substr(at + 2)));
            if (std::find(known.begin(), known.end(), pid) == known.end())
                others.push_back(pid);
        }
        return others;
    }

    fs::path dir;
    app::CInstanceBlock block; // holds the block while the instances come and go
    CMapInstance table{"InstancesShrMem", 2048};
};

TEST_F(ProgramInstances, AKilledInstancesProfileOpensAgainInAWindowOfItsOwn)
{
    Program a(profile("A.QPF"));
    const app::CInstance *entryA = windowOf(profile("A.QPF"), a);
    ASSERT_TRUE(entryA);
    const uint32_t windowA = entryA->m_hWnd;
    Program b(profile("B.QPF"));
    const app::CInstance *entryB = windowOf(profile("B.QPF"), b);
    ASSERT_TRUE(entryB);
    const uint32_t windowB = entryB->m_hWnd;
    ASSERT_NE(windowA, windowB);
    // Each instance holds a slot of the instance table, and its entry names it.
    EXPECT_TRUE(table.SearchInstance(uint32_t(a.pid())));
    EXPECT_TRUE(table.SearchInstance(uint32_t(b.pid())));
    EXPECT_NE(entryB->m_wInstance, block.FindInstanceByWnd(windowA)->m_wInstance);
    const uint16_t slotB = entryB->m_wInstance;
    EXPECT_TRUE(table.IsHigherInstance(slotB));

    const pid_t pidB = b.pid();
    b.signal(SIGKILL);
    ASSERT_NE(b.waitForExit(5s), -1);

    Program again(profile("B.QPF"));
    const app::CInstance *entry = windowOf(profile("B.QPF"), again);
    ASSERT_TRUE(entry) << "the profile of the killed instance did not open again";
    EXPECT_NE(entry->m_hWnd, windowB);
    EXPECT_EQ(entry->m_wInstance, slotB); // the dead instance's slot is taken again
    std::string slots;
    table.CountInstances(&slots);
    EXPECT_TRUE(table.SearchInstance(uint32_t(again.pid()))) << again.pid() << slots;
    EXPECT_FALSE(table.SearchInstance(uint32_t(pidB))) << slots;
    ASSERT_TRUE(block.LoadInstanceBlock());
    EXPECT_EQ(block.copy().instances.size(), 2u); // the dead entry was purged
    EXPECT_TRUE(again.running());
    EXPECT_TRUE(a.running());
}

TEST_F(ProgramInstances, SigtermAndSigintCloseTheInstanceAsItsCloseBoxDoes)
{
    Program a(profile("A.QPF")), b(profile("B.QPF"));
    ASSERT_TRUE(windowOf(profile("A.QPF"), a));
    ASSERT_TRUE(windowOf(profile("B.QPF"), b));
    ASSERT_TRUE(waitUntil([] { return runningCount() == 2; }));
    const pid_t pidA = a.pid();

    a.signal(SIGTERM);
    const int status = a.waitForExit(20s);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(block.FindInstanceByProfile(profile("A.QPF")), 0u);
    EXPECT_EQ(runningCount(), 1u);
    EXPECT_FALSE(table.SearchInstance(uint32_t(pidA)));

    b.signal(SIGINT);
    const int statusB = b.waitForExit(20s);
    ASSERT_NE(statusB, -1);
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << statusB;
    ASSERT_TRUE(block.LoadInstanceBlock());
    EXPECT_TRUE(block.copy().instances.empty());
    EXPECT_EQ(runningCount(), 0u);
}

TEST_F(ProgramInstances, AnOrphanedSessionIsResumedInAProcessOfItsOwnAndThisOneEnds)
{
    const fs::path file = orphan("qhp1A2B.TMP");
    // "Reconnect" is PROMPT: the question closes after its time-out with its default, Yes.
    Program a(profile("A.QPF"));
    const int status = a.waitForExit(20s);
    ASSERT_NE(status, -1) << "the instance went on beside the resumed session";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(block.FindInstanceByProfile(profile("A.QPF")), 0u);
    // The resumed session runs in a new process started with the file as its argument.
    std::vector<pid_t> resumed;
    EXPECT_TRUE(waitUntil([&] { return !(resumed = othersInTable({})).empty(); }));
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(shelltest::readFile("/proc/" + std::to_string(resumed[0]) + "/cmdline"),
              std::string(ORVEXWS_PROGRAM) + '\0' + file.string() + '\0');
    for (pid_t pid : resumed)
        ::kill(pid, SIGKILL);
}

TEST_F(ProgramInstances, AnOrphanWithReconnectionDisabledIsDeletedAndTheInstanceRuns)
{
    const fs::path file = orphan("qhp3C4D.TMP");
    Program a(profile("A.QPF"), {"/SET_REC_OFF"});
    ASSERT_TRUE(windowOf(profile("A.QPF"), a));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(othersInTable({a.pid()}).empty());
}

TEST_F(ProgramInstances, ALiveSessionsTemporaryProfileIsNoOrphan)
{
    const fs::path file = orphan("qhp5E6F.TMP");
    shelltest::FileHolder session(file);
    ASSERT_TRUE(session.held());
    Program a(profile("A.QPF"));
    ASSERT_TRUE(windowOf(profile("A.QPF"), a));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(othersInTable({a.pid()}).empty());
}

} // namespace
