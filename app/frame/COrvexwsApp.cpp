// The application object; see COrvexwsApp.h.
#include "app/frame/COrvexwsApp.h"
#include "session/profile/CMruList.h"
#include "session/profile/CProfile.h"
#include "support/CWork4WTS.h"
#include "session/profile/SessionList.h"

#include "shell/QWSMessageBox.h"
#include "app/frame/AppDialogHost.h"
#include "app/settings/AppLook.h"
#include "app/frame/AppProfileShell.h"
#include "app/frame/StartUpNotices.h"
#include "app/frame/BlockedClose.h"
#include "app/widgets/DialogFocus.h"
#include "app/frame/FrameBackground.h"
#include "app/settings/WebUpdateConfig.h"
#include "shell/ui/CUnsuppDlg.h"
#include "shell/ui/DialogStrings.h"
#include "app/frame/CMainFrame.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"
#include "app/frame/ProgramStrings.h"
#include "app/base/FrameIds.h"
#include "app/peripherals/ProgramMedia.h"
#include "terminal/ui/COrvexwsView.h"
#include "app/frame/CaptureStrings.h"
#include "app/printing/QtPrinterList.h"
#include "app/frame/ScriptPlayback.h"
#include "shell/CDebug.h"

#include "platform/instancechannel.h"
#include "platform/loadertables.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "session/HostCharset.h"
#include "session/SendPath.h"
#include "session/SessionShell.h"
#include "session/crypt/CSimpleEncript.h"
#include "session/SessionStrings.h"
#include "session/SessionTrace.h"
#include "support/AppLogo.h"
#include "support/AuxFormat.h"
#include "support/CKbdDlg.h"
#include "support/CAuxImgWnd.h"
#include "support/CQWSInetObj.h"
#include "support/VersionStart.h"
#include "support/FirstInstance.h"
#include "support/TickSource.h"
#include "support/WebUpdateDialogs.h"
#include "support/KbdLayout.h"
#include "support/LibraryBoxes.h"
#include "terminal/EmuClass.h"
#include "terminal/EmuTableFile.h"
#include "terminal/EmuView.h"
#include "terminal/TablePath.h"
#include "terminal/ui/COrvexwsView.h"

#include <QApplication>
#include <QStyle>
#include <QDialog>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace app::ui {

namespace {

// Set in the constructor and cleared in the destructor, the latter only while it still points at
// the object being destroyed. theApp() therefore gives null before the application object exists
// and after it has gone, and a caller outside that span must test for it.
COrvexwsApp *g_theApp = nullptr;

// The background update check waits until the first window has shown its host: it brings the
// network and TLS libraries in, which the start to the host's screen does not need.
constexpr auto kBackgroundWebQueryDelay = std::chrono::seconds(3);

// What the emulation engine asks of the application.
class ProgramEmuHost : public terminal::EmuHost {
public:
    explicit ProgramEmuHost(COrvexwsApp &app) : m_app(app) {}
    void PeekAndPump() override { platform::peekAndPump(); }
    uint32_t genFlags() const override { return m_app.m_dwGenOptions; }
    bool isOptionOn(uint32_t bit) const override { return m_app.IsOptionOn(bit) != 0; }
    void messageBox(std::string_view text) override { QWSMessageBox(text, msgbox::kOk); }
    void setBusy(bool busy) override
    {
        // The activity flag and the queue's character preference are switched by the same value,
        // so both last exactly as long as the engine reports itself busy. FilterMessage() asks the
        // same m_activity what may pass meanwhile.
        m_app.m_activity.SetActivity(activity::kEmulation, busy);
        platform::MessageQueue::instance().setReceiveCharFirst(busy);
    }

private:
    COrvexwsApp &m_app;
};

// The command line's links: a modem call ("/CALL=", "/DIAL=", "/PHONEBOOK=", "/USERDIAL")
// becomes the profile's link; the serial test goes to the frame as its menu command would.
// Scripts play.
class ProgramLinkFeatures : public LinkFeatures {
public:
    explicit ProgramLinkFeatures(COrvexwsApp &app) : m_app(app) {}
    // The frame, its session and its profile are looked up at each call, because this object is
    // built in the application's constructor, long before InitInstance() makes the frame. False
    // means one of the three is missing and nothing was stored.
    bool SetModemConnection(const std::string &call, const std::string &dial, const std::string &phoneBook) override
    {
        CMainFrame *frame = m_app.mainFrame();
        FrameSession *session = frame ? frame->session() : nullptr;
        session::profile::CProfile *profile = session ? session->Profile() : nullptr;
        if (!profile)
            return false;
        profile->SetModemConnection(call, dial, 0, phoneBook);
        return true;
    }
    void RunSerialTest() override
    {
        // Posted rather than sent, so the command runs from the message loop and not inside the
        // caller. Without a frame the request is dropped.
        if (CMainFrame *frame = m_app.mainFrame())
            platform::postMessage(frame->id(), wm::WM_COMMAND, cmd::kSerialTest);
    }
    void PlayScript(const std::string &script) override { m_app.scripts().Play(script); }

private:
    COrvexwsApp &m_app;
};

// The ids that count as a wish to end the program. FilterMessage() uses the answer to mark the
// program as exiting before the busy filter judges the same message, so an id left out here would
// be filtered without that mark.
bool isCloseRequest(platform::MessageId id)
{
    constexpr platform::MessageId kClose = 0x0010, kQueryEndSession = 0x0011;
    return id == kClose || id == kQueryEndSession || id == platform::WM_QUIT || id == wm::WM_CLOSEREQUEST ||
           id == wm::WM_SAFEEXIT;
}

} // namespace

