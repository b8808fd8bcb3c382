// The main frame inside a whole application object, headless: menus and allowed items, the
// session state on bars, panes and caption, and the close paths with and without a session.
#include "app/frame/AppKeyboardHost.h"
#include "FrameBars.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameResources.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"

#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "session/profile/CProfile.h"
#include "terminal/EmuClass.h"

#include "StringTables.h"
#include "TestFolder.h"
#include "shell/CSettingsModel.h"
#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "support/LibraryBoxes.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QTimer>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

// A session whose connection the test drives.
class ScriptedSession : public FrameSession {
public:
    explicit ScriptedSession(CMainFrame &frame) : m_frame(frame) {}
    // Posts the change of state instead of sending it, so the frame is not connected yet when this
    // returns. Tests must let the loop run, with settle, before they rely on the connection.
    bool Connect() override
    {
        ++connects;
        platform::postMessage(m_frame.id(), wm::WM_CHANGESTATE, 1);
        return true;
    }
    // Like Connect, only posts the change. The finishes counter rises at once, while the frame's
    // IsConnected follows when the message is handled.
    bool FinishConnection() override
    {
        ++finishes;
        platform::postMessage(m_frame.id(), wm::WM_CHANGESTATE, 0);
        return true;
    }
    std::string ProfileFile() const override
    {
        // noFile takes precedence over any name in the profile and lets the profile look like one
        // that was never saved.
        if (noFile)
            return {};
        // The default path gives the profile pane its "DEMO": the file's name without folder and
        // extension.
        return profile.m_strProfileFile.empty() ? "/tmp/profiles/DEMO.QPF" : profile.m_strProfileFile;
    }
    bool IsChanged() const override { return profile.m_bModified != 0; }
    bool HasSerialLine() const override { return serialLine; }
    // The host ended the session: its link goes at once.
    void ResetSession() override
    {
        ++resets;
        // Sent, not posted: the frame has handled the loss of the link before this returns, so a
        // question or a new attempt that follows finds it disconnected.
        platform::sendMessage(m_frame.id(), wm::WM_CHANGESTATE, 0);
    }
    bool ConnectAgain() override
    {
        ++connectsAgain;
        // The counter drops with each attempt and the link comes up once it has reached 0. With 2,
        // the attempts see 2, 1 and 0, so the third one connects. After that it goes below 0, and
        // further attempts succeed as well.
        return failingConnects-- <= 0 && Connect();
    }
    bool SaveProfileAs(const std::string &) override { return false; }
    std::string HostName() const override { return "demohost"; }
    // The host has told its login, so transfers are possible.
    std::string HostLogin() const override { return "demo"; }
    unsigned SessionNumber() const override { return 2; }
    // The caption shows this number as 12.05.
    unsigned ServerVersion() const override { return 1205; }
    session::profile::CProfile *Profile() override { return &profile; }
    // A dialog whose start fails, as one did when two string tables gave one number.
    bool DoConnectDialog() override
    {
        if (failingDialog)
            throw std::logic_error("string 62021 of the program is given by both two tables");
        return Connect();
    }

    // connectsAgain counts every attempt, connects only those that got through. The counters keep
    // rising through a test, so tests with several cases compare them with the value noted before
    // each step.
    int connects = 0, finishes = 0, resets = 0, connectsAgain = 0, failingConnects = 0;
    bool failingDialog = false, serialLine = false, noFile = false;
    session::profile::CProfile profile;

private:
    CMainFrame &m_frame;
};

