// A program started for the host that stops on a dialog gets its default button pressed, on
// an X11 display: the process lists before and after its start name it, its dialog is found
// among the display's windows by the process the window names, and a window that is no
// dialog is left alone.
#include "QtTestApp.h"

#include "support/DbgTrace.h"
#include "support/ProcessList.h"

#include "tests/common/testprocess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits until the display shows a top-level window of that process.
bool windowShown(uint32_t pid)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        const auto windows = support::desktop::TopLevelWindows();
        if (std::any_of(windows.begin(), windows.end(), [&](const auto &w) { return w.pid == pid; }))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(DialogAnswer, AStartedProgramsDialogGetsItsDefaultButton)
{
    if (!support::desktop::CanSeeOtherWindows())
        GTEST_SKIP() << "no X11 display: run as support.DialogAnswer.OnXcb";
    ProcList before;
    ASSERT_TRUE(K32EnumProcesses(before, nullptr, nullptr));
    orvextest::TestProcess peer({DIALOG_PEER, "question"});
    ASSERT_EQ(peer.readLine(10s).value_or(""), "shown");
    ASSERT_TRUE(windowShown(uint32_t(peer.pid())));
    ProcList started;
    ASSERT_TRUE(K32EnumProcesses(started, &before, nullptr));

    std::string description;
    DumpAllWindows(uint32_t(peer.pid()), description);
    EXPECT_NE(description.find("--> DIALOG-->"), std::string::npos) << description;
    EXPECT_NE(description.find("(Started program)"), std::string::npos) << description;

    // The one-time question of the library's debug messages answered No: the dialog is
    // answered without a question.
    SetDbgTracesEnabled(false);
    const std::string traceFile = (std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "answer.trz").string();
    EXPECT_TRUE(AcceptCommDlgWnd(&started, &traceFile));
    EXPECT_EQ(peer.waitExit(10s), 0) << "the dialog's OK was not pressed";
}

TEST(DialogAnswer, AWindowThatIsNoDialogIsLeftAlone)
{
    if (!support::desktop::CanSeeOtherWindows())
        GTEST_SKIP() << "no X11 display: run as support.DialogAnswer.OnXcb";
    ProcList before;
    ASSERT_TRUE(K32EnumProcesses(before, nullptr, nullptr));
    orvextest::TestProcess peer({DIALOG_PEER, "window"});
    ASSERT_EQ(peer.readLine(10s).value_or(""), "shown");
    ASSERT_TRUE(windowShown(uint32_t(peer.pid())));
    ProcList started;
    ASSERT_TRUE(K32EnumProcesses(started, &before, nullptr));
    EXPECT_FALSE(AcceptCommDlgWnd(&started, nullptr));
    EXPECT_FALSE(peer.waitExit(300ms).has_value()) << "the plain window was closed";
}

} // namespace