COrvexwsApp *theApp() { return g_theApp; }

// Mostly wiring: the callbacks installed here capture the object and test m_frame when they run,
// since the frame does not exist until InitInstance() has built it. A callback added here has to
// cope with a null frame in the same way.
COrvexwsApp::COrvexwsApp()
    : AppEncryption(m_model, *this), linkFeatures(std::make_unique<ProgramLinkFeatures>(*this)),
      m_emuHost(std::make_unique<ProgramEmuHost>(*this)), m_profileShell(std::make_unique<AppProfileShell>(*this))
{
    // Done before the rest of the body, so code called from here on already finds the application
    // through theApp().
    g_theApp = this;
    // The session wire's lines go to the program's trace file, under its trace switch.
    session::setTraceSwitch([] { return theDebug.m_bTrace || (theDebug.options() & opt::kEnableTrz); });
    // The length is passed with the text because a string_view need not end in a zero byte; a
    // plain %s could read past its end.
    session::setTraceSink([](std::string_view text) { CDebug::TrzPrintf(theDebug, "%.*s", int(text.size()), text.data()); });
    m_scripts = std::make_unique<ScriptPlayback>(*this);
    session::profile::setProfileShell(m_profileShell.get());
    InstallKbdChooser();
    RegisterFrameStrings();
    SetPrinterList(std::make_unique<QtPrinterList>());
    m_activity.hasMainWindow = [this] { return m_frame != nullptr; };
    // A key file may be asked for only while a frame exists and is not connected; without a frame
    // the answer is no.
    mayAskForKeyFile = [this] { return m_frame && !m_frame->IsConnected(); };
    m_activity.resetEmulationState = [this] {
        if (terminal::ui::COrvexwsView *view = m_frame ? m_frame->terminalView() : nullptr)
            view->ResetEmulation();
    };
    m_activity.postToMainWindow = [this](uint32_t message) {
        if (m_frame)
            platform::postMessage(m_frame->id(), message);
    };
    // Other instances are reached by their instance number over the per-user channel.
    m_commandLine.m_post = [](uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        try {
            // The link is opened for this one message. An unreachable instance shows up as
            // InstanceChannelError and becomes false, while other exceptions pass on to the
            // caller.
            platform::InstanceLink(window).post(message, wParam, lParam);
            return true;
        } catch (const platform::InstanceChannelError &) {
            return false;
        }
    };
    m_instances.setSender([](uint32_t window, uint32_t message, uintptr_t wParam, bool wait) {
        try {
            platform::InstanceLink link(window);
            // With wait set the message goes through send(), otherwise through post(). The reply
            // of send() is not used, so true says only that no channel error was thrown.
            if (wait)
                link.send(message, wParam);
            else
                link.post(message, wParam);
            return true;
        } catch (const platform::InstanceChannelError &) {
            return false;
        }
    });
    // Another instance's window tells where it lies itself.
    m_instances.setWindowPlacement([this](uint32_t window) -> std::optional<InstancePlacement> {
        // This instance's own placement is read straight from the frame; only a different number
        // is asked over the channel. An empty answer means that the other instance could not be
        // reached or that there is no frame here yet.
        if (window != m_nwin) {
            try {
                return CInstanceBlock::UnpackPlacement(platform::InstanceLink(window).send(platform::WM_QUERYPLACEMENT));
            } catch (const platform::InstanceChannelError &) {
                return std::nullopt;
            }
        }
        if (!m_frame)
            return std::nullopt;
        const QRect r = m_frame->normalGeometry();
        InstancePlacement p;
        // Minimized is tested first, then maximized, and 1 stands for the remaining states. The
        // rectangle comes from normalGeometry(), so a maximized window still reports the place it
        // returns to.
        p.showCmd = m_frame->isMinimized() ? 2 : m_frame->isMaximized() ? 3 : 1;
        // QRect::right() and bottom() name the last pixel inside, so 1 is added to get an
        // exclusive edge. A window at left 100 with width 800 has right() 899 and is stored as
        // 900; the placer below takes 900 - 100 and gets the width 800 back.
        p.left = r.left(), p.top = r.top(), p.right = r.right() + 1, p.bottom = r.bottom() + 1;
        return p;
    });
    m_instances.setWindowPlacer([this](uint32_t window, const InstancePlacement &p) {
        // Only this instance's own window is moved; a request for another number is ignored. The
        // showCmd of the placement is not applied here.
        if (m_frame && window == m_nwin)
            m_frame->setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    });
    m_instances.setPurgeReport([this](const std::string &text) {
        if (IsOptionOn(opt::kGenericDbg))
            QWSMessageBox(text, msgbox::kOk);
    });
}

