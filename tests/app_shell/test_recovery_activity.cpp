// Session recovery (only this user's orphaned files, relaunched by argument vector or deleted)
// and the activity bits with their held-back close requests and prompts with memory.
#include "shell/CActivity.h"
#include "shell/CSettingsStore.h"
#include "shell/SessionRecovery.h"
#include "shell/ShellStrings.h"

#include "FileHolder.h"
#include "ShellTestFolder.h"

#include "platform/registry.h"
#include "support/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace {

// Neither fixture's SetUp resets this answer, so it carries over from one test to the next; a test
// whose result depends on the answer must set it before the call.
int g_answer = msgbox::kIdYes;
int g_boxes = 0;
// Takes the place of the library's box: it returns at once without a window, and the count lets a
// test tell a question that was asked from one that was skipped.
int answerBox(const std::string &, unsigned, unsigned)
{
    ++g_boxes;
    return g_answer;
}

class Recovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::RegisterShellStrings();
        SetLibraryBoxHandler(answerBox);
        g_boxes = 0;
        dir = shelltest::freshFolder(std::string("rec_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        recovery.folder = dir.string();
        // The launcher records the argument vector and starts no process. Returning true reports a
        // successful start, which is what lets a file count as resumed.
        recovery.launch = [this](const std::vector<std::string> &argv) {
            launched.push_back(argv);
            return true;
        };
        // The two orphans differ in the case of their names and both must be found; other.tmp
        // shares only the extension and must stay out of every count.
        shelltest::writeFile(dir / "qhp1.tmp", "[Host]\n");
        shelltest::writeFile(dir / "QHP2.TMP", "[Host]\n");
        shelltest::writeFile(dir / "other.tmp", "");
    }
    void TearDown() override { SetLibraryBoxHandler(nullptr); }

    std::filesystem::path dir;
    app::SessionRecovery recovery;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(Recovery, AskedAndRefusedDeletesTheFiles)
{
    // Mode 1 asks one question for all the files together: two orphans, one box.
    recovery.policy.reconnectMode = 1;
    g_answer = msgbox::kIdNo;
    std::string log;
    // The result counts sessions that are resumed, not files found, so a refusal gives 0 while the
    // log still reports 2.
    EXPECT_EQ(recovery.FindOrphanedSessions("/opt/bin/orvexws", true, &log), 0u);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "qhp1.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "QHP2.TMP"));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.tmp"));
    EXPECT_NE(log.find("Count=2 to reconnect ?"), std::string::npos) << log;
    EXPECT_NE(log.find("PromptUser2Reconnect(2)- bReconnect=FALSE"), std::string::npos) << log;
}

TEST_F(Recovery, AskedAndAcceptedStartsOneProcessPerFile)
{
    recovery.policy.reconnectMode = 1;
    g_answer = msgbox::kIdYes;
    EXPECT_EQ(recovery.FindOrphanedSessions("/opt/bin/orvexws", true, nullptr), 2u);
    ASSERT_EQ(launched.size(), 2u);
    // Gathered in a set because the order of the launches is no part of the contract. The path
    // travels as a single argument of its own, so it needs no quoting.
    std::set<std::string> files;
    for (const auto &argv : launched) {
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(argv[0], "/opt/bin/orvexws");
        files.insert(argv[1]);
    }
    EXPECT_EQ(files, (std::set<std::string>{(dir / "qhp1.tmp").string(), (dir / "QHP2.TMP").string()}));
}

TEST_F(Recovery, ModesWithoutAQuestion)
{
    // With false as the second argument the orphans are counted but neither launched nor deleted,
    // so the next call finds the same two.
    EXPECT_EQ(recovery.FindOrphanedSessions("/p", false, nullptr), 2u);
    EXPECT_TRUE(launched.empty());
    // Mode 0 relaunches at once; reconnection disabled deletes.
    EXPECT_EQ(recovery.FindOrphanedSessions("/p", true, nullptr), 2u);
    EXPECT_EQ(g_boxes, 0);
    EXPECT_EQ(launched.size(), 2u);
    recovery.policy.reconnectionDisabled = true;
    EXPECT_EQ(recovery.FindOrphanedSessions("/p", true, nullptr), 0u);
    // Still the two launches of the call before: the disabled run deleted the files without
    // starting anything.
    EXPECT_EQ(launched.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir / "qhp1.tmp"));
}

