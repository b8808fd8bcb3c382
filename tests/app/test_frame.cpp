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
#include "platform/resources.h"
#include "session/profile/CProfile.h"
#include "terminal/EmuClass.h"

#include "StringTables.h"
#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QTimer>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

// A session whose connection the test drives.
class ScriptedSession : public FrameSession {
public:
    explicit ScriptedSession(CMainFrame &frame) : m_frame(frame) {}
    bool Connect() override
    {
        ++connects;
        platform::postMessage(m_frame.id(), wm::WM_CHANGESTATE, 1);
        return true;
    }
    bool FinishConnection() override
    {
        ++finishes;
        platform::postMessage(m_frame.id(), wm::WM_CHANGESTATE, 0);
        return true;
    }
    std::string ProfileFile() const override { return "/tmp/profiles/DEMO.QPF"; }
    bool SaveProfileAs(const std::string &) override { return false; }
    std::string HostName() const override { return "demohost"; }
    // The host has told its login, so transfers are possible.
    std::string HostLogin() const override { return "demo"; }
    unsigned SessionNumber() const override { return 2; }
    unsigned ServerVersion() const override { return 1205; }
    session::profile::CProfile *Profile() override { return &profile; }
    // A dialog whose start fails, as one did when two string tables gave one number.
    bool DoConnectDialog() override
    {
        if (failingDialog)
            throw std::logic_error("string 62021 of the program is given by both two tables");
        return Connect();
    }

    int connects = 0, finishes = 0;
    bool failingDialog = false;
    session::profile::CProfile profile;

private:
    CMainFrame &m_frame;
};

class FrameTest : public ::testing::Test {
protected:
    void start(bool withSession)
    {
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        if (withSession)
            app.sessionFactory = [this](COrvexwsApp &, CMainFrame &owner) {
                auto s = std::make_unique<ScriptedSession>(owner);
                session = s.get();
                return s;
            };
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"})) << "start-up failed";
        frame = app.mainFrame();
        ASSERT_NE(frame, nullptr);
    }
    // Runs the application's loop until the frame closes (or the time runs out).
    int runUntilClosed()
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { platform::postQuitMessage(99); });
        guard.start(5000);
        return app.Run();
    }
    bool settle(const std::function<bool()> &done)
    {
        return platform::pumpUntil(done, 3s) == platform::WaitResult::Done;
    }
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
    EXPECT_EQ(framebars::paneText(*frame, pane::kState), platform::resources::text(ids::kNotConnected));
    EXPECT_EQ(framebars::paneText(*frame, pane::kCursor), "[000,000]");
    EXPECT_EQ(framebars::toolBarButtons(*frame),
              std::vector<int>(kToolBarIdleButtons.begin(), kToolBarIdleButtons.end()));
    // A frame without a profile has no session to name in its caption.
    EXPECT_EQ(frame->windowTitle().toStdString(), " - ORVEX Work Station");
    EXPECT_FALSE(menuAction(cmd::kDisconnect)->isEnabled());
    // A frame without a session has nothing to connect.
    EXPECT_FALSE(menuAction(cmd::kConnect)->isEnabled());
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
    const auto buttonOf = [&](int id) { return bar->widgetForAction(menuAction(id)); };
    QWidget *const paste = buttonOf(cmd::kPaste), *const help = buttonOf(cmd::kContextHelp);
    ASSERT_NE(paste, nullptr);
    ASSERT_NE(help, nullptr);
    // The bar's own actions: its separators and the action that shows and hides it.
    const auto barsOwn = [&] { return bar->findChildren<QAction *>(Qt::FindDirectChildrenOnly).size(); };
    const qsizetype ownBefore = barsOwn();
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

TEST_F(FrameTest, WhatsThisOnAToolButtonNamesItsCommand)
{
    start(false);
    if (IsSkipped())
        return;
    QToolBar *bar = frame->toolBar();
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
        QWhatsThis::hideText();
    }
    EXPECT_GT(buttons, 10);
    EXPECT_EQ(bar->widgetForAction(menuAction(cmd::kConnect))->whatsThis(), "Session > Connect...");
}