// Without the table the instance runs alone: the user is told once, as the run starts.
void COrvexwsApp::WarnNoInstanceTable(const std::string &why)
{
    const std::string text = "The table of running instances cannot be used (" + why +
                             "). This window does not see the program's other windows, and they do not see it.";
    std::fprintf(stderr, "orvexws: %s\n", text.c_str());
    // With an automatic exit set, the message goes to stderr only, since a box would hold up a run
    // that is meant to end by itself.
    if (m_model.m_wAutoExit == 0)
        QWSMessageBox(text, msgbox::kOk | msgbox::kIconExclamation);
}

// The order matters. The process-wide hooks go first, so none of them calls into a half-destroyed
// object. DialogFocus and BlockedClose hold on to the frame they were built with and go before it,
// and the emulation engine goes after the frame.
COrvexwsApp::~COrvexwsApp()
{
    session::setTraceSwitch({});
    session::setTraceSink({});
    platform::MessageQueue::instance().setFilter({});
    m_channel.reset();
    m_scripts.reset();
    m_dialogFocus.reset();
    m_blockedClose.reset();
    m_frame.reset();
    m_emulator.reset();
    // The dialog host and the profile shell are withdrawn only if they are still the ones this
    // object registered; one that has been put in their place since stays registered.
    if (m_dialogHost && dialogHost() == m_dialogHost.get())
        SetDialogHost(nullptr);
    if (&session::profile::shell() == m_profileShell.get())
        session::profile::setProfileShell(nullptr);
    if (g_theApp == this)
        g_theApp = nullptr;
}

// Built at the first request and kept. It is given functions rather than pointers for the view and
// the profile, so it finds the current ones at each use and gets null while there is no frame or
// session.
ProgramMedia &COrvexwsApp::media()
{
    if (!m_media)
        m_media = std::make_unique<ProgramMedia>(
            *this,
            [this]() -> QWidget * { return m_frame ? static_cast<QWidget *>(m_frame->terminalView()) : nullptr; },
            [this]() -> session::profile::CProfile * {
                FrameSession *session = m_frame ? m_frame->session() : nullptr;
                return session ? session->Profile() : nullptr;
            });
    return *m_media;
}

// Records the outcome for ExitInstance(), which returns this code when m_bInitOK is false. Code 0
// is used when the start stops for a good reason, so InitInstance() can return false while the
// process still ends with 0.
void COrvexwsApp::fail(int code)
{
    m_bInitOK = false;
    m_failureCode = code;
}

