// The frame's own part in dropped files, the transfer dialog, the capture command, the print
// set-up's change notice, its placement at start and the form designer's command, inside a
// whole application object.
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"
#include "app/frame/WindowPlacement.h"
#include "remotegui/RemoteGuiConnection.h"
#include "designer/CommandRules.h"
#include "designer/ui/CFrameDlg.h"

#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"

#include "FakePrinters.h"
#include "StringTables.h"
#include "TestFolder.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QMenu>

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

// A session without sockets: connecting and disconnecting are nothing but the state message.
// Address, login and the changed mark are public so that a test can alter them in the middle of a
// run and see the frame follow.
class LoginSession : public FrameSession {
public:
    explicit LoginSession(CMainFrame &frame) : m_frame(frame) {}
    bool Connect() override
    {
        platform::sendMessage(m_frame.id(), wm::WM_CHANGESTATE, 1);
        return true;
    }
    bool FinishConnection() override
    {
        // Disconnects on the spot, with no close wait, so the frame is already offline when a
        // disconnect command returns.
        platform::sendMessage(m_frame.id(), wm::WM_CHANGESTATE, 0);
        return true;
    }
    std::string ProfileFile() const override { return {}; }
    bool SaveProfileAs(const std::string &) override { return false; }
    std::string HostName() const override { return "alpha"; }
    std::string HostAddress() const override { return address; }
    uint16_t Port() const override { return 3256; }
    std::string HostLogin() const override { return login; }
    bool IsChanged() const override { return changed; }
    // The mark is only ever set, so a test that finds it false knows that nothing has reported a
    // change since the start.
    void MarkChanged() override { changed = true; }

    std::string address = "10.0.0.1", login = "ann";
    bool changed = false;

private:
    CMainFrame &m_frame;
};

// Records what the frame hands the transfer dialog and confirms with the values it is given.
class RecordingDialog : public TransferDialog {
public:
    // An empty answer stands for a cancelled dialog. Values and host mark are stored together, so
    // equal indexes in offered and changedHost belong to the same run as long as no files were
    // dropped.
    std::optional<SendDlgValues> Run(const SendDlgValues &values, bool hostChanged) override
    {
        offered.push_back(values);
        changedHost.push_back(hostChanged);
        return answer;
    }
    // Adds to offered but not to changedHost, so after a drop the two lists no longer line up; use
    // offered.back() then.
    std::optional<SendDlgValues> SendDroppedFiles(const SendDlgValues &values,
                                                  const std::vector<std::string> &files) override
    {
        offered.push_back(values);
        dropped = files;
        return answer;
    }
    std::vector<SendDlgValues> offered;
    std::vector<bool> changedHost;
    std::vector<std::string> dropped;
    std::optional<SendDlgValues> answer;
};

// Answers message boxes with their default, so that none stays open waiting for a user in a
// headless run.
int answerDefault(const std::string &, unsigned type, unsigned) { return DefaultMsgAnswer(type); }

QAction *commandAction(CMainFrame &frame, int id)
{
    // The command id is kept in the action's data. An action that opens a submenu is passed over
    // even if its data matches, and the first match wins.
    for (QAction *a : frame.findChildren<QAction *>())
        if (a->data().toInt() == id && !a->menu())
            return a;
    return nullptr;
}

// Unlike a fixture that starts the program in SetUp, this one leaves start() to the test body, so
// a test can first write the settings that start-up reads.
class FrameTransfer : public ::testing::Test {
protected:
    // Set before the application starts, so boxes raised during start-up are answered too.
    void SetUp() override { m_oldHandler = SetLibraryBoxHandler(answerDefault); }
    void TearDown() override { SetLibraryBoxHandler(m_oldHandler); }

    void start()
    {
        // A skip here leaves only start(), not the test that called it. That is why the tests look
        // at IsSkipped() next: frame and session would still be null.
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        // Must be set before InitInstance, whose start-up makes the session. The plain pointer is
        // kept for the tests, while the object itself is handed over.
        app.sessionFactory = [this](COrvexwsApp &, CMainFrame &owner) {
            auto s = std::make_unique<LoginSession>(owner);
            session = s.get();
            return s;
        };
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"})) << "start-up failed";
        frame = app.mainFrame();
        ASSERT_NE(frame, nullptr);
    }

    COrvexwsApp app;
    CMainFrame *frame = nullptr;
    LoginSession *session = nullptr;

private:
    LibraryBoxHandler m_oldHandler = nullptr;
};