// The user's answers to the boxes, in turn (Yes once they run out), and the texts asked.
std::vector<int> g_answers;
std::vector<std::string> g_asked;
// Notes the text before choosing the answer, so g_asked also lists the questions that are met with
// the default Yes.
int scriptedAnswer(const std::string &text, unsigned, unsigned)
{
    g_asked.push_back(text);
    if (g_answers.empty())
        return msgbox::kIdYes;
    const int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

// Makes a string of the resource text, so it can be compared with the texts noted in g_asked.
std::string text(unsigned id) { return std::string(platform::resources::text(id)); }

class FrameTest : public ::testing::Test {
protected:
    // Brings up the whole application, with a scripted session on request and extra command line
    // options. GTEST_SKIP leaves only this function, not the test that called it, so each test
    // looks at IsSkipped itself before it touches frame or session, which are still null then.
    void start(bool withSession, const std::vector<std::string> &options = {})
    {
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        // The factory has to be in place before InitInstance. Without it the frame runs without a
        // session.
        if (withSession)
            app.sessionFactory = [this](COrvexwsApp &, CMainFrame &owner) {
                auto s = std::make_unique<ScriptedSession>(owner);
                // The test keeps a plain pointer to steer the session with; ownership goes to the
                // caller of the factory.
                session = s.get();
                return s;
            };
        std::vector<std::string> argv{"orvexws", "/TIMEOUT=1"};
        argv.insert(argv.end(), options.begin(), options.end());
        // A failed ASSERT also returns from this function only, so frame stays null after a failed
        // start.
        ASSERT_TRUE(app.InitInstance(argv)) << "start-up failed";
        frame = app.mainFrame();
        ASSERT_NE(frame, nullptr);
    }
    // Runs the application's loop until the frame closes (or the time runs out).
    int runUntilClosed()
    {
        // If the frame does not close within five seconds, the timer ends the loop with code 99.
        // Tests compare the result with 0 and so fail instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { platform::postQuitMessage(99); });
        guard.start(5000);
        return app.Run();
    }
    // Handles messages until the condition holds, for three seconds at most, and returns false
    // when it did not come true.
    bool settle(const std::function<bool()> &done)
    {
        return platform::pumpUntil(done, 3s) == platform::WaitResult::Done;
    }
    // Finds the first action that carries the command id and opens no submenu. It returns null
    // when there is none, and most callers use the result without a check, so pass only ids that
    // are in the menus.
    QAction *menuAction(int id) const
    {
        for (QAction *a : frame->findChildren<QAction *>())
            if (a->data().toInt() == id && !a->menu())
                return a;
        return nullptr;
    }

    COrvexwsApp app;
    CMainFrame *frame = nullptr;
    ScriptedSession *session = nullptr;
};

TEST_F(FrameTest, StartsWithIdleBarsPanesAndCaption)
{
    start(false);
    if (IsSkipped())
        return;
    // No session was started, so the state pane must say so from the beginning instead of staying
    // empty until the first change.
    EXPECT_EQ(framebars::paneText(*frame, pane::kState), platform::resources::text(ids::kNotConnected));
    EXPECT_EQ(framebars::paneText(*frame, pane::kCursor), "[000,000]");
    EXPECT_EQ(framebars::toolBarButtons(*frame),
              std::vector<int>(kToolBarIdleButtons.begin(), kToolBarIdleButtons.end()));
    // A frame without a profile has no session to name in its caption.
    EXPECT_EQ(frame->windowTitle().toStdString(), " - ORVEX Work Station");
    EXPECT_FALSE(menuAction(cmd::kDisconnect)->isEnabled());
    // A frame without a session has nothing to connect.
    EXPECT_FALSE(menuAction(cmd::kConnect)->isEnabled());
    // Asking about the profile is the save choice in force at the start.
    EXPECT_TRUE(menuAction(cmd::kSaveAsk)->isChecked());
}

// The bar changes only where the rows differ: a button both rows have keeps its widget, and
// the separators do not pile up.
TEST_F(FrameTest, TheToolBarKeepsTheButtonsBothRowsShare)
{
    start(false);
    if (IsSkipped())
        return;
    QToolBar *bar = frame->toolBar();
    // The widget the bar made for the action. Comparing these pointers before and after the
    // changes tells a button that was kept from one that was made anew with the same command.
    const auto buttonOf = [&](int id) { return bar->widgetForAction(menuAction(id)); };
    QWidget *const paste = buttonOf(cmd::kPaste), *const help = buttonOf(cmd::kContextHelp);
    ASSERT_NE(paste, nullptr);
    ASSERT_NE(help, nullptr);
    // The bar's own actions: its separators and the action that shows and hides it.
    const auto barsOwn = [&] { return bar->findChildren<QAction *>(Qt::FindDirectChildrenOnly).size(); };
    // Taken before any change. An action left behind on the bar would raise this count for good,
    // even if the visible row looked right.
    const qsizetype ownBefore = barsOwn();
    // Several rounds, so something left behind at each change adds up, and the return to the idle
    // row is tested from a bar that has already changed.
    for (int round = 0; round < 3; ++round) {
        platform::sendMessage(frame->id(), wm::WM_CHANGESTATE, 1);
        EXPECT_EQ(framebars::toolBarButtons(*frame), std::vector<int>(kToolBarConnectedButtons.begin(), kToolBarConnectedButtons.end()));
        platform::sendMessage(frame->id(), wm::WM_CHANGESTATE, 0);
        EXPECT_EQ(framebars::toolBarButtons(*frame), std::vector<int>(kToolBarIdleButtons.begin(), kToolBarIdleButtons.end()));
    }
    EXPECT_EQ(buttonOf(cmd::kPaste), paste);
    EXPECT_EQ(buttonOf(cmd::kContextHelp), help);
    EXPECT_EQ(barsOwn(), ownBefore) << "a separator left the bar without being deleted";
}

// A host that ended its print jobs itself says so again after each change of the connection;
// until then a job is ended by the print-off delay.
TEST_F(FrameTest, EachChangeOfTheConnectionForgetsThatTheHostEndsItsJobs)
{
    start(false);
    if (IsSkipped())
        return;
    // Goes through connecting, disconnecting and connecting again. The option is set anew before
    // each step, so each change must clear it by itself.
    for (const int state : {1, 0, 1}) {
        SCOPED_TRACE(state);
        app.SetGenOption(gen::kHostEndsJobs, true);
        platform::sendMessage(frame->id(), wm::WM_CHANGESTATE, state);
        EXPECT_FALSE(app.IsGenOptionOn(gen::kHostEndsJobs));
    }
}

TEST_F(FrameTest, WhatsThisOnAToolButtonNamesItsCommand)
{
    start(false);
    if (IsSkipped())
        return;
    QToolBar *bar = frame->toolBar();
    // Counts the buttons actually asked; without it the loop would pass on a bar that has none.
    int buttons = 0;
    for (QAction *item : bar->actions()) {
        QWidget *button = item->isSeparator() ? nullptr : bar->widgetForAction(item);
        if (!button)
            continue;
        ++buttons;
        // A widget without a text of its own turns the question down (ignores it).
        QHelpEvent asked(QEvent::WhatsThis, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &asked);
        EXPECT_TRUE(asked.isAccepted()) << item->text().toStdString() << " shows nothing";
        // Closes the text just shown, so it is not in the way of the next button's question.
        QWhatsThis::hideText();
    }
    EXPECT_GT(buttons, 10);
    // The text is the path through the menus, with the marks for the access keys left out.
    EXPECT_EQ(bar->widgetForAction(menuAction(cmd::kConnect))->whatsThis(), "Session > Connect...");
}

TEST_F(FrameTest, MenuItemsSwitchedOffAreGreyedAndSubmenusGreyWhatIsBelow)
{
    start(false);
    if (IsSkipped())
        return;
    // A key is the path of menu texts joined by dots, with the & marks kept.
    app.m_settings.SetMenuItemState("&View.&Tool Bar", false);
    app.m_settings.SetMenuItemState("&File.On &Exit", false);
    app.m_settings.SetMenuItemState("&Edit.&Copy\tCtrl+Ins", true);
    // The stored states take effect with a reload, which applies them to the menu actions and to
    // the records that IsItemAllowed answers from.
    frame->ReloadMenu();
    EXPECT_FALSE(menuAction(cmd::kToolBar)->isEnabled());
    EXPECT_EQ(frame->IsItemAllowed(cmd::kToolBar), 0);
    // The save choices sit below the switched-off submenu, whatever their own keys say.
    EXPECT_EQ(frame->IsItemAllowed(cmd::kSave), 0);
    // With the id -1 the item is looked up by its name, and upper or lower case does not matter. A
    // submenu has no command id, so this is the way to ask about one.
    EXPECT_EQ(frame->IsItemAllowed(-1, "&file.on &exit"), 0);
    EXPECT_EQ(frame->IsItemAllowed(cmd::kStatusBar), 1);
    // An unknown id is allowed.
    EXPECT_EQ(frame->IsItemAllowed(424242), 1);
    // Allowed again, the submenu and its items come back.
    QAction *onExit = nullptr;
    // menuAction passes over actions that open a submenu, so this one is found by its text.
    for (QAction *a : frame->findChildren<QAction *>())
        if (a->menu() && a->text() == "On &Exit")
            onExit = a;
    ASSERT_NE(onExit, nullptr);
    EXPECT_FALSE(onExit->isEnabled());
    // Only the submenu is allowed again. Its items had no states of their own stored, so they must
    // return with it.
    app.m_settings.SetMenuItemState("&File.On &Exit", true);
    frame->ReloadMenu();
    EXPECT_TRUE(onExit->isEnabled());
    EXPECT_TRUE(menuAction(cmd::kSave)->isEnabled());
}

// The records of a reload read the "Menu" section once; each case holds what the store may
// hold, and the records must be those of the items' keys read one by one.
TEST_F(FrameTest, AReloadAllowsTheItemsThatTheirOwnKeysAllow)
{
    start(true);
    if (IsSkipped())
        return;
    using platform::RegValue;
    // A value goes into the registry under the "Menu" section. An entry without one is written as
    // OFF into the INI file, to show that the file has no say.
    struct Stored {
        std::string name;
        std::optional<RegValue> value; // nothing: written to the INI file of the settings' name
    };
    // What IsItemAllowed must return. The cases give either an id with an empty name or the id -1
    // with a name.
    struct Allowed {
        int id;
        std::string name;
        int allowed;
    };
    struct Case {
        const char *what;
        std::vector<Stored> stored;
        std::vector<Allowed> expected;
    };
    // The tool bar item serves most cases, so its two outcomes are named once. The expected
    // results show that only the text OFF, in any case but without added blanks, greys an item.
    const Allowed toolBarOn{cmd::kToolBar, "", 1}, toolBarOff{cmd::kToolBar, "", 0};
    const Case cases[] = {
        {"no section", {}, {toolBarOn, {cmd::kSave, "", 1}, {-1, "&file.on &exit", 1}}},
        {"OFF in lower case", {{"&View.&Tool Bar", RegValue::text("off")}}, {toolBarOff, {cmd::kStatusBar, "", 1}}},
        {"OFF with a blank", {{"&View.&Tool Bar", RegValue::text("Off ")}}, {toolBarOn}},
        {"ON", {{"&View.&Tool Bar", RegValue::text("ON")}}, {toolBarOn}},
        {"key written in other case", {{"&VIEW.&TOOL BAR", RegValue::text("OFF")}}, {toolBarOff}},
        {"OFF as an expandable text", {{"&View.&Tool Bar", RegValue::text("OFF", platform::RegType::ExpandSz)}}, {toolBarOff}},
        {"a number is no text", {{"&View.&Tool Bar", RegValue::dword(0)}}, {toolBarOn}},
        {"OFF as bytes is no text", {{"&View.&Tool Bar", RegValue::binary(std::vector<uint8_t>{'O', 'F', 'F', 0})}}, {toolBarOn}},
        {"the key is the name without its accelerator",
         {{"&Edit.&Copy", RegValue::text("OFF")}},
         {{cmd::kCopy, "", 0}}},
        {"the key with its accelerator is another key", {{"&Edit.&Copy\tCtrl+Ins", RegValue::text("OFF")}}, {{cmd::kCopy, "", 1}}},
        {"a submenu greys what is below it",
         {{"&File.On &Exit", RegValue::text("OFF")}, {"&File.On &Exit.&Save the Profile", RegValue::text("ON")}},
         {{-1, "&File.On &Exit", 0}, {cmd::kSave, "", 0}, {cmd::kProfileOpen, "", 1}}},
        {"a top-level menu greys its items", {{"&View", RegValue::text("OFF")}}, {toolBarOff, {cmd::kStatusBar, "", 0}}},
        {"the settings' file is not the store", {{"&View.&Tool Bar", std::nullopt}}, {toolBarOn}},
        {"the store, not the file",
         {{"&View.&Tool Bar", std::nullopt}, {"&Edit.&Copy", RegValue::text("OFF")}},
         {toolBarOn, {cmd::kCopy, "", 0}}},
    };
    platform::Registry &registry = platform::Registry::shared();
    // The key is asked from the settings themselves, so the test writes exactly where they read.
    const std::string section = app.m_settings.registryKey("Menu");
    const std::filesystem::path settingsFile = app.m_settings.m_strCfgIniWritePath;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before stored; otherwise an OFF left over would grey items in a
        // case that expects them allowed.
        registry.deleteTree(platform::RegRoot::CurrentUser, section);
        // The file is written for each case, even with an empty section, and so replaces the
        // entries of the one before.
        std::string ini = "[Menu]\r\n";
        for (const Stored &stored : c.stored) {
            if (stored.value)
                registry.setValue(platform::RegRoot::CurrentUser, section, stored.name, *stored.value);
            else
                ini += stored.name + "=OFF\r\n";
        }
        std::ofstream(settingsFile, std::ios::binary) << ini;
        // What the keys read one at a time give, over the same menus.
        AllowedItems oneByOne;
        // The yardstick: the same menus are collected, but IsMenuItemOn is called for each name in
        // turn, without the single reading of the section that a reload does. Both ways must agree
        // on every record.
        oneByOne.Collect(
            *frame->menuBar(), [&](std::string_view name) { return app.m_settings.IsMenuItemOn(name); },
            kWindowMenuPosition);
        frame->ReloadMenu();
        // Without records the loop below would compare nothing and pass.
        ASSERT_FALSE(oneByOne.records().empty());
        for (const CItemAllowed &record : oneByOne.records()) {
            EXPECT_EQ(frame->IsItemAllowed(record.id, record.name), oneByOne.IsItemAllowed(record.id, record.name))
                << record.name;
            // With nothing stored, each item must be allowed. This catches a mistake that both
            // ways of reading might share.
            if (c.stored.empty())
                EXPECT_EQ(record.allowed, 1) << record.name;
        }
        // The fixed expectations come on top of the comparison, since two equal results could
        // still both be wrong.
        for (const Allowed &want : c.expected)
            EXPECT_EQ(frame->IsItemAllowed(want.id, want.name), want.allowed) << want.id << " " << want.name;
    }
    std::filesystem::remove(settingsFile);
}