// Brings the program up in dependent steps: settings, texts, dialogs, engine, frame and session,
// channel, instance table and finally the start-up connection. Each return of false comes after a
// call to fail(), so ExitInstance() has a code to give. The step numbers in the trace are labels
// and do not rise in order.
bool COrvexwsApp::InitInstance(const std::vector<std::string> &args)
{
    StartUpTrace &trace = m_startTrace;
    trace.Step("\nStep 1");
    m_commandLine.m_programFile = args.empty() ? std::string() : args.front();
    // The first argument is the program file and is left out of the rest: {"prog", "/a"} leaves
    // {"/a"}. For an empty list the offset is 0, since stepping past the end would be undefined.
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (!StartUpSettings(rest)) {
        // Another instance took the profile, or new processes run the profiles.
        fail(0);
        return false;
    }
    trace.Step("\nStep 2: dwAutoTimer=%u", m_commandLine.dwAutoTimer);
    SetMsgBoxTimer(m_commandLine.dwAutoTimer);
    m_profileShell->app.cfgIniPath = m_settings.m_strCfgIniPath;
    m_profileShell->app.cfgIniWritePath = m_settings.m_strCfgIniWritePath;
    // The link's mode word starts from the algorithm the settings name.
    SetEncryptMode(true, ConfiguredAlgorithm());
    trace.Step("\nStep 3- Prior to logo");
    ShowLogo();
    trace.Step("\nStep 4- After logo");
    trace.Step("\nStep 5: m_nwin=%u- prior to loading resource DLL", m_nwin);
    if (!registerResources()) {
        trace.Step("\nStep 5 failed <<<<<<<<<<<<<");
        return false;
    }
    trace.Step("\nStep 6- After resource DLL");
    InstallDialogs();
    ApplyAppLook(ReadAppLook(m_settings).look);
    trace.Step("\nStep 16");
    m_bSocketsReady = true;
    trace.Step("\nStep 17: diagnostic mode %s", IsDiagnosticMode() ? "on" : "off");
    trace.Step("\nStep 20: szClassName ='%s'", terminal::defaultTablePath().string().c_str());
    // The engine has to exist before the frame, whose view points at it. createEmulator() has
    // already told the user and set the exit code when it returns false.
    if (!createEmulator())
        return false;

    openSessionList();

    trace.Step("\nStep 21: emuclass=%p", static_cast<void *>(m_emulator.get()));
    // Both factories are optional. Without a view factory the frame is given null, and without a
    // session factory no session is set, which is why the later steps test session() before using
    // it.
    m_frame = std::make_unique<CMainFrame>(*this, viewFactory ? viewFactory(*this) : nullptr);
    // Closing the frame only posts the quit message; the loop in Run() then ends and the clean-up
    // follows from there.
    m_frame->onClosed = [] { platform::postQuitMessage(0); };
    m_dialogFocus = std::make_unique<DialogFocus>(*m_frame, *m_frame->background()->view());
    m_blockedClose = std::make_unique<BlockedClose>(*m_frame, [this] { return m_frame->IsCloseAsking(); });
    if (sessionFactory)
        m_frame->SetSession(sessionFactory(*this, *m_frame));
    BindProfileSettings();
    takeQueuedSession();
    trace.Step("\nStep 25: pMainFrame=%p, Profile=%p, emuwin=%p", static_cast<void *>(m_frame.get()),
               static_cast<void *>(m_frame->session()), static_cast<void *>(m_frame->terminalView()));
    trace.Step("\nStep 22");
    LoadPrinterSettingsFromProfileFile();
    trace.Step("\nStep 23");
    m_model.LoadGeneralCfgFromProfileFile();
    try {
        // Needs the frame's id, so it cannot come before the frame. On failure m_channel stays
        // empty.
        m_channel = std::make_unique<platform::InstanceChannel>(m_nwin, m_frame->id());
    } catch (const platform::InstanceChannelError &e) {
        // Without its channel the instance runs on; others cannot reach it.
        std::fprintf(stderr, "orvexws: %s\n", e.what());
    }
    // Listed as running before it registers, so that no other instance takes its entry for
    // one left by a dead instance.
    SetAppMainWindow(m_nwin);
    AppInstanceRunning(m_settings.appName());
    std::string keyboard;
    GetKbd(&keyboard);
    trace.Step("\nStep 30");
    session::AdjustCharTablesForKeyboard(keyboard);
    trace.Step("\nStep 31- Profile=%p", static_cast<void *>(m_frame->session()));
    // Stays empty when the frame has no session, and the instance is then registered without a
    // profile file.
    const std::string profile = m_frame->session() ? m_frame->session()->ProfileFile() : std::string();
    trace.Step("\nStep 33");
    // A new window stands one caption button to the right of the first and one caption lower.
    const QStyle *style = m_frame->style();
    m_instances.setCascadeStep(style->pixelMetric(QStyle::PM_TitleBarButtonSize),
                               style->pixelMetric(QStyle::PM_TitleBarHeight));
    m_instances.RegisterInstance(profile, "", "", 0, keyboard, m_nwin, uint16_t(HostInstanceNumber()), 0, 0);
    std::string why;
    // Gathers what went wrong with the table and with the registration, the table first. Two
    // reasons "A" and "B" become "A; B", a single one stands alone, and with none the string stays
    // empty and no warning is given.
    for (const std::string &reason : {m_instanceTable.openError(), m_instances.lastError()})
        if (!reason.empty())
            why += (why.empty() ? "" : "; ") + reason;
    if (!why.empty())
        WarnNoInstanceTable(why);
    trace.Step("\nStep 26");
    m_frame->UpdateTitle();
    trace.Step("\nStep 27");
    m_frame->ShowBarsAsStored();
    trace.Step("\nStep 29");
    RestoreWindowPlacement();
    m_frameStoreWarmUp.start(*m_frame);
    trace.Step("\nStep 35");
    // Full screen is only noted here. RestorePendingLayout() carries it out and clears the note,
    // so it happens once, whichever caller comes first.
    m_bFullScreenPending = m_model.m_bFullScreen;
    // The installed version the web update compares its offers with; a new version's first
    // start also ends its update ("Complete"). No release notes ship, so nothing is asked.
    SaveVersion(m_wVersion, m_settings.appName(), "", "Windows");
    trace.Step("\nStep 34");
    platform::sendMessage(m_frame->id(), wm::WM_SETMESSAGESTRING, kIdleMessage);
    trace.Step("\nStep 41- m_wAutoExit=%u", unsigned(m_model.m_wAutoExit));
    // Zero means that the program does not end by itself. Any other value is taken as seconds, so
    // 30 starts a timer of 30 seconds on the frame.
    if (m_model.m_wAutoExit != 0)
        m_frame->setTimer(timer::kAutoExit, std::chrono::seconds(m_model.m_wAutoExit));
    trace.Step("\nStep 36");
    trace.Step("\nStep 37");
    trace.Step("\nStep 38");
    trace.Step("\nStep 39- prior to ExecuteConnection() (if required)");
    // Qt opened its plugins for the frame, and binding them read the libraries' symbol tables
    // again: those pages go before the connection draws the host's first screen.
    platform::releaseLoaderTables();
    // The session starts up only when the command line's links call for it and a session exists.
    // The links are applied first because a modem call changes the profile that the connection
    // then uses.
    if (ApplyStartUpLinks(m_commandLine, *linkFeatures))
        if (FrameSession *session = m_frame->session())
            session->StartUp();
    trace.Step("\nStep 40- after ExecuteConnection()");
    // Told once the start-up connection is under way, which a box before it would hold up.
    WarnRefusedFolders(m_model.m_wAutoExit != 0);
    WarnSentDataDump(theDebug, m_model.m_wAutoExit != 0);
    // Without a start-up connection the layout is still the stored one.
    RestorePendingLayout();
    trace.Step("\nStep 42");
    trace.End();
    // Pairs with the start() made before the connection, so InitInstance() does not return while
    // the warm-up is outstanding.
    m_frameStoreWarmUp.wait();
    return true;
}