TEST_F(FrameTransfer, DropsAreTakenWhileConnectedWithALoginAndNotWhilePasting)
{
    start();
    if (IsSkipped())
        return;
    frame->SetTransferDialog(std::make_unique<RecordingDialog>());
    // A transfer dialog alone is not enough: without a connection drops are refused.
    EXPECT_FALSE(frame->acceptDrops());
    session->Connect();
    EXPECT_TRUE(frame->acceptDrops());

    frame->SetPasting(true);
    // SetPasting only records the state; the frame decides about drops again when the title is
    // updated, so the two calls go together here.
    frame->UpdateTitle();
    EXPECT_FALSE(frame->acceptDrops());
    frame->SetPasting(false);
    frame->UpdateTitle();
    EXPECT_TRUE(frame->acceptDrops());

    // The transfer command follows the same decision.
    QAction *transfer = commandAction(*frame, cmd::kSendFile);
    ASSERT_NE(transfer, nullptr);
    frame->UpdateSessionMenu();
    EXPECT_TRUE(transfer->isEnabled());

    // The login is changed behind the frame's back, so drops and the menu command each need their
    // own update call before they show it.
    session->login.clear();
    frame->UpdateTitle();
    EXPECT_FALSE(frame->acceptDrops());
    frame->UpdateSessionMenu();
    EXPECT_FALSE(transfer->isEnabled());
}

TEST_F(FrameTransfer, TheHostFolderIsRememberedPerHost)
{
    start();
    if (IsSkipped())
        return;
    auto dialog = std::make_unique<RecordingDialog>();
    // The frame takes ownership of the dialog; the plain pointer stays valid for as long as the
    // frame keeps that dialog.
    RecordingDialog *d = dialog.get();
    frame->SetTransferDialog(std::move(dialog));
    session->Connect();

    SendDlgValues chosen;
    chosen.pcFolder = "/home/ann/";
    chosen.hostFolder = "/usr/ann/*.TXT";
    d->answer = chosen;
    frame->RunSendDlg();
    ASSERT_EQ(d->changedHost.size(), 1u);
    // No host has been remembered yet, so the first run counts as a change of host.
    EXPECT_TRUE(d->changedHost[0]);

    frame->RunSendDlg();
    EXPECT_FALSE(d->changedHost[1]);
    EXPECT_EQ(d->offered[1].hostFolder, "/usr/ann/");

    // A new address makes another host. Its folder starts empty, while the PC folder, which does
    // not depend on the host, is offered again.
    session->address = "10.0.0.2";
    d->answer.reset();  // cancelled: nothing is stored
    frame->RunSendDlg();
    EXPECT_TRUE(d->changedHost[2]);
    EXPECT_EQ(d->offered[2].hostFolder, "");
    EXPECT_EQ(d->offered[2].pcFolder, "/home/ann/");

    // Dropped files go to the dialog, built the same way.
    frame->OnDropFiles({"/home/ann/a.txt"});
    EXPECT_EQ(d->dropped, (std::vector<std::string>{"/home/ann/a.txt"}));
    EXPECT_EQ(d->offered.back().hostFolder, "");
}

TEST_F(FrameTransfer, TheDialogOpensWithTheSavedTransferValuesAndSavesWhatItConfirms)
{
    // What an earlier run, the preferences or the command line left in the settings.
    app.m_settings.WriteProfileStringEx("Ftx", "DOSwd", "/home/ann/pc", "");
    app.m_settings.WriteProfileStringEx("Ftx", "ORVEXwd", "/usr/ann/", "");
    app.m_settings.WriteProfileStringEx("Ftx", "ORVEX_mask", "*.TXT", "");
    // Started only after the three settings are written, so they are there from the beginning, as
    // they would be after an earlier run.
    start();
    if (IsSkipped())
        return;
    auto dialog = std::make_unique<RecordingDialog>();
    RecordingDialog *d = dialog.get();
    frame->SetTransferDialog(std::move(dialog));
    session->Connect();

    // The folders differ from the saved ones, so the checks at the end can tell a fresh write from
    // the values put in above.
    SendDlgValues chosen;
    chosen.direction = 1;
    chosen.secondMode = 2;
    chosen.pcFolder = "/home/ann/out/";
    chosen.hostFolder = "/usr/ann/in/";
    d->answer = chosen;
    frame->RunSendDlg();
    ASSERT_EQ(d->offered.size(), 1u);
    EXPECT_EQ(d->offered[0].pcFolder, "/home/ann/pc");
    EXPECT_EQ(d->offered[0].hostFolder, "/usr/ann/");
    EXPECT_EQ(d->offered[0].hostFiles, "*.TXT");
    EXPECT_EQ(d->offered[0].secondMode, 128) << "with no rule saved, existing targets are asked about";

    // Saved at once, where the next run reads them.
    const auto saved = [this](const char *key) {
        std::string value;
        // Reads from the file that settings are written to. A missing key gives an empty string,
        // which would fail the comparisons below.
        app.m_settings.GetProfileStringEx("Ftx", key, "", value, 260, app.m_settings.m_strCfgIniWritePath);
        return value;
    };
    EXPECT_EQ(saved("DOSwd"), "/home/ann/out/");
    EXPECT_EQ(saved("ORVEXwd"), "/usr/ann/in/");
    // The choice is saved as a word: secondMode 2 becomes SKIP.
    EXPECT_EQ(saved("TargetOpt"), "SKIP");
    EXPECT_EQ(saved("Translation"), "DOS(OEM)");
    // The session's host name is stored here, not its address 10.0.0.1.
    EXPECT_EQ(saved("Ftx_Server"), "alpha");
}