TEST_F(FrameTest, ConnectionChangesBarsPanesCaptionAndInstanceEntry)
{
    start(true);
    if (IsSkipped())
        return;
    // Takes the whole path of the user's command: the frame calls DoConnectDialog, which connects
    // and posts the change of state that settle waits for.
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kConnect);
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    // Host name and session number as the scripted session gives them, "demohost" and 2.
    EXPECT_EQ(framebars::paneText(*frame, pane::kState), "Connected to demohost[2]");
    EXPECT_EQ(framebars::paneText(*frame, pane::kProfile), "DEMO");
    EXPECT_EQ(framebars::toolBarButtons(*frame),
              std::vector<int>(kToolBarConnectedButtons.begin(), kToolBarConnectedButtons.end()));
    EXPECT_EQ(frame->windowTitle().toStdString(), "demohost[2] - ORVEX Work Station [Version=12.05]");
    EXPECT_TRUE(menuAction(cmd::kDisconnect)->isEnabled());
    EXPECT_FALSE(menuAction(cmd::kConnect)->isEnabled());
    // Reads the block of instances afresh, so the lookup sees the entry as it was stored after the
    // change.
    app.m_instances.LoadInstanceBlock();
    const CInstance *entry = app.m_instances.FindInstanceByWnd(app.m_nwin);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_bConnected, 1u);
    EXPECT_EQ(entry->m_strServer, "demohost");
}