TEST_F(FrameTest, MenuItemsSwitchedOffAreGreyedAndSubmenusGreyWhatIsBelow)
{
    start(false);
    if (IsSkipped())
        return;
    app.m_settings.SetMenuItemState("&View.&Tool Bar", false);
    app.m_settings.SetMenuItemState("&File.On &Exit", false);
    app.m_settings.SetMenuItemState("&Edit.&Copy\tCtrl+Ins", true);
    frame->ReloadMenu();
    EXPECT_FALSE(menuAction(cmd::kToolBar)->isEnabled());
    EXPECT_EQ(frame->IsItemAllowed(cmd::kToolBar), 0);
    // The save choices sit below the switched-off submenu, whatever their own keys say.
    EXPECT_EQ(frame->IsItemAllowed(cmd::kSave), 0);
    EXPECT_EQ(frame->IsItemAllowed(-1, "&file.on &exit"), 0);
    EXPECT_EQ(frame->IsItemAllowed(cmd::kStatusBar), 1);
    // An unknown id is allowed.
    EXPECT_EQ(frame->IsItemAllowed(424242), 1);
}

TEST_F(FrameTest, ConnectionChangesBarsPanesCaptionAndInstanceEntry)
{
    start(true);
    if (IsSkipped())
        return;
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kConnect);
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    EXPECT_EQ(framebars::paneText(*frame, pane::kState), "Connected to demohost[2]");
    EXPECT_EQ(framebars::paneText(*frame, pane::kProfile), "DEMO");
    EXPECT_EQ(framebars::toolBarButtons(*frame),
              std::vector<int>(kToolBarConnectedButtons.begin(), kToolBarConnectedButtons.end()));
    EXPECT_EQ(frame->windowTitle().toStdString(), "demohost[2] - ORVEX Work Station [Version=12.05]");
    EXPECT_TRUE(menuAction(cmd::kDisconnect)->isEnabled());
    EXPECT_FALSE(menuAction(cmd::kConnect)->isEnabled());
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
    platform::postMessage(frame->id(), wm::WM_CLOSEREQUEST);
    EXPECT_EQ(runUntilClosed(), 0);
    // The closed frame follows no more commands.
    const bool toolBarShown = frame->toolBar()->isVisibleTo(frame);
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kToolBar);
    EXPECT_EQ(frame->toolBar()->isVisibleTo(frame), toolBarShown);
    app.m_instances.LoadInstanceBlock();
    EXPECT_EQ(app.m_instances.FindInstanceByWnd(app.m_nwin), nullptr);
}

TEST_F(FrameTest, CloseRequestWithSessionEndsItWithoutAskingThenCloses)
{
    start(true);
    if (IsSkipped())
        return;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    platform::postMessage(frame->id(), wm::WM_CLOSEREQUEST);
    EXPECT_EQ(runUntilClosed(), 0);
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
    EXPECT_NE(GetMsgBox_Traces().find(std::string(platform::resources::text(ids::kAskEndSession))),
              std::string::npos);
}

TEST_F(FrameTest, WithoutTheProgramsTransferRoadFileTransferIsGreyedAndItsCommandDoesNothing)
{
    start(true);
    if (IsSkipped())
        return;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    for (QAction *a : frame->findChildren<QAction *>()) {
        if (a->data().toInt() == cmd::kSendFile) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    const std::string before = GetMsgBox_Traces();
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
    EXPECT_NO_THROW(platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kConnect)));
    EXPECT_NE(GetMsgBox_Traces().find("string 62021 of the program"), std::string::npos);
    EXPECT_TRUE(frame->isVisible());
    session->failingDialog = false;
    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kConnect));
    EXPECT_EQ(session->connects, 1) << "the next command runs as before";
    EXPECT_TRUE(settle([&] { return frame->IsConnected(); }));
}

TEST_F(FrameTest, SleepCountersAndThePasteFlag)
{
    start(false);
    if (IsSkipped())
        return;
    frame->WdogSleep(true, false);
    frame->WdogSleep(true, false);
    frame->WdogSleep(false, false);
    EXPECT_TRUE(frame->IsWdogSlept());
    frame->WdogSleep(false, true);
    EXPECT_FALSE(frame->IsWdogSlept());
    // The comm-watch counter holds the watchdog too, and goes no lower than 0.
    frame->CommWatchSleep(false, false);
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
    ASSERT_TRUE(settle([&] { return frame->isActiveWindow(); }));
    EXPECT_FALSE(frame->IsWdogSlept());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(settle([&] { return !frame->isActiveWindow(); }));
    EXPECT_TRUE(frame->IsWdogSlept());
    frame->activateWindow();
    ASSERT_TRUE(settle([&] { return frame->isActiveWindow(); }));
    EXPECT_FALSE(frame->IsWdogSlept());
}