TEST_F(FrameTransfer, TheCaptureCommandWritesTheChosenFile)
{
    start();
    if (IsSkipped())
        return;
    const std::filesystem::path dir = testFolder();
    // Given without an extension: with the bitmap filter chosen, the frame is to add ".bmp"
    // itself.
    std::string answer = (dir / "screen").string();
    int filter = capture::kBitmapFilter;
    std::string initialFolder;
    // Answer and filter are captured by reference, so changing these variables later steers the
    // second capture through the same callback.
    frame->askCaptureName = [&](const CaptureDialogRequest &request) {
        initialFolder = request.initialFolder;
        return std::optional<CaptureDialogAnswer>({answer, filter});
    };
    app.m_settings.m_strScrPath.clear();
    frame->OnCapture();
    EXPECT_EQ(initialFolder, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString())
        << "without a screen folder of its own the dialog starts in the pictures folder";
    EXPECT_TRUE(frame->captureFile().m_bCaptureBitmap);
    std::ifstream bitmap(dir / "screen.bmp", std::ios::binary);
    // Filled with zeros, so a missing or too short file fails the comparison with "BM" instead of
    // comparing leftover memory.
    char magic[2] = {};
    bitmap.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");

    // No terminal screen in this frame: a text capture is an empty file.
    answer = (dir / "screen.txt").string();
    filter = capture::kTextFilter;
    frame->OnCapture();
    EXPECT_FALSE(frame->captureFile().m_bCaptureBitmap);
    EXPECT_TRUE(std::filesystem::exists(dir / "screen.txt"));
}

TEST_F(FrameTransfer, APrintSetUpThatChangedThePrinterMarksTheProfileChanged)
{
    start();
    if (IsSkipped())
        return;
    auto printers = std::make_unique<FakePrinters>();
    // The list moves into the application; the pointer is kept so that the dialog's answer can be
    // set afterwards.
    FakePrinters *p = printers.get();
    app.SetPrinterList(std::move(printers));
    app.printers().OnFilePrintSetup();  // cancelled
    EXPECT_FALSE(session->changed);
    // Until this is set the fake's dialog counts as cancelled. Names and mode are both replaced
    // with the Plotter's, as a user who picks another printer would leave them.
    p->dialogAnswer = [p](DevMode &mode, DevNames &names) {
        names = *p->names("Plotter");
        mode = *p->defaults("Plotter");
    };
    app.printers().OnFilePrintSetup();
    EXPECT_TRUE(session->changed);
    EXPECT_EQ(app.printers().GetPrinterName(), "Plotter");
}

TEST_F(FrameTransfer, TheStoredPlacementIsWhereTheFrameStartsAndWhatIsSaved)
{
    WindowPlacement stored;
    // Left, top, right and bottom, not a size: 640 - 40 = 600 wide and 450 - 50 = 400 high, the
    // rectangle expected below.
    stored.normal = {40, 50, 640, 450};
    app.m_settings.WriteProfileStringEx("Frame Info", "WindowPos", FormatWindowPos(stored), "");
    start();
    if (IsSkipped())
        return;
    // The placement is the window's outer rectangle, its decoration included.
    EXPECT_EQ(frame->frameGeometry(), QRect(40, 50, 600, 400));
    EXPECT_TRUE(frame->isVisible());

    // setGeometry places the client area, whereas the saved text holds the outer rectangle; the
    // expected numbers are therefore taken from frameGeometry().
    frame->setGeometry(60, 70, 500, 300);
    app.m_model.SaveSettings(false, false);
    std::string saved;
    app.m_settings.GetProfileStringEx("Frame Info", "WindowPos", "", saved, 81, app.m_settings.m_strCfgIniWritePath);
    const QRect outer = frame->frameGeometry();
    // Right and bottom are written as left + width and top + height. QRect::right() and bottom()
    // would each be one less.
    EXPECT_EQ(saved, "0,1,-1,-1,-1,-1," + std::to_string(outer.left()) + "," + std::to_string(outer.top()) + "," +
                         std::to_string(outer.left() + outer.width()) + "," +
                         std::to_string(outer.top() + outer.height()));
    EXPECT_TRUE(outer.contains(QRect(60, 70, 500, 300))) << "the client lies inside";
}