TEST_F(FrameTest, CloseWithoutSessionEndsTheLoopAndFreesTheInstanceEntry)
{
    start(false);
    if (IsSkipped())
        return;
    // Posted before the loop runs, so the request is the loop's to handle, and the frame is still
    // open when Run begins.
    platform::postMessage(frame->id(), wm::WM_CLOSEREQUEST);
    // 0 is the normal end; 99 would mean that the guard had to stop the loop.
    EXPECT_EQ(runUntilClosed(), 0);
    // The closed frame follows no more commands.
    const bool toolBarShown = frame->toolBar()->isVisibleTo(frame);
    // A tool bar command to an open frame would show or hide the bar. Visibility relative to the
    // frame is compared, as the closed frame itself is hidden.
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kToolBar);
    EXPECT_EQ(frame->toolBar()->isVisibleTo(frame), toolBarShown);
    app.m_instances.LoadInstanceBlock();
    // Closing must take the entry out of the shared block, or other instances would go on listing
    // a window that is gone.
    EXPECT_EQ(app.m_instances.FindInstanceByWnd(app.m_nwin), nullptr);
}

TEST_F(FrameTest, CloseRequestWithSessionEndsItWithoutAskingThenCloses)
{
    start(true);
    if (IsSkipped())
        return;
    // Calls the session directly, so the connect dialog plays no part in this test.
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    platform::postMessage(frame->id(), wm::WM_CLOSEREQUEST);
    EXPECT_EQ(runUntilClosed(), 0);
    // Exactly one end: the frame waits for the session to finish and does not start to end it a
    // second time while closing.
    EXPECT_EQ(session->finishes, 1);
    EXPECT_FALSE(frame->IsConnected());
}

TEST_F(FrameTest, UserCloseAsksBeforeEndingTheSession)
{
    start(true);
    if (IsSkipped())
        return;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    frame->close(); // the close box: deferred to the loop, then the question (answered Yes)
    EXPECT_EQ(runUntilClosed(), 0);
    EXPECT_EQ(session->finishes, 1);
    // No answering handler is set in this test, so the question is looked for in the trace that
    // the message boxes leave.
    EXPECT_NE(GetMsgBox_Traces().find(std::string(platform::resources::text(ids::kAskEndSession))),
              std::string::npos);
}

// The boxes answer as the test says; the one before comes back at the end.
class AnsweredBoxes {
public:
    // Puts scriptedAnswer in place for the lifetime of the object and starts with fresh answers
    // and an empty list of questions. With no answers given, each box gets Yes, but the texts are
    // still noted.
    explicit AnsweredBoxes(std::vector<int> answers) : m_before(SetLibraryBoxHandler(scriptedAnswer))
    {
        g_answers = std::move(answers);
        g_asked.clear();
    }
    // Restores the handler even when an ASSERT leaves the test early.
    ~AnsweredBoxes() { SetLibraryBoxHandler(m_before); }

private:
    LibraryBoxHandler m_before;
};

// Disconnect asks first only while a program of the user's runs on the host (not at its logon,
// not on a serial line), unless the profile or the settings say to end without asking.
TEST_F(FrameTest, DisconnectAsksOnlyWhileAProgramOfTheUsersRuns)
{
    start(true);
    if (IsSkipped())
        return;
    struct Case {
        const char *what, *program;
        bool autoDisconnect, exitWithoutDisconnect, serialLine;
        bool asked;
    };
    const Case cases[] = {
        {"a program", "PAYROLL", false, false, false, true},
        {"the logon, in lower case", "logon", false, false, false, false},
        {"the network logon", "NetLogon", false, false, false, false},
        {"the command interpreter", "CSI", false, false, false, false},
        {"nothing reported", "", false, false, false, false},
        {"a serial line", "PAYROLL", false, false, true, false},
        {"the profile ends without asking", "PAYROLL", true, false, false, false},
        {"Exit_Wout_Disconnect", "PAYROLL", false, true, false, false},
    };
    // Each case sets all four conditions before it connects and waits for the disconnect at its
    // end, so none depends on the one before.
    for (const Case &c : cases) {
        session->profile.m_strHostProgram = c.program;
        session->profile.m_bAutoDisconnect = c.autoDisconnect;
        session->serialLine = c.serialLine;
        app.SetGenOption(gen::kExitWoutDisconnect, c.exitWithoutDisconnect);
        session->Connect();
        ASSERT_TRUE(settle([&] { return frame->IsConnected(); })) << c.what;
        // Noted for each case, as the counter runs on through the whole table.
        const int finishes = session->finishes;
        AnsweredBoxes boxes({msgbox::kIdYes});
        platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kDisconnect));
        // The list is compared as a whole: exactly the one question about the running program, or
        // no question at all.
        EXPECT_EQ(g_asked, c.asked ? std::vector<std::string>{text(ids::kAskEndRunningProgram)}
                                   : std::vector<std::string>{})
            << c.what;
        // Can be checked right after the command, as the session is called while the command is
        // handled. The frame's own state changes by a posted message and needs the settle below.
        EXPECT_EQ(session->finishes, finishes + 1) << c.what;
        ASSERT_TRUE(settle([&] { return !frame->IsConnected(); })) << c.what;
    }
    // No keeps the session.
    session->profile.m_strHostProgram = "PAYROLL";
    session->profile.m_bAutoDisconnect = false;
    session->serialLine = false;
    app.SetGenOption(gen::kExitWoutDisconnect, false);
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    AnsweredBoxes boxes({msgbox::kIdNo});
    const int finishes = session->finishes;
    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kDisconnect));
    // After No the session must not even have been asked to finish. Checking the connection alone
    // would miss a posted end that is still waiting in the queue.
    EXPECT_EQ(session->finishes, finishes);
    EXPECT_TRUE(frame->IsConnected());
}

TEST_F(FrameTest, UserCloseWhileAProgramRunsAsksAboutTheProgram)
{
    start(true);
    if (IsSkipped())
        return;
    session->profile.m_strHostProgram = "PAYROLL";
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    AnsweredBoxes boxes({msgbox::kIdYes});
    frame->close();
    EXPECT_EQ(runUntilClosed(), 0);
    // One question only: the one about the running program takes the place of the general one
    // about ending the session.
    EXPECT_EQ(g_asked, std::vector<std::string>{text(ids::kAskEndRunningProgram)});
    EXPECT_EQ(session->finishes, 1);
}