void COrvexwsApp::InstallDialogs()
{
    m_dialogHost = std::make_unique<AppDialogHost>(*this);
    SetDialogHost(m_dialogHost.get());
    m_activity.unsupportedDialog = [this](const std::string &text, const std::string &detail, int required,
                                          int present) {
        // The parent is read when the report is shown, not when the callback is installed. A
        // report raised before the frame exists, such as during the engine's construction, simply
        // has no parent.
        CUnsuppDlg report(text, detail, false, uint16_t(required), uint16_t(present), m_frame.get());
        report.DoModal();
        return report.m_bDontShow;
    };
}

void COrvexwsApp::openSessionList()
{
    try {
        // On failure the pointer stays null, so users of the list must test it.
        m_sessionList = std::make_unique<session::profile::SessionListBlock>();
    } catch (const std::exception &e) {
        // The instance runs on; it cannot start others on its session (the frame says so).
        std::fprintf(stderr, "orvexws: the session list cannot be opened: %s\n", e.what());
    }
}

void COrvexwsApp::takeQueuedSession()
{
    FrameSession *session = m_frame->session();
    session::profile::CProfile *profile = session ? session->Profile() : nullptr;
    // The taken profile names its host, so the start-up connects to it.
    if (profile && profile->TakeQueuedProfile())
        CDebug::TrzPrintf(theDebug, "\nTook the session queued for a new instance: %s", profile->m_server.c_str());
}