// The designer's question about its changed file: the answer is set by the test.
int designerAnswer = msgbox::kIdCancel;
// Collects the text of the questions asked. Nothing clears it, so the counts in the test below run
// on from one disconnect to the next.
std::vector<std::string> designerQuestions;
int answerDesignerQuestion(const std::string &text, unsigned type, unsigned)
{
    // The low four bits hold the set of buttons, the higher ones such things as the icon. Other
    // boxes get their default answer and are not counted as questions.
    if ((type & 0xF) != msgbox::kYesNoCancel)
        return DefaultMsgAnswer(type);
    designerQuestions.push_back(text);
    return designerAnswer;
}

// The designer is a window of its own, so it is looked for among the top-level widgets; null means
// that none is open.
designer::ui::CFrameDlg *designerWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<designer::ui::CFrameDlg *>(w))
            return d;
    return nullptr;
}

TEST_F(FrameTransfer, FormDesignerOpensOnceWhileConnectedWithALoginAndIsAskedBeforeDisconnecting)
{
    start();
    if (IsSkipped())
        return;
    QAction *command = commandAction(*frame, cmd::kDesigner);
    ASSERT_NE(command, nullptr);
    // The command's enabled state is worked out in this call, so it is repeated after each change
    // to the session before the action is checked.
    frame->UpdateSessionMenu();
    EXPECT_FALSE(command->isEnabled()) << "not connected";
    session->Connect();
    frame->UpdateSessionMenu();
    EXPECT_TRUE(command->isEnabled());
    session->login.clear();
    frame->UpdateSessionMenu();
    EXPECT_FALSE(command->isEnabled()) << "no host login name";
    session->login = "ann";
    frame->UpdateSessionMenu();

    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kDesigner));
    // A QPointer turns null when its window is deleted, which lets the end of the test check that
    // the designer has really gone.
    QPointer<designer::ui::CFrameDlg> window = designerWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    frame->UpdateSessionMenu();
    EXPECT_FALSE(command->isEnabled()) << "one designer window";

    // A changed file: the disconnect asks first, and Cancel keeps the host and the designer.
    const auto script = testFolder() / "forms.rc";
    // The designer works on a copy, so the golden file stays as it is; a copy left by an earlier
    // run is overwritten.
    std::filesystem::copy_file(std::filesystem::path(ORVEXWS_SOURCE_DIR) / "tests/designer/golden/forms.rc", script,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(window->OpenResourceFile(script.string()));
    // Adding a dialog makes the opened file a changed one, without which the disconnect would have
    // nothing to ask about.
    window->NewDialogResource();

    // The test run needs the session's remote GUI: the designer's command follows it as the
    // frame's commands follow the session.
    QAction *test = window->commandAction(designer::kIdTestRun);
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->isEnabled()) << "no remote GUI";
    // A replayed stream's executor is the session's until the connection closes.
    frame->remoteGui().ReplayExecutor();
    // The frame passes the state of the remote GUI on to the designer here, so the call is needed
    // after the executor appears and again after it goes.
    frame->UpdateSessionMenu();
    EXPECT_TRUE(test->isEnabled());
    frame->remoteGui().ConnectionClosed();
    frame->UpdateSessionMenu();
    EXPECT_FALSE(test->isEnabled()) << "the remote GUI ended";
    // Takes the place of the default handler for the two disconnects only, and is put back after
    // the second.
    const auto oldHandler = SetLibraryBoxHandler(answerDesignerQuestion);
    designerAnswer = msgbox::kIdCancel;
    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kDisconnect));
    // One question was asked, and its Cancel stopped the disconnect before the session was
    // touched.
    EXPECT_EQ(designerQuestions.size(), 1u);
    EXPECT_TRUE(frame->IsConnected());
    EXPECT_TRUE(window);

    // No: nothing is written, the designer goes, and the host with it.
    const std::string before = [&] {
        // Read in binary mode, so that the comparison after the second disconnect covers every
        // byte.
        std::ifstream in(script, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    designerAnswer = msgbox::kIdNo;
    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kDisconnect));
    SetLibraryBoxHandler(oldHandler);
    EXPECT_EQ(designerQuestions.size(), 2u);
    EXPECT_FALSE(frame->IsConnected());
    // Qt deletes such a window only when its deferred-delete event is handled, and the test does
    // not return to an event loop. The event is sent by hand, or the pointer below would still be
    // set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window);
    std::ifstream in(script, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    // Connected again with the login still in place, so an open designer window would be the only
    // thing left to keep the command disabled.
    session->Connect();
    frame->UpdateSessionMenu();
    EXPECT_TRUE(command->isEnabled()) << "the window is gone";
}

} // namespace
} // namespace app::ui