// New Session Window starts another instance on a network session only, while the host takes
// one more of this station's.
TEST_F(FrameTest, NewSessionWindowOnlyWhereAnotherInstanceCanRun)
{
    start(true);
    if (IsSkipped())
        return;
    int launched = 0;
    // Replaces the start of a program. The comma expression counts the call and hands back 4242 as
    // the result.
    frame->launchProgram = [&](const std::vector<std::string> &) { return ++launched, 4242; };
    struct Case {
        const char *what;
        bool serialLine;
        uint8_t maxSessions;
        bool enabled;
    };
    const Case cases[] = {
        {"a network session", false, 8, true},
        {"a serial line", true, 8, false},
        {"the host's sessions of this station all taken", false, 1, false},
    };
    for (const Case &c : cases) {
        // The first case finds the frame unconnected. Later ones end the former connection, so
        // that the new conditions are set while there is none and the next connect works out the
        // menu from them.
        if (frame->IsConnected()) {
            session->FinishConnection();
            ASSERT_TRUE(settle([&] { return !frame->IsConnected(); })) << c.what;
        }
        session->serialLine = c.serialLine;
        // With a limit of 1 the connection made here already uses up what the host allows, so no
        // further session can be offered.
        app.m_model.m_byMaxSessions = c.maxSessions;
        session->Connect();
        ASSERT_TRUE(settle([&] { return frame->IsConnected(); })) << c.what;
        EXPECT_EQ(menuAction(cmd::kNewInstance)->isEnabled(), c.enabled) << c.what;
        if (!c.enabled) {
            // Nor does the command start one (its tool button may be older than the change).
            AnsweredBoxes boxes({});
            // Sends the command past the greyed menu item, so the handler has to refuse it by
            // itself, and to do so without a message.
            platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kNewInstance));
            // launched may be compared with 0 because the case in which a new instance is allowed
            // never sends the command.
            EXPECT_EQ(launched, 0) << c.what;
            EXPECT_TRUE(g_asked.empty()) << c.what;
        }
    }
}

// The context menu: the window's own items as it stands, the menus but the window list, then
// the window list with this instance checked.
TEST_F(FrameTest, TheContextMenuHoldsTheWindowsItemsTheMenusAndTheWindowList)
{
    start(true);
    if (IsSkipped())
        return;
    struct Item {
        std::string text;
        bool enabled, checked;
        // Lets whole lists of items be compared at once, texts and states together.
        bool operator==(const Item &) const = default;
    };
    // Opens the context menu and returns what it holds. The popup blocks until it closes, so the
    // timer is set first; it fires inside the popup's own loop, copies the items and closes the
    // popup. Without a popup the list stays empty.
    const auto shown = [&] {
        std::vector<Item> items;
        QTimer::singleShot(0, [&] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!popup)
                return;
            for (QAction *a : popup->actions())
                items.push_back({a->isSeparator() ? "-" : a->text().toStdString(), a->isEnabled(), a->isChecked()});
            popup->close();
        });
        frame->TrackContextMenu(frame->mapToGlobal(QPoint(20, 20)));
        return items;
    };
    std::vector<Item> items = shown();
    // 14 is the least the menu can have: six entries for the window, its separator included, six
    // menus, another separator and one window in the list.
    ASSERT_GE(items.size(), 14u) << "the window's items, the menus and the window list";
    const std::vector<Item> own(items.begin(), items.begin() + 6);
    // Restore is greyed because the window is neither minimised nor maximised.
    EXPECT_EQ(own, (std::vector<Item>{{"&Restore", false, false},
                                      {"Mi&nimize", true, false},
                                      {"Ma&ximize", true, false},
                                      {menuAction(cmd::kFullScreen)->text().toStdString(), true, false},
                                      {"&Close\tAlt+F4", true, false},
                                      {"-", true, false}}));
    std::vector<std::string> menus;
    size_t i = 6;
    // The six window entries are passed over, and the menus run up to the next separator, whose
    // place then marks the start of the window list.
    for (; i < items.size() && items[i].text != "-"; ++i)
        menus.push_back(items[i].text);
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&Session", "&View", "&Options", "&Help"}));
    ASSERT_LT(i + 1, items.size()) << "the window list after a separator";
    // Entries of the list begin with their number as the access key, so the first one starts with
    // "&1 ".
    EXPECT_EQ(items[i + 1].text.substr(0, 3), "&1 ");
    EXPECT_TRUE(items[i + 1].checked) << "this instance";
    // While a host dialog holds every instance, the window can be neither minimised nor closed.
    app.m_activity.SetWndState(4, true);
    // The menu is opened anew, as the items copied before hold the states of that earlier moment.
    // In this order item 1 is Minimize and item 4 is Close.
    items = shown();
    ASSERT_GE(items.size(), 5u);
    EXPECT_FALSE(items[1].enabled) << items[1].text;
    EXPECT_FALSE(items[4].enabled) << items[4].text;
    app.m_activity.SetWndState(4, false);
}

// The host ends the session over its window protocol: the link goes, and the user may connect
// again, retrying as often as the connection fails.
TEST_F(FrameTest, TheHostsEndOffersToConnectAgainAndRetriesUntilConnected)
{
    start(true);
    if (IsSkipped())
        return;
    struct Case {
        const char *what;
        std::vector<int> answers;
        int failingConnects;
        int attempts;
        bool connected;
    };
    const Case cases[] = {
        {"no new connection", {msgbox::kIdNo}, 0, 0, false},
        {"connected at once", {msgbox::kIdYes}, 0, 1, true},
        {"connected at the third attempt", {msgbox::kIdYes, msgbox::kIdRetry, msgbox::kIdRetry}, 2, 3, true},
        {"given up after a failure", {msgbox::kIdYes, msgbox::kIdCancel}, 5, 1, false},
    };
    // The account in the profile differs from the login that the session reports. The question
    // must name the reported one, "demo".
    session->profile.m_strHostAccount = "JONES";
    // The third case as an example: Yes starts an attempt that fails, the first Retry another that
    // fails, and the second Retry the one that connects. That makes three attempts and three
    // questions.
    for (const Case &c : cases) {
        // A case that ended connected hands its connection on to the next; the others have to
        // connect first.
        if (!frame->IsConnected())
            session->Connect();
        ASSERT_TRUE(settle([&] { return frame->IsConnected(); })) << c.what;
        session->failingConnects = c.failingConnects;
        const int resets = session->resets, attempts = session->connectsAgain;
        AnsweredBoxes boxes(c.answers);
        // With 1 the frame offers a new connection; the last part of the test sends 0, which only
        // resets the session. The message is sent, so questions and attempts are all over when the
        // call returns.
        platform::sendMessage(frame->id(), wm::WM_DISCONNECTSESSION, 1);
        EXPECT_EQ(session->resets, resets + 1) << c.what;
        EXPECT_EQ(session->connectsAgain - attempts, c.attempts) << c.what;
        ASSERT_FALSE(g_asked.empty()) << c.what;
        EXPECT_EQ(g_asked.front(), "The host demohost ended the session of demo.\nConnect again?") << c.what;
        // The offer to connect counts as one question and each failed attempt adds one. In "given
        // up after a failure" the failure question gets Cancel: two questions, but a single
        // attempt.
        EXPECT_EQ(g_asked.size(), c.answers.size()) << c.what << ": a retry question after each failed attempt";
        // A successful attempt only posts the change of state, so the connection has to be waited
        // for.
        if (c.connected)
            EXPECT_TRUE(settle([&] { return frame->IsConnected(); })) << c.what;
        else
            EXPECT_FALSE(frame->IsConnected()) << c.what;
        // The busy mark must be gone on each way out, whether connected, declined or given up.
        EXPECT_FALSE(app.m_activity.IsActivity(activity::kBusy)) << c.what;
    }
    // Without asking, the session is only reset.
    AnsweredBoxes boxes({});
    const int attempts = session->connectsAgain;
    platform::sendMessage(frame->id(), wm::WM_DISCONNECTSESSION, 0);
    EXPECT_TRUE(g_asked.empty());
    EXPECT_EQ(session->connectsAgain, attempts);
    EXPECT_FALSE(frame->IsConnected());
}