void COrvexwsApp::OnTerminationRequest()
{
    m_bTerminationRequested = true;
    SetLibraryBoxHandler(nullptr);
    // Open modal dialogs are rejected so that the calls waiting in them return. The close request
    // is posted afterwards and is handled from the message queue, not in the middle of this loop.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    if (m_frame)
        platform::postMessage(m_frame->id(), wm::WM_CLOSEREQUEST);
    else
        platform::postQuitMessage(0);
}

// Gives nothing once the script has been played, so the start-up script is not offered a second
// time.
std::string COrvexwsApp::StartProgram() const { return m_bScriptPlayed ? std::string() : m_commandLine.m_strScript; }

void COrvexwsApp::PlayStartProgram() { PlayStartUpScript(m_commandLine, *linkFeatures, m_bScriptPlayed); }

void COrvexwsApp::RestorePendingLayout()
{
    if (!m_bFullScreenPending || !m_frame)
        return;
    // Cleared before the frame changes, so a call that arrives while full screen is being entered
    // returns at once. Without a frame the note is kept for a later call.
    m_bFullScreenPending = false;
    if (!m_frame->IsFullScreen())
        m_frame->EnterFullScreen();
}

bool COrvexwsApp::registerResources()
{
    try {
        // Every table is added before the first text is needed, so a clash shows at start.
        RegisterProgramStrings();
        return true;
    } catch (const std::logic_error &e) {
        // These messages are written out here instead of being looked up, since the tables they
        // would come from have just failed to load.
        std::fprintf(stderr, "orvexws: the program's texts cannot be loaded: %s\n", e.what());
        QWSMessageBox(std::string("The program's texts cannot be loaded: ") + e.what(), msgbox::kOk);
        fail(1);
        return false;
    }
}

bool COrvexwsApp::createEmulator()
{
    const std::filesystem::path table = terminal::defaultTablePath();
    // Shared by both failures: stderr gets the text, the table's path and the reason, while the
    // box and the trace get only the text and the path. It does not set the exit code, which each
    // handler chooses for itself.
    auto refuse = [this, &table](unsigned message, const std::exception &e) {
        const std::string text = std::string(platform::resources::text(message)) + table.string();
        std::fprintf(stderr, "orvexws: %s (%s)\n", text.c_str(), e.what());
        QWSMessageBox(text, msgbox::kOk);
        m_startTrace.Step("\nStep 20 failed: (message='%s')<<<<<<<<<<<<<<<<<<<", text.c_str());
    };
    try {
        // TableFileError has to be caught before std::exception, or an unreadable table would end
        // with 1 instead of -1.
        m_emulator = std::make_unique<terminal::EmuClass>(table, *m_emuHost);
        return true;
    } catch (const terminal::TableFileError &e) {
        // A script may test the code: -1 says the table could not be read.
        refuse(ids::kTableUnreadable, e);
        fail(-1);
    } catch (const std::exception &e) {
        // Without its engine the program cannot do its work: that is a failed start.
        refuse(ids::kEngineMissing, e);
        fail(1);
    }
    return false;
}

// Called for the queue's messages while Run() has it installed. The exiting mark is set first, so
// the filter already knows of it when it judges the closing message itself.
bool COrvexwsApp::FilterMessage(const platform::Message &m)
{
    if (isCloseRequest(m.id))
        m_activity.SetActivity(activity::kExiting, true);
    return m_activity.FilterWhileBusy(m.id, true);
}


long COrvexwsApp::EmulationSend(const uint8_t *bytes, size_t length, uint16_t pacing)
{
    // A serial line never carries the link encryption.
    // The encrypted link writes below the send path: a recording takes the plain bytes here.
    if (session::crypt::CSimpleEncript *link = GetEncryptObj(); link && !session::shell().serialLine()) {
        // Recorded and dumped before the link gets the bytes. The pacing goes to the recording
        // only, as the link's Send() takes none; without a link, or on a serial line, EmuSend()
        // takes both bytes and pacing.
        m_scripts->RecordSend({bytes, length}, pacing);
        theDebug.DumpSent({bytes, length});
        return link->Send(std::span<const uint8_t>(bytes, length));
    }
    return session::EmuSend(bytes, length, 0, pacing);
}


