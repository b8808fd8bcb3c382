// A program started for the host that stops on a dialog gets its default button pressed once
// the user agrees, on an X11 display: the process lists before and after its start name it,
// its dialog is found among the display's windows by the process the X server knows for the
// window, and a window that is no dialog, or that only claims a started process, is left alone.
#include "QtTestApp.h"

#include "support/DbgTrace.h"
#include "support/LibraryBoxes.h"
#include "support/ProcessList.h"

#include "tests/common/testprocess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::vector<std::string> g_questions;

int answerYes(const std::string &text, unsigned, unsigned)
{
    g_questions.push_back(text);
    return msgbox::kIdYes;
}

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

    // The user is asked, and decides.
    const LibraryBoxHandler old = SetLibraryBoxHandler(answerYes);
    g_questions.clear();
    const std::string traceFile = (std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "answer.trz").string();
    EXPECT_TRUE(AcceptCommDlgWnd(&started, &traceFile));
    SetLibraryBoxHandler(old);
    EXPECT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(peer.waitExit(10s), 0) << "the dialog's OK was not pressed";
}

// A dialog of a program that was already running writes the process id of a program just
// started into its window: the X server knows better, and the dialog is never pressed.
TEST(DialogAnswer, AWindowThatOnlyClaimsAStartedProcessIsLeftAlone)
{
    if (!support::desktop::CanSeeOtherWindows())
        GTEST_SKIP() << "no X11 display: run as support.DialogAnswer.OnXcb";
    orvextest::TestProcess forger({DIALOG_PEER, "forged"});
    ASSERT_EQ(forger.readLine(10s).value_or(""), "shown");
    ASSERT_TRUE(windowShown(uint32_t(forger.pid())));
    ProcList before;
    ASSERT_TRUE(K32EnumProcesses(before, nullptr, nullptr));
    orvextest::TestProcess started({"/bin/sleep", "30"});
    forger.writeLine(std::to_string(started.pid()));
    ASSERT_EQ(forger.readLine(10s).value_or(""), "forged");
    ASSERT_TRUE(windowShown(uint32_t(started.pid()))) << "the forged window does not name the started process";
    ProcList after;
    ASSERT_TRUE(K32EnumProcesses(after, &before, nullptr));

    const LibraryBoxHandler old = SetLibraryBoxHandler(answerYes);
    g_questions.clear();
    EXPECT_FALSE(AcceptCommDlgWnd(&after, nullptr));
    SetLibraryBoxHandler(old);
    EXPECT_TRUE(g_questions.empty()) << g_questions.front();
    EXPECT_FALSE(forger.waitExit(300ms).has_value()) << "the forged dialog was pressed";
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