// Closing with a changed profile saves it as the save-on-exit choice says; Cancel to the
// question keeps the program, and a later close asks again.
struct SaveCase {
    // One way to close with a changed profile. With asked, saved and closed it states whether the
    // save question comes, whether the file is written, and whether the program ends.
    const char *what;
    uint16_t choice;
    std::vector<int> answers; // to the end question, then the save question
    bool asked, saved, closed;
};

// GoogleTest prints the case by its name through this function. It is found by the type's
// namespace, so it has to stay beside the struct.
void PrintTo(const SaveCase &c, std::ostream *out) { *out << c.what; }

// Adds only the parameter interface, since FrameTest is already a test class; TestWithParam would
// bring in the Test base a second time.
class FrameSave : public FrameTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FrameSave, ClosingWithAChangedProfile)
{
    const SaveCase &c = GetParam();
    start(true);
    if (IsSkipped())
        return;
    const std::filesystem::path file = testFolder() / "SAVED.QPF";
    session->profile.m_strProfileFile = file.string();
    // A width that can be recognised in the file: the check below looks for "SCREEN=132 24" to
    // tell whether this profile was written.
    session->profile.m_nCols = 132;
    session->profile.m_bModified = 1;
    app.m_model.m_wSaveOnExit = c.choice;
    // Close requests mark the exit under way, as the program's message loop has them.
    platform::MessageQueue::instance().setFilter([this](const platform::Message &m) { return app.FilterMessage(m); });
    // The filter refers to this test and its application. The guard takes it off the shared queue
    // on each way out, also after a failed ASSERT, before the application is destroyed.
    struct FilterOff {
        ~FilterOff() { platform::MessageQueue::instance().setFilter({}); }
    } filterOff;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    AnsweredBoxes boxes(c.answers);
    frame->close();
    // Looks for the save question among all texts, because the question about ending the session
    // comes before it.
    const auto saveAsked = [] {
        return std::find(g_asked.begin(), g_asked.end(), text(ids::kAskSaveProfile)) != g_asked.end();
    };
    if (c.closed) {
        EXPECT_EQ(runUntilClosed(), 0);
    } else {
        // After Cancel the loop does not end by itself, so the test waits until the question was
        // asked and the session's activity is over.
        ASSERT_TRUE(settle([&] { return saveAsked() && !app.m_activity.IsActivity(activity::kSession); }));
        EXPECT_TRUE(frame->isVisible());
        // Cancel keeps the program but not the connection: the session was ended before the save
        // question came.
        EXPECT_FALSE(frame->IsConnected());
    }
    EXPECT_EQ(saveAsked(), c.asked);
    std::stringstream written;
    // A file that was never written adds nothing, so the text stays empty and counts as not saved.
    written << std::ifstream(file).rdbuf();
    EXPECT_EQ(written.str().find("SCREEN=132 24") != std::string::npos, c.saved) << written.str();
    if (!c.closed) {
        // The profile stays changed, and the next close asks again.
        g_answers = {msgbox::kIdNo};
        g_asked.clear();
        frame->close();
        EXPECT_EQ(runUntilClosed(), 0);
        // The session is already gone at this second close, so the save question is the only one.
        // That it comes again shows that Cancel left the profile marked as changed.
        EXPECT_EQ(g_asked, std::vector<std::string>{text(ids::kAskSaveProfile)});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, FrameSave,
    ::testing::Values(SaveCase{"ask, Yes", CSettingsModel::kAskOnExit, {msgbox::kIdYes, msgbox::kIdYes}, true, true, true},
                      SaveCase{"ask, No", CSettingsModel::kAskOnExit, {msgbox::kIdYes, msgbox::kIdNo}, true, false, true},
                      SaveCase{"ask, Cancel", CSettingsModel::kAskOnExit, {msgbox::kIdYes, msgbox::kIdCancel}, true, false, false},
                      SaveCase{"always save", CSettingsModel::kAlwaysSave, {msgbox::kIdYes}, false, true, true},
                      SaveCase{"never save", CSettingsModel::kDoNotSave, {msgbox::kIdYes}, false, false, true}),
    [](const ::testing::TestParamInfo<SaveCase> &test) {
        // GoogleTest allows only letters, digits and underscores in these names, and each must be
        // unique. "ask, Yes" becomes "askYes". The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char *p = test.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// Nobody is there to name a file when the system ends the program or it runs unattended: a
// changed profile without one is not offered Save As, and the program ends.
struct UnansweredCase {
    // The two ways in which a program ends with no user there to answer.
    const char *what;
    bool systemEnd; // else /AUTOEXIT and the user's close
};

void PrintTo(const UnansweredCase &c, std::ostream *out) { *out << c.what; }

class FrameSaveUnanswered : public FrameTest, public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(FrameSaveUnanswered, AChangedProfileWithoutFileEndsWithTheProgram)
{
    const UnansweredCase &c = GetParam();
    // The unattended case differs by the /AUTOEXIT option at the start. The system's end starts
    // normally and differs only in how the end is brought about.
    start(true, c.systemEnd ? std::vector<std::string>{} : std::vector<std::string>{"/AUTOEXIT"});
    if (IsSkipped())
        return;
    // Changed and without a file name: for a user at the screen, saving would need a name first.
    session->noFile = true;
    session->profile.m_bModified = 1;
    platform::MessageQueue::instance().setFilter([this](const platform::Message &m) { return app.FilterMessage(m); });
    struct FilterOff {
        ~FilterOff() { platform::MessageQueue::instance().setFilter({}); }
    } filterOff;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    // A file dialog would wait for a user: it is noted and cancelled.
    int fileDialogs = 0;
    QTimer closer;
    // A modal dialog runs its own loop, and this timer fires in there too. It closes such a
    // dialog, so the test fails on the count instead of waiting for the guard. Message boxes are
    // passed over, since the installed handler is there to answer them.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && !qobject_cast<QMessageBox *>(dialog)) {
            ++fileDialogs;
            dialog->reject();
        }
    });
    closer.start(20);
    // No answers are given, so each question gets Yes. Even an accepted question to save must not
    // lead to a file dialog here.
    AnsweredBoxes boxes({});
    if (c.systemEnd)
        app.OnTerminationRequest();
    else
        frame->close();
    // The program must end by itself with 0, not through the guard's 99.
    EXPECT_EQ(runUntilClosed(), 0);
    EXPECT_EQ(fileDialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, FrameSaveUnanswered,
                         ::testing::Values(UnansweredCase{"the system's end", true},
                                           UnansweredCase{"unattended", false}),
                         [](const ::testing::TestParamInfo<UnansweredCase> &test) {
                             return std::string(test.param.systemEnd ? "SystemEnd" : "Unattended");
                         });

TEST_F(FrameTest, WithoutTheProgramsTransferRoadFileTransferIsGreyedAndItsCommandDoesNothing)
{
    start(true);
    if (IsSkipped())
        return;
    session->Connect();
    // The session is connected and reports a login, so neither can be the reason for the greyed
    // item.
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    // Goes through all actions that carry the id, not just the first as menuAction does, so no
    // second one stays enabled.
    for (QAction *a : frame->findChildren<QAction *>()) {
        if (a->data().toInt() == cmd::kSendFile) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    const std::string before = GetMsgBox_Traces();
    // The command reaches the frame although the item is greyed. An unchanged trace shows that it
    // did not even raise a message box.
    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kSendFile));
    EXPECT_EQ(GetMsgBox_Traces(), before);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameTest, ADialogThatFailsToStartIsReportedAndTheSessionGoesOn)
{
    start(true);
    if (IsSkipped())
        return;
    session->failingDialog = true;
    // The dialog throws while the command is handled. The exception has to be caught on the way
    // and must not come out of sendMessage.
    EXPECT_NO_THROW(platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kConnect)));
    // The user is told the exception's own text, which names the cause.
    EXPECT_NE(GetMsgBox_Traces().find("string 62021 of the program"), std::string::npos);
    EXPECT_TRUE(frame->isVisible());
    session->failingDialog = false;
    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kConnect));
    // The count is 1 because the failing dialog threw before it reached Connect.
    EXPECT_EQ(session->connects, 1) << "the next command runs as before";
    EXPECT_TRUE(settle([&] { return frame->IsConnected(); }));
}

