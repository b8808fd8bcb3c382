// Session > New Session Window against the cycle test host: the new process takes the
// session's profile from the shared list and connects to the same host; an instance that
// takes a queued session it cannot start says why, and its Connect dialog names the host.
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"

#include "ProgramSession.h"

#include "platform/bytes.h"
#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "session/profile/SessionList.h"
#include "shell/ProgramLaunch.h"
#include "shell/ShellStrings.h"
#include "support/LibraryBoxes.h"
#include "session/crypt/password_scrambler.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> g_boxes;

int recordedBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return msgbox::kIdOk;
}

class NewSessionWindow : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        m_oldBox = SetLibraryBoxHandler(recordedBox);
    }
    void TearDown() override
    {
        SetLibraryBoxHandler(m_oldBox);
        for (const int pid : m_started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // The frame's new processes run the real program; their ids are kept to stop them.
    void launchRealProgram()
    {
        frame->launchProgram = [this](const std::vector<std::string> &argv) {
            std::vector<std::string> real = argv;
            real.front() = (std::filesystem::path(ORVEXWS_BINARY_DIR) / "bin" / "orvexws").string();
            launched.push_back(argv);
            const int pid = LaunchArgv(real);
            if (pid > 0)
                m_started.push_back(pid);
            return pid;
        };
    }

    std::vector<std::vector<std::string>> launched;

private:
    LibraryBoxHandler m_oldBox = nullptr;
    std::vector<int> m_started;
};

TEST_F(NewSessionWindow, TheNewInstanceConnectsToTheSessionsHost)
{
    // A host that takes any account: the new window starts its own host session there.
    host = std::make_unique<sessiontest::CycleTestHost>(sessiontest::CycleTestHost::Options{});
    ASSERT_TRUE(host->started()) << host->startError();
    startProgram(writeProfile("test_app_ui", "NEWWINDOW"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_EQ(host->sessions().size(), 1u);
    launchRealProgram();

    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kNewInstance);
    ASSERT_EQ(launched.size(), 1u) << ::testing::PrintToString(g_boxes);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    EXPECT_EQ(launched[0].back(), "/W=" + app.m_settings.m_strWorkPath) << "the new window shares the work folder";
    // A sanitized program starts slowly on a loaded machine: the wait is generous and ends
    // as soon as the second host session is there.
    ASSERT_TRUE(host->waitFor([&] { return host->sessions().size() == 2; }, 90s))
        << "the new window did not connect";
    const auto sessions = host->sessions();
    EXPECT_NE(sessions[0].process, sessions[1].process);
    EXPECT_TRUE(host->waitFor([&] { return host->sessions()[1].attached; }, 30s)) << "no emulation link";
    // The list is empty again: the next instance starts without a session.
    session::profile::CProfile later;
    EXPECT_FALSE(later.TakeQueuedProfile());
}

// While another instance's start on the profile is still to come (the shared use count), no
// new window starts: it would take that start's queued session. The share a start left to this
// instance itself, which no automatic connection took, is no other instance's.
TEST_F(NewSessionWindow, AnotherInstancesStartStillToComeGreysItThisInstancesOwnShareDoesNot)
{
    startHost();
    if (HasFatalFailure())
        return;
    // A profile without its host: the start connects to nothing and keeps its use.
    const std::filesystem::path profile = profilePath("test_app_ui", "NEWWINDOW_SHARE");
    std::ofstream(profile) << "[Preferences]\r\nACCOUNT=ALICE\r\nPASSWORD="
                           << session::crypt::PasswordScrambler().ScramblePassword("secret") << "\r\n";
    startProgram(profile);
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string path = profile.string();
    ASSERT_EQ(app.m_instances.GetQpfUseCount(path), 1u) << "the start's own share";
    // The user connects by hand.
    session::profile::CProfile &p = *frame->session()->Profile();
    p.m_server = "CYCLEHOST";
    p.m_ip = "127.0.0.1";
    p.m_wIPPort = host->port();
    frame->session()->Connect();
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    frame->launchProgram = [this](const std::vector<std::string> &argv) {
        launched.push_back(argv);
        return 1;
    };
    QAction *item = nullptr;
    for (QAction *a : frame->findChildren<QAction *>())
        if (a->data().toInt() == int(cmd::kNewInstance) && !a->menu())
            item = a;
    ASSERT_NE(item, nullptr);
    const auto shownEnabled = [&] {
        for (QMenu *menu : frame->findChildren<QMenu *>())
            if (menu->actions().contains(item))
                emit menu->aboutToShow();
        return item->isEnabled();
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        bool enabled;
    };
    const Step steps[] = {
        {"only this instance's own share", [] {}, true},
        {"another instance's start to come", [&] { app.m_instances.AddQpfUse(path, 1); }, false},
        {"that start took the count", [&] { app.m_instances.SetQpfUseCount(path, 0); }, true},
        {"one more start to come, this instance's share gone", [&] { app.m_instances.AddQpfUse(path, 1); }, false},
    };
    for (const Step &step : steps) {
        step.change();
        EXPECT_EQ(shownEnabled(), step.enabled) << step.what;
        launched.clear();
        platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kNewInstance);
        EXPECT_EQ(launched.size(), step.enabled ? 1u : 0u) << step.what;
        EXPECT_TRUE(g_boxes.empty()) << step.what << ": " << g_boxes.front();
        // What a started window would take from the shared list.
        session::profile::CProfile taker;
        while (taker.TakeQueuedProfile()) {
        }
    }
}

// An instance that ends gives its own share of the use count back; other instances' stay.
TEST_F(NewSessionWindow, AnEndingInstanceGivesBackItsOwnShareOfTheProfilesUses)
{
    startHost();
    if (HasFatalFailure())
        return;
    const std::filesystem::path profile = profilePath("test_app_ui", "NEWWINDOW_RELEASE");
    std::ofstream(profile) << "[Preferences]\r\nACCOUNT=ALICE\r\n";
    startProgram(profile);
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string path = profile.string();
    ASSERT_EQ(app.m_instances.GetQpfUseCount(path), 1u) << "the start's own share";
    app.m_instances.AddQpfUse(path, 2); // two starts of other instances to come
    frame->SetSession(nullptr);
    EXPECT_EQ(app.m_instances.GetQpfUseCount(path), 2u);
}

TEST_F(NewSessionWindow, WhenEightSessionsWaitNothingMoreStartsAndTheUserIsTold)
{
    startHost();
    if (HasFatalFailure())
        return;
    startProgram(writeProfile("test_app_ui", "NEWWINDOW_FULL"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    launched.clear();
    frame->launchProgram = [this](const std::vector<std::string> &argv) {
        launched.push_back(argv);
        return 1;
    };
    // Eight sessions wait already (no instance took them).
    for (int i = 0; i < 8; ++i) {
        platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kNewInstance);
        ASSERT_TRUE(g_boxes.empty()) << g_boxes.front();
    }
    ASSERT_EQ(launched.size(), 8u);
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kNewInstance);
    EXPECT_EQ(launched.size(), 8u) << "nothing more is started";
    ASSERT_EQ(g_boxes.size(), 1u);
    const std::string full = fillText(platform::resources::text(ids::kNoNewWindow),
                                      {std::string(platform::resources::text(ids::kSessionListFull))});
    EXPECT_EQ(g_boxes[0], full);
}

TEST_F(NewSessionWindow, TheNewWindowLogsInWithTheReportedAccountOnlyAsTheSettingSays)
{
    startHost();
    if (HasFatalFailure())
        return;
    startProgram(writeProfile("test_app_ui", "NEWWINDOW_ACCOUNT"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    frame->launchProgram = [](const std::vector<std::string> &) { return 1; };
    frame->session()->Profile()->m_strHostAccount = "ALICE"; // as the host reported it
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        app.SetGenOption(gen::kSessionsAutoAccount, follows);
        platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kNewInstance);
        ASSERT_TRUE(g_boxes.empty()) << g_boxes.front();
        session::profile::CProfile taker;
        ASSERT_TRUE(taker.TakeQueuedProfile());
        EXPECT_EQ(taker.m_strAccount, follows ? "ALICE" : "");
    }
}

TEST_F(NewSessionWindow, AnInstanceThatCannotStartTheQueuedSessionSaysWhyAndKeepsItsHost)
{
    startHost(); // its one account: a session handed over without one is refused
    if (HasFatalFailure())
        return;
    // Another instance queued its session for this one.
    session::profile::SessionListBlock block;
    {
        session::profile::CSessObList list;
        auto queued = std::make_unique<session::profile::CProfile>();
        queued->SetDefaults();
        queued->m_server = "CYCLEHOST";
        queued->m_ip = "127.0.0.1";
        queued->m_wIPPort = host->port();
        list.entries.push_back({std::move(queued), 1});
        ASSERT_TRUE(list.Save(block.memory().bytes()));
    }
    app.m_settings.WriteProfileIntEx("IP Ports", "NDWM_QWS_Port", host->port());
    app.m_settings.WriteFrameInfoYesNo("Q-Windows Preferred", false); // no question at the start
    InstallTerminalSession(app);
    if (const std::string clash = stringTableClash(); !clash.empty())
        GTEST_SKIP() << clash;
    ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"}));
    frame = app.mainFrame();
    session::profile::CProfile *profile = frame->session()->Profile();
    EXPECT_EQ(profile->m_server, "CYCLEHOST");
    EXPECT_EQ(profile->m_wIPPort, host->port());
    EXPECT_EQ(platform::loadLe16(block.memory().data()), 0) << "the entry was taken";

    // The host refuses the session (it has no account): the user reads which host refused.
    ASSERT_TRUE(pumpFor([&] { return !g_boxes.empty(); }, 20s)) << "nothing was said";
    EXPECT_NE(g_boxes[0].find("CYCLEHOST [127.0.0.1:" + std::to_string(host->port()) + "]"), std::string::npos)
        << g_boxes[0];
    EXPECT_FALSE(frame->IsConnected());
    // The Connect dialog starts from the host the session was for.
    EXPECT_EQ(profile->m_server, "CYCLEHOST");
    EXPECT_EQ(profile->m_ip, "127.0.0.1");
    EXPECT_EQ(profile->m_wIPPort, host->port());
}

} // namespace
} // namespace app::ui