// The watchdog writes its lines as the serial line does: to the debug file, and only with the
// serial trace option ("ExtraInfo"); the trace file never gets them.
TEST_F(FrameTest, TheWatchdogTracesOnTheSerialLinesChannel)
{
    start(false);
    if (IsSkipped())
        return;
    const std::filesystem::path folder =
        std::filesystem::path(ORVEXWS_TEST_ROOT) / ("wdog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto read = [](const std::filesystem::path &file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const bool serialTrace : {false, true}) {
        const std::filesystem::path debugFile = folder / "wdog.dbg", traceFile = folder / "wdog.trz";
        std::filesystem::remove(debugFile);
        std::filesystem::remove(traceFile);
        const std::array<std::string, 2> oldFiles =
            std::exchange(theDebug.m_pszFile, {debugFile.string(), traceFile.string()});
        theDebug.setOption(opt::kEnableTrz, true);
        theDebug.setOption(opt::kExtraInfo, serialTrace);
        frame->WatchdogTick();
        theDebug.setOption(opt::kEnableTrz | opt::kExtraInfo, false);
        theDebug.CloseFiles(false);
        theDebug.m_pszFile = oldFiles;
        EXPECT_EQ(read(debugFile).find("WDOG_timer.(IN)") != std::string::npos, serialTrace) << read(debugFile);
        EXPECT_EQ(read(traceFile).find("WDOG_timer"), std::string::npos) << read(traceFile);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(FrameTest, APasteWidensTheMessagePaneAndItsEndBringsEveryPaneBack)
{
    start(true);
    if (IsSkipped())
        return;
    frame->resize(1200, 700);
    frame->show();
    const auto panesShown = [&] {
        std::vector<int> shown;
        for (const PaneDef &def : kStatusPanes)
            if (auto *label = frame->findChild<QLabel *>(QString("pane%1").arg(def.id)); label && label->isVisible())
                shown.push_back(def.id);
        return shown;
    };
    const std::vector<int> before = panesShown();
    ASSERT_EQ(before.size(), std::size(kStatusPanes));
    AppKeyboardHost host(app);
    host.setFrame(frame);
    for (int paste = 0; paste < 2; ++paste) {
        host.pasteRunning(true);
        EXPECT_EQ(panesShown(), std::vector<int>{pane::kMessage}) << "the paste's text has the whole bar";
        EXPECT_EQ(framebars::paneText(*frame, pane::kMessage), platform::resources::text(ids::kPasting));
        host.pasteRunning(false);
        EXPECT_EQ(panesShown(), before) << "after paste " << paste + 1;
        EXPECT_EQ(framebars::paneText(*frame, pane::kMessage), platform::resources::text(kIdleMessage));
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
    for (const int width : {1200, 560, 300}) {
        frame->resize(width, 380);
        QApplication::processEvents();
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
    uint8_t lights = 0;
    EXPECT_FALSE(host.lightsByte(lights)) << "no frame, no profile";
    host.setFrame(frame);
    app.m_model.m_wCharPacing = 7;
    app.SetExtOption(0x40000 | 0x8000, true); // "Use Alt+Num for kbd simlation", "Odd Keyboard"
    EXPECT_EQ(host.charPacing(), 7);
    EXPECT_TRUE(host.useAltNumTyping());
    EXPECT_TRUE(host.oddKeyboard());
    app.SetExtOption(0x40000 | 0x8000, false);
    EXPECT_FALSE(host.useAltNumTyping());
    EXPECT_FALSE(host.oddKeyboard());
    EXPECT_TRUE(host.lightsByte(lights)) << "the session's profile answers";

    host.pasteRunning(true);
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
    app.SetGenOption(gen::kOldEmulationMode, true);
    platform::postQuitMessage(0);
    app.Run();
    EXPECT_FALSE(engine.RequestAsyncMode(true)) << "the lock refuses a change of mode";
}

TEST_F(FrameTest, GrabOfTheConnectedWindowWithItsStatusBar)
{
    start(true);
    if (IsSkipped())
        return;
    session->Connect();
    ASSERT_TRUE(settle([&] { return frame->IsConnected(); }));
    const std::filesystem::path folder = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(folder);
    // The bars lay themselves out when their layout request comes round.
    platform::pumpUntil([] { return false; }, 300ms);
    const QPixmap picture = frame->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / "main_frame_connected.png").string())));
    EXPECT_TRUE(frame->statusBar()->isVisible());
}

} // namespace
} // namespace app::ui