TEST_F(FrameTest, SleepCountersAndThePasteFlag)
{
    start(false);
    if (IsSkipped())
        return;
    // Sleeps are counted: two calls to sleep and one to wake leave one, so the watchdog still
    // sleeps. The next wake ends it.
    frame->WdogSleep(true, false);
    frame->WdogSleep(true, false);
    frame->WdogSleep(false, false);
    EXPECT_TRUE(frame->IsWdogSlept());
    frame->WdogSleep(false, true);
    EXPECT_FALSE(frame->IsWdogSlept());
    // The comm-watch counter holds the watchdog too, and goes no lower than 0.
    frame->CommWatchSleep(false, false);
    // Follows a wake at 0. Had that brought the counter to -1, this call would only return it to 0
    // and the watchdog would count as awake.
    frame->CommWatchSleep(true, false);
    EXPECT_TRUE(frame->IsWdogSlept());
    frame->CommWatchSleep(false, false);
    EXPECT_FALSE(frame->IsWdogSlept());
    // Without a session the paste flag does not stay set.
    frame->SetPasting(true);
    EXPECT_FALSE(frame->IsPasting());
}

// The serial watchdog's keep-alive rests while another window has the user.
TEST_F(FrameTest, TheWatchdogSleepsWhileTheFrameIsInactive)
{
    start(false);
    if (IsSkipped())
        return;
    frame->activateWindow();
    // The window system reports activation through events, so the state is waited for and not read
    // at once.
    ASSERT_TRUE(settle([&] { return frame->isActiveWindow(); }));
    EXPECT_FALSE(frame->IsWdogSlept());
    // A window of its own, without a parent, so activating it takes the activation away from the
    // frame.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(settle([&] { return !frame->isActiveWindow(); }));
    EXPECT_TRUE(frame->IsWdogSlept());
    frame->activateWindow();
    ASSERT_TRUE(settle([&] { return frame->isActiveWindow(); }));
    // Coming back must undo exactly the one sleep that the loss of activation added; one left over
    // would keep the watchdog asleep.
    EXPECT_FALSE(frame->IsWdogSlept());
}

// The watchdog writes its lines as the serial line does: to the debug file, and only with the
// serial trace option ("ExtraInfo"); the trace file never gets them.
TEST_F(FrameTest, TheWatchdogTracesOnTheSerialLinesChannel)
{
    start(false);
    if (IsSkipped())
        return;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::path(ORVEXWS_TEST_ROOT) / ("wdog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // A file that does not exist reads as an empty text, so "not written" and "written without the
    // line" are treated alike.
    const auto read = [](const std::filesystem::path &file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const bool serialTrace : {false, true}) {
        const std::filesystem::path debugFile = folder / "wdog.dbg", traceFile = folder / "wdog.trz";
        std::filesystem::remove(debugFile);
        std::filesystem::remove(traceFile);
        // Puts both names in place together and keeps the old ones, as theDebug is shared by the
        // whole process.
        const std::array<std::string, 2> oldFiles =
            std::exchange(theDebug.m_pszFile, {debugFile.string(), traceFile.string()});
        // General tracing is on in both rounds. Only the serial option differs, so it alone
        // decides whether the line is written.
        theDebug.setOption(opt::kEnableTrz, true);
        theDebug.setOption(opt::kExtraInfo, serialTrace);
        // Called directly, so the test need not wait for a timer.
        frame->WatchdogTick();
        theDebug.setOption(opt::kEnableTrz | opt::kExtraInfo, false);
        // The files are closed before they are read and before the old names return, so the lines
        // are in the files and later output goes to the former ones.
        theDebug.CloseFiles(false);
        theDebug.m_pszFile = oldFiles;
        EXPECT_EQ(read(debugFile).find("WDOG_timer.(IN)") != std::string::npos, serialTrace) << read(debugFile);
        EXPECT_EQ(read(traceFile).find("WDOG_timer"), std::string::npos) << read(traceFile);
    }
    std::filesystem::remove_all(folder);
}

// Counts the size changes of the widget it watches. As a filter it sees the events before the
// widget does.
class ResizeCount : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Resize ? 1 : 0;
        // False lets the event go on to the widget; true would swallow it and disturb the layout
        // being tested.
        return false;
    }
    int count = 0;
};