TEST_F(Recovery, FilesInUseLinksAndFoldersAreNotOffered)
{
    // Four names now match, but qhp1.tmp is held open, qhp3.tmp is a link and qhp4.tmp a folder,
    // which leaves only QHP2.TMP. The holder must live to the end of the test, as the second
    // search relies on it too.
    shelltest::FileHolder hold(dir / "qhp1.tmp");
    ASSERT_TRUE(hold.held());
    std::filesystem::create_symlink(dir / "other.tmp", dir / "qhp3.tmp");
    std::filesystem::create_directory(dir / "qhp4.tmp");
    EXPECT_EQ(recovery.FindOrphanedSessions("/p", true, nullptr), 1u);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0][1], (dir / "QHP2.TMP").string());
    // With reconnection disabled the orphan goes and the live session keeps its file.
    recovery.policy.reconnectionDisabled = true;
    EXPECT_EQ(recovery.FindOrphanedSessions("/p", true, nullptr), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir / "qhp1.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "QHP2.TMP"));
}

TEST_F(Recovery, FilesOfAnotherUserAreNotOffered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user (nobody)";
    // Only one file changes owner. Root could delete it whoever owns it, so its survival comes
    // from the ownership check and not from a refused deletion; that QHP2.TMP goes shows the
    // search did run.
    ASSERT_EQ(::chown((dir / "qhp1.tmp").c_str(), 65534, 65534), 0);
    recovery.policy.reconnectionDisabled = true;
    EXPECT_EQ(recovery.FindOrphanedSessions("/p", true, nullptr), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir / "qhp1.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "QHP2.TMP"));
}

class Activity : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLibraryBoxHandler(answerBox);
        g_boxes = 0;
        act.hasMainWindow = [] { return true; };
        // Posted messages are collected here instead of reaching a window, so a test can check
        // both that a message was sent and that none was.
        act.postToMainWindow = [this](uint32_t m) { posted.push_back(m); };
    }
    void TearDown() override { SetLibraryBoxHandler(nullptr); }
    std::vector<uint32_t> posted;
    app::CActivity act;
};

TEST_F(Activity, ExitAskedDuringABusyPhaseFollowsItsEnd)
{
    // A busy phase during which nobody asked to exit must end without posting anything.
    act.SetActivity(app::activity::kBusy, true);
    act.SetActivity(app::activity::kBusy, false);
    EXPECT_TRUE(posted.empty());
    act.SetActivity(app::activity::kBusy, true);
    // Passing true makes the query a request to exit as well: it still answers that the phase is
    // on, and the request is kept until the bit is cleared.
    EXPECT_TRUE(act.IsActivity(app::activity::kBusy, true));
    act.SetActivity(app::activity::kBusy, false);
    EXPECT_EQ(posted, std::vector<uint32_t>{app::wm::WM_SAFEEXIT});
}

TEST_F(Activity, HostProgramHoldsCloseBackAndCancelSetsTheFlag)
{
    // Starts at 5 so that the reset to 0 by SetActivity can be seen. The activity keeps this
    // address, so the variable must outlive the bit.
    int cancel = 5;
    act.SetActivity(app::activity::kHostProgram, true, "Stop the program?", &cancel);
    EXPECT_EQ(cancel, 0);
    // Cancel stops the host program by setting the flag, yet the close message itself is held
    // back.
    g_answer = msgbox::kIdCancel;
    EXPECT_FALSE(act.FilterWhileBusy(app::wm::WM_CLOSE, true));
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(act.FilterWhileBusy(0x200, true)); // other messages pass
    // Clearing the bit also drops the text and the pointer, so no later prompt can write to a flag
    // that is gone.
    act.SetActivity(app::activity::kHostProgram, false);
    EXPECT_TRUE(act.m_strActivityText.empty());
    EXPECT_EQ(act.m_pCancelFlag1, nullptr);
}