void COrvexwsApp::ShowLogo()
{
    CAuxImgWnd *logo = App_Logo(m_settings.appName(), "QWSLOGO.JPG", 0, true);
    if (!logo || !logo->isVisible())
        return;
    m_startTrace.Step("\nStep 3.1- logo displayed");
    // The beta notice and the progress dots on the picture.
    logo->SetBkMode(1);
    QFont bold("Sans Serif");
    // Pixel sizes rather than point sizes, because the text is set at fixed pixel positions on the
    // picture and must not grow with the screen's resolution.
    bold.setPixelSize(20);
    bold.setBold(true);
    logo->SelectObject(bold);
    logo->SetTextColor(QColor(192, 159, 15));
    logo->TextOutA(150, 182, "Beta Version");
    QFont normal("Sans Serif");
    normal.setPixelSize(10);
    logo->SelectObject(normal);
    logo->SetTextColor(Qt::black);
    std::string version;
    logo->TextOutA(150, 207, "Version " + FmtVersionStr(m_wVersion, version));
    logo->cwRefresh();
    m_startTrace.Step("\nStep 3.2");
    constexpr int kDots = 14;
    // Draws 14 dots 8 pixels apart, from x = 325 to 325 + 8 * 13 = 429. The condition never holds,
    // so each pass waits its full 200 milliseconds, about 2.8 seconds in all, during which
    // messages are still pumped.
    for (int i = 0; i < kDots; ++i) {
        logo->TextOutA(325 + 8 * i, 432, ".");
        logo->cwRefresh();
        platform::pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    }
}

// Serves both the timed background check and the query the user asks for. In the background, true
// means only that WebQuery() was called, not that an update exists; otherwise the result of
// QueryWeb4Update() is returned.
bool COrvexwsApp::DoWebQuery(bool background)
{
    constexpr uint32_t kOptWebUpgradeDbg = 0x8000;
    CDebug::TrzPrintf(theDebug, "\n<<<<<<< DoWebQuery(START) >>>>>>>>>>>>>\n\tDoWebQuery()-Step-1");
    // Only the first instance checks in the background, so several open windows do not each query.
    // A query that is not in the background skips this test.
    if (background && !IsFirstInstance({}, true, nullptr)) {
        CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-1-: exit");
        return false;
    }
    CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-2");
    const bool debug = IsOptionOn(kOptWebUpgradeDbg) != 0;
    if (background && debug && QWSMessageBox("Abort the Web procedure ?", msgbox::kYesNo) == msgbox::kIdYes) {
        CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-2: aborted");
        return false;
    }
    CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-3\n\tDoWebQuery()-Step-4");
    // Made at the first query and kept until ExitInstance(). If its constructor throws, the
    // pointer stays empty and the next call tries again. The debug option is read when the object
    // is made, so a later change does not reach it.
    if (!m_pQWSInet) {
        try {
            // The integer division drops the last two digits of the version, so 1234 would be
            // passed as 12.
            m_pQWSInet = std::make_unique<CQWSInetObj>(m_settings.appName(), uint16_t(m_wVersion / 100), debug, "",
                                                       MakeWebUpdateDialogs());
            m_pQWSInet->SetConfiguration(StoredWebUpdateConfiguration(m_settings));
            m_pQWSInet->onConfigurationChanged = [this](uint32_t flags) {
                StoreWebUpdateConfiguration(m_settings, flags);
            };
        } catch (const std::exception &e) {
            // No lock file for the query semaphore: the program runs on without a web update.
            CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-4- no web update: %s", e.what());
            return false;
        }
    }
    CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-5- m_pQWSInet=%p", static_cast<void *>(m_pQWSInet.get()));
    {
        // The hosts the update's posts tell of, from the recent connections.
        const session::profile::CMruList recent;
        std::unique_ptr<CHostEntry> newest, last, most;
        recent.FindLatestEntries(&newest, &last, &most);
        m_pQWSInet->SetHostData(newest.get(), last.get(), most.get());
    }
    bool rc;
    if (background) {
        CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-6");
        m_pQWSInet->SetBackGround(true);
        CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-7 (prior to WebQuery())");
        m_pQWSInet->WebQuery();
        CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-8 (after WebQuery())");
        rc = true;
    } else {
        CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-9 (prior to QueryWeb4Update())");
        rc = m_pQWSInet->QueryWeb4Update();
        CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-10 (after QueryWeb4Update())");
    }
    CDebug::TrzPrintf(theDebug, "\n\tDoWebQuery()-Step-11- bRc=%s\n<<<<<<< DoWebQuery(END) >>>>>>>>>>>>>",
                      rc ? "TRUE" : "FALSE");
    return rc;
}