TEST_F(FrameTest, APasteWidensTheMessagePaneAndItsEndBringsEveryPaneBack)
{
    start(true);
    if (IsSkipped())
        return;
    // Wide enough for all panes, which the ASSERT on their number confirms; otherwise a pane
    // missing after the paste could be due to lack of room.
    frame->resize(1200, 700);
    frame->show();
    // Lists the ids of the visible panes in the order of the table. A label counts as visible only
    // while its window is shown too, hence the show() before.
    const auto panesShown = [&] {
        std::vector<int> shown;
        for (const PaneDef &def : kStatusPanes)
            if (auto *label = frame->findChild<QLabel *>(QString("pane%1").arg(def.id)); label && label->isVisible())
                shown.push_back(def.id);
        return shown;
    };
    const std::vector<int> before = panesShown();
    ASSERT_EQ(before.size(), std::size(kStatusPanes));
    // Each layout of the bar gives the message pane its new width: the panes coming back are
    // laid out together, not one layout for each.
    QLabel *message = frame->findChild<QLabel *>(QString("pane%1").arg(pane::kMessage));
    ASSERT_NE(message, nullptr);
    ResizeCount messageResizes;
    message->installEventFilter(&messageResizes);
    AppKeyboardHost host(app);
    host.setFrame(frame);
    // The second paste starts from what the first one left behind, so a state that was not fully
    // restored shows up then.
    for (int paste = 0; paste < 2; ++paste) {
        host.pasteRunning(true);
        EXPECT_EQ(panesShown(), std::vector<int>{pane::kMessage}) << "the paste's text has the whole bar";
        EXPECT_EQ(framebars::paneText(*frame, pane::kMessage), platform::resources::text(ids::kPasting));
        // Set to 0 after the pane was widened, so only the way back is counted.
        messageResizes.count = 0;
        host.pasteRunning(false);
        EXPECT_EQ(panesShown(), before) << "after paste " << paste + 1;
        EXPECT_EQ(framebars::paneText(*frame, pane::kMessage), platform::resources::text(kIdleMessage));
        // Exactly one: 0 would mean that the pane kept its wide size, and more than one that the
        // panes came back in several layouts.
        EXPECT_EQ(messageResizes.count, 1) << "after paste " << paste + 1;
    }
}

TEST_F(FrameTest, StatusPanesOfANarrowWindowLeaveOutWhatDoesNotFitAndOverlapNowhere)
{
    start(true);
    if (IsSkipped())
        return;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    frame->show();
    // From wide to narrow: at 1200 all panes fit, while at 560 and 300 some have to be left out,
    // but never all.
    for (const int width : {1200, 560, 300}) {
        frame->resize(width, 380);
        QApplication::processEvents();
        // Lays the bar out now if that is still due, so the positions read below belong to the new
        // width.
        frame->statusBar()->layout()->activate();
        std::vector<QRect> shown;
        for (const PaneDef &def : kStatusPanes) {
            const auto *label = frame->findChild<QLabel *>(QString("pane%1").arg(def.id));
            if (label && label->isVisible())
                shown.push_back(label->geometry());
        }
        ASSERT_FALSE(shown.empty());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_LE(shown[i].right(), frame->statusBar()->width()) << width << ": pane " << i << " runs off";
            EXPECT_GE(shown[i].width(), 1) << width;
            // Starting at i + 1 compares each pair once and no pane with itself.
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].intersects(shown[j])) << width << ": panes " << i << " and " << j;
        }
        if (width == 1200)
            EXPECT_EQ(shown.size(), std::size(kStatusPanes));
        else
            EXPECT_LT(shown.size(), std::size(kStatusPanes)) << width;
    }
}

TEST_F(FrameTest, TheKeyboardHostAnswersFromTheSettingsTheProfileAndTheFrame)
{
    start(true);
    if (IsSkipped())
        return;
    AppKeyboardHost host(app);
    // Receives the value; the test looks only at the returned bool, which says whether there was a
    // profile to answer from.
    uint8_t lights = 0;
    EXPECT_FALSE(host.lightsByte(lights)) << "no frame, no profile";
    host.setFrame(frame);
    app.m_model.m_wCharPacing = 7;
    // Both bits go in with one call, and the two queries read them separately. Clearing them below
    // shows that the host looks at the current settings each time and keeps no copy.
    app.SetExtOption(0x40000 | 0x8000, true); // "Use Alt+Num for kbd simlation", "Odd Keyboard"
    EXPECT_EQ(host.charPacing(), 7);
    EXPECT_TRUE(host.useAltNumTyping());
    EXPECT_TRUE(host.oddKeyboard());
    app.SetExtOption(0x40000 | 0x8000, false);
    EXPECT_FALSE(host.useAltNumTyping());
    EXPECT_FALSE(host.oddKeyboard());
    EXPECT_TRUE(host.lightsByte(lights)) << "the session's profile answers";

    host.pasteRunning(true);
    // The paste's message stands in the pane while it runs, and the idle text returns when it
    // ends.
    EXPECT_EQ(framebars::paneText(*frame, pane::kMessage), platform::resources::text(ids::kPasting));
    host.pasteRunning(false);
    EXPECT_EQ(framebars::paneText(*frame, pane::kMessage), platform::resources::text(kIdleMessage));
    // The question before a paste stops (headless: its default button, Yes).
    EXPECT_TRUE(host.askStopPaste());
    EXPECT_NE(GetMsgBox_Traces().find(platform::resources::text(ids::kAskStopPaste)), std::string::npos);
}

TEST_F(FrameTest, OldEmulationModeLocksTheEngineSynchronousWhenTheLoopStarts)
{
    start(false);
    if (IsSkipped())
        return;
    terminal::EmuClass &engine = *app.emulator();
    // Set after the start and before Run, as the option is applied when the loop begins.
    app.SetGenOption(gen::kOldEmulationMode, true);
    // Queued before Run, so the loop does its start-up work, finds the request to quit and returns
    // without needing the guard.
    platform::postQuitMessage(0);
    app.Run();
    // A refusal returns false. Without the lock the engine would accept the change to asynchronous
    // mode.
    EXPECT_FALSE(engine.RequestAsyncMode(true)) << "the lock refuses a change of mode";
}

TEST_F(FrameTest, GrabOfTheConnectedWindowWithItsStatusBar)
{
    start(true);
    if (IsSkipped())
        return;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    // Lies in the build folder and is not removed, so the picture can be looked at after the run.
    const std::filesystem::path folder = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(folder);
    // The bars lay themselves out when their layout request comes round.
    platform::pumpUntil([] { return false; }, 300ms);
    // Draws the frame with its children into a picture through Qt itself, so nothing has to be
    // read from a screen.
    const QPixmap picture = frame->grab();
    ASSERT_FALSE(picture.isNull());
    // save returns false when the folder cannot be written or the PNG format is not available.
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / "main_frame_connected.png").string())));
    EXPECT_TRUE(frame->statusBar()->isVisible());
}

} // namespace
} // namespace app::ui