TEST_F(Activity, DemoReplayLetsCloseThroughAfterTheQuestion)
{
    act.SetActivity(app::activity::kDemoReplay, true, "Stop the replay?");
    // The same answer as for a host program, but here the close passes and the bit is cleared by
    // the filter itself.
    g_answer = msgbox::kIdCancel;
    EXPECT_TRUE(act.FilterWhileBusy(app::wm::WM_CLOSE, true));
    EXPECT_FALSE(act.IsActivity(app::activity::kDemoReplay));
}

app::CActivity *g_reentered = nullptr;
// Starts as true, so the false checked below can only come from the nested call.
bool g_innerAnswer = true;

TEST_F(Activity, NoQuestionWhileOneIsOpen)
{
    act.SetActivity(app::activity::kHostProgram, true, "Stop?");
    g_reentered = &act;
    SetLibraryBoxHandler([](const std::string &, unsigned, unsigned) {
        ++g_boxes;
        // A message pumped while the box is open asks again: no second box.
        g_innerAnswer = g_reentered->AskToStopActivity();
        return msgbox::kIdOk;
    });
    EXPECT_FALSE(act.AskToStopActivity());
    EXPECT_FALSE(g_innerAnswer);
    EXPECT_EQ(g_boxes, 1);
    act.SetActivity(app::activity::kHostProgram, false);
    // Having a text does not make an activity stoppable, so the box count stays at 1.
    act.SetActivity(app::activity::kSession, true, "text");
    EXPECT_FALSE(act.AskToStopActivity()); // no stoppable bit
    EXPECT_EQ(g_boxes, 1);
}

TEST_F(Activity, PromptWithMemory)
{
    // The memory of a prompt lives in the registry, so an entry from an earlier run would suppress
    // the first question.
    platform::Registry::shared().deleteTree(platform::RegRoot::CurrentUser, "Software\\QSC\\OrvexWS");
    app::CSettingsStore store;
    store.LocateSettings();
    app::CActivity withStore(&store);
    int shown = 0;
    withStore.checkBox = [&](const std::string &, const std::string &, unsigned, const std::string *check,
                             bool *checked) -> std::optional<int> {
        ++shown;
        EXPECT_TRUE(check);
        *checked = true;
        return msgbox::kIdYes;
    };
    // What is remembered is that the question is not to be asked, not its answer: Yes is given
    // here, but the next call returns No.
    EXPECT_EQ(withStore.ExtMsgBoxYesNo("Go on?", "Go On Prompt", false, "", nullptr, nullptr), msgbox::kIdYes);
    // Read with a default of true, so false proves that an entry was written.
    EXPECT_FALSE(store.ReadFrameInfoYesNo("Go On Prompt", true));
    // Not asked again: the default answer, No for a second-button default.
    EXPECT_EQ(withStore.ExtMsgBoxYesNo("Go on?", "Go On Prompt", false, "", nullptr, nullptr), msgbox::kIdNo);
    EXPECT_EQ(shown, 1);

    // An empty result means that no answer came from this box; the call must still return one,
    // here Yes with the first button as default.
    withStore.checkBox = [](const std::string &, const std::string &, unsigned, const std::string *,
                            bool *) -> std::optional<int> { return std::nullopt; };
    int dontAsk = 0;
    EXPECT_EQ(withStore.ExtMsgBoxYesNo("x", "", true, "", &dontAsk, nullptr), msgbox::kIdYes);
}

TEST_F(Activity, UnsupportedWarningRemembersItsBit)
{
    // The caller's word is the memory: the first call shows the dialog and sets 0x4000000, and the
    // second finds the bit and shows nothing.
    uint32_t word = 0;
    int shown = 0;
    act.unsupportedDialog = [&](const std::string &, const std::string &, int, int) {
        ++shown;
        return true;
    };
    act.WarnUnsupported("cmd", "detail", 1, 2, 0x4000000, &word);
    act.WarnUnsupported("cmd", "detail", 1, 2, 0x4000000, &word);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(word, 0x4000000u);
}

} // namespace