void COrvexwsApp::ResetKeepAlive() { m_keepAlive.NoteTraffic(support::TickCount()); }

void COrvexwsApp::CheckKeepAlive()
{
    if (!m_frame || !m_frame->IsConnected() || !m_frame->session())
        return;
    // Set again at each check, so a changed interval takes effect at the next idle pass without a
    // reconnect. ResetKeepAlive() supplies the time of the last traffic from the same tick source
    // that Check() is given here.
    m_keepAlive.SetInterval(m_model.m_dwKeepAliveMs);
    if (m_keepAlive.Check(support::TickCount()))
        m_frame->session()->SendKeepAliveReport();
}

void COrvexwsApp::RequestHostReportWhileUnknown()
{
    if (!m_frame || !m_frame->IsConnected() || !m_frame->session() || !m_frame->terminalView())
        return;
    const session::profile::CProfile *profile = m_frame->session()->Profile();
    // Asks only while both the account and the program are empty; as soon as either is known the
    // requests stop. OnIdle() calls this on each pass, so the test is what ends them.
    if (profile && profile->m_strHostAccount.empty() && profile->m_strHostProgram.empty())
        m_frame->terminalView()->RequestHostReport();
}

bool COrvexwsApp::OnIdle(int count)
{
    (void)count;
    if (m_mustabort)
        return false;
    CheckKeepAlive();
    RequestHostReportWhileUnknown();
    if (m_frame)
        m_frame->UpdatePanes();
    // The socket is armed again only when start-up has finished with the sockets, no session is
    // closing and neither of the two activities in the mask is running. The hook is optional and
    // is tested last, just before the call.
    if (m_bSocketsReady && !m_bClosingSession &&
        !m_activity.IsActivity(activity::kSocketClose | activity::kDisconnecting) && rearmEmulationSocket)
        rearmEmulationSocket();
    return false;
}

int COrvexwsApp::Run()
{
    m_bRunning = true;
    // The filter captures this object, so it is taken off again once the loop has ended, and once
    // more in the destructor.
    platform::MessageQueue::instance().setFilter([this](const platform::Message &m) { return FilterMessage(m); });
    App_Logo({}, {}, 2000, true);
    // The frame is the timer's context, so Qt drops the call if the frame is destroyed within the
    // delay. The abort flag is tested when the timer fires, as it may have been set in the
    // meantime.
    QTimer::singleShot(kBackgroundWebQueryDelay, m_frame.get(), [this] {
        if (!m_mustabort)
            DoWebQuery(true);
    });
    int code = 0;
    if (!m_mustabort) {
        ApplyEmulationMode();
        code = platform::runMessageLoop([this](int count) { return OnIdle(count); });
    }
    platform::MessageQueue::instance().setFilter({});
    AppInstanceHalted(m_settings.appName());
    (void)code;
    // The process code comes from ExitInstance(), not from the loop, whose own code is set aside.
    return ExitInstance();
}

uint16_t COrvexwsApp::GetWtsClientId()
{
    // The id is fetched once and kept with the helper that supplied it. ReleaseWtsClientId() hands
    // it back and drops the helper, so a later call here fetches an id anew; a release without an
    // earlier fetch does nothing.
    if (!m_pWTS) {
        m_pWTS = std::make_unique<CWork4WTS>();
        m_pWTS->SetClientId(&m_wWtsClientId, 1);
    }
    return m_wWtsClientId;
}

void COrvexwsApp::ReleaseWtsClientId()
{
    if (!m_pWTS)
        return;
    m_pWTS->ResetClientId(m_wWtsClientId);
    m_pWTS.reset();
}

void COrvexwsApp::ApplyEmulationMode()
{
    // Only ever locks: with the option off, the engine's mode is left as it is.
    if (m_emulator && IsGenOptionOn(gen::kOldEmulationMode))
        m_emulator->LockSyncMode(true);
}

// The clean-up runs before the start's outcome is looked at, so a failed start also gives back its
// client id and instance slot. An unreadable table, for example, has left -1 through fail(), and
// that is what is returned here.
int COrvexwsApp::ExitInstance()
{
    App_Logo({}, {}, 0, true);
    // Downloads still running end here and remove what they had written.
    m_pQWSInet.reset();
    ReleaseWtsClientId();
    FreeInstanceSlot();
    // The engine stays until the destructor has closed the frame: the view still points at it.
    if (!m_bInitOK)
        return m_failureCode;
    m_bSocketsReady = false;
    return 0;
}

} // namespace app::ui
