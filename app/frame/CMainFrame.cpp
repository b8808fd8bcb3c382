// The main frame; see CMainFrame.h.
#include "app/frame/CMainFrame.h"

#include "support/FirstInstance.h"
#include "serial/CSerial.h"

#include "shell/COptionWords.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/frame/CaptureStrings.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameBackground.h"
#include "app/frame/DesignerHostLink.h"
#include "app/frame/FrameDesigner.h"
#include "app/frame/FrameResources.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"
#include "app/widgets/MainWindow.h"
#include "app/diagnostics/DiagnosticTools.h"
#include "app/diagnostics/SerialLoopTest.h"
#include "app/peripherals/SerialSessionLine.h"
#include "app/frame/StatusTexts.h"

#include "platform/messagepump.h"
#include "support/CQWSInetObj.h"
#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "app/peripherals/ProgramMedia.h"
#include "app/peripherals/ProgramRemoteGui.h"
#include "connection/RemoteGuiSink.h"
#include "session/profile/CProfile.h"
#include "session/profile/ProfileShell.h"
#include "terminal/CWSWnd.h"
#include "terminal/ScreenSelection.h"
#include "terminal/ui/COrvexwsView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <exception>

namespace app::ui {

namespace {

using platform::LResult;
using platform::Message;
namespace res = platform::resources;

constexpr auto kClockPeriod = std::chrono::seconds(30);
// The receive buffer of the sockets: one read takes at most this much.
constexpr size_t kRxBufSize = 10000;

std::string resText(unsigned id) { return std::string(res::text(id)); }

} // namespace

// The constructor hands this table to MessageTarget, which uses it to find the member for a
// message. WM_COMMAND is bound to OnGuardedCommand rather than OnCommand, so commands arriving as
// messages run inside its exception guard.
const platform::MessageHandler CMainFrame::kHandlers[] = {
    platform::handler<&CMainFrame::OnProfileChange>(wm::WM_PROFILECHANGE),
    platform::handler<&CMainFrame::OnChangeState>(wm::WM_CHANGESTATE),
    platform::handler<&CMainFrame::OnCloseRequest>(wm::WM_CLOSEREQUEST),
    platform::handler<&CMainFrame::OnSafeExit>(wm::WM_SAFEEXIT),
    platform::handler<&CMainFrame::OnEnableWindow>(CInstanceBlock::WM_ENABLE),
    platform::handler<&CMainFrame::OnTitleContains>(WM_TITLECONTAINS),
    platform::handler<&CMainFrame::OnQueryPlacement>(platform::WM_QUERYPLACEMENT),
    platform::handler<&CMainFrame::OnOpenProfile>(wm::WM_OPENPROFILE),
    platform::handler<&CMainFrame::OnDisconnectSession>(wm::WM_DISCONNECTSESSION),
    platform::handler<&CMainFrame::OnDWM>(connection::WM_DWMSOCKET),
    platform::handler<&CMainFrame::OnDelDWM>(wm::WM_DELDWM),
    platform::handler<&CMainFrame::OnCommNotify>(wm::WM_COMMNOTIFY),
    platform::handler<&CMainFrame::OnSerialLineError>(serial::WM_SERIALLINEERROR),
    platform::handler<&CMainFrame::OnModemConnectionLost>(wm::WM_MODEMCONNECTIONLOST),
    platform::handler<&CMainFrame::OnReceiveChar>(wm::WM_RECEIVECHAR),
    platform::handler<&CMainFrame::OnTCPSvrSocket>(wm::WM_TCPSVRSOCKET),
    platform::handler<&CMainFrame::OnSetMessageString>(wm::WM_SETMESSAGESTRING),
    platform::handler<&CMainFrame::OnTimer>(platform::WM_TIMER),
    platform::handler<&CMainFrame::OnGuardedCommand>(wm::WM_COMMAND),
    platform::handler<&CMainFrame::OnCopyData>(platform::WM_COPYDATA),
};

// The designer keeps to the host link it is given here by reference, so m_designerHost has to be
// declared before m_designer in the class: members are made in declaration order, whatever the
// order of this list, and destroyed in reverse.
CMainFrame::CMainFrame(COrvexwsAppCore &app, QWidget *view)
    : MessageTarget(kHandlers), m_app(app), m_rxBuffer(kRxBufSize),
      m_sendChoices(app.m_model.m_ftx, [this] { m_app.m_model.SaveFtxNow(); }),
      m_designerHost(std::make_unique<DesignerHostLink>(*this)),
      m_designer(std::make_unique<FrameDesigner>(app.m_settings, *m_designerHost))
{
    // Registration comes ahead of the menu, the bars and the title made further down, so that
    // texts taken from these tables are there when asked for.
    RegisterFrameStrings();
    RegisterCaptureStrings();
    setObjectName("MainFrame");
    std::function<QSize()> viewPixels;
    // Any widget is accepted as the view, but only a COrvexwsView sets m_terminalView. It stays
    // null for another widget or for none, which is why the code that uses it tests it first.
    if (auto *terminalView = dynamic_cast<terminal::ui::COrvexwsView *>(view)) {
        m_terminalView = terminalView;
        // The terminal keeps its cells at the font's size and the frame centres that picture,
        // unless its font follows the window: then it fills the area.
        viewPixels = [terminalView] {
            // The empty size tells the background that there is no fixed picture to centre.
            if (terminalView->IsAutoFit())
                return QSize();
            const terminal::CWSWnd::Size cells = terminalView->GetScreenSize();
            // The picture's size is cells times cell size: 80 by 25 cells of 9 by 18 pixels make
            // 720 by 450.
            return QSize(cells.cols * terminalView->cellSize().width(), cells.rows * terminalView->cellSize().height());
        };
    }
    // Without a view a plain grey widget takes its place, so the background and the focus proxy
    // below have a widget to work with. autoFillBackground is needed for the palette's window
    // colour to be painted.
    if (!view) {
        view = new QWidget;
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, Qt::darkGray);
        view->setPalette(palette);
    }
    m_view = view;
    // The frame's focus goes on to the view: after a dialog the user types at the host again.
    setFocusProxy(view);
    m_background = new FrameBackground(view, std::move(viewPixels));
    if (m_terminalView)
        m_background->setCursorCell([terminalView = m_terminalView] {
            // The cell's place is worked out afresh at each call: column 10, row 4 with cells of 9
            // by 18 give a rectangle at (90, 72), relative to the view's top left corner.
            const terminal::CWSWnd::Pos at = terminalView->GetCursorPos();
            const QSize cell = terminalView->cellSize();
            return QRect(at.col * cell.width(), at.row * cell.height(), cell.width(), cell.height());
        });
    setCentralWidget(m_background);
    createMenuBar();
    createWindowKeys();
    createToolBar();
    m_clockTurn.setSingleShot(true);
    connect(&m_clockTurn, &QTimer::timeout, this, [this] { refreshClock(); });
    createStatusBar();
    // What the clipboard holds is asked once per change: asking the display's owner of it at
    // every idle pass would cost a round trip each time.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const auto noteClipboard = [this, clipboard] {
        const QMimeData *offered = clipboard->mimeData();
        m_bClipboardHasText = offered && offered->hasText();
        UpdateEditItems();
    };
    connect(clipboard, &QClipboard::dataChanged, this, noteClipboard);
    // dataChanged tells only of later changes, so the clipboard's present content is noted once by
    // hand.
    noteClipboard();
    applyBarSet();
    // Has to follow createMenuBar: checkSaveChoice uses the three save actions without testing
    // that they exist.
    checkSaveChoice(m_app.m_model.m_wSaveOnExit);
    setTimer(timer::kClock, kClockPeriod);
    ReloadMenu();
    UpdateTitle();
    resize(1024, 640);
    SetMainWindowId(id());
}

CMainFrame::~CMainFrame()
{
    // The end of the run: the session file stays only for a session the host still runs.
    if (session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr; profile && !m_bConnected)
        profile->DeleteTempProfile();
    // The id is withdrawn only while it is still this frame's, so a main window registered since
    // then keeps its entry.
    if (MainWindowId() == id())
        SetMainWindowId(0);
}

// Takes ownership of the session; null leaves the frame without one. The new session is stored
// before anything else because the keys, pane, menu and title are then worked out from m_session.
// The session held before is destroyed by the assignment.
void CMainFrame::SetSession(std::unique_ptr<FrameSession> session)
{
    m_session = std::move(session);
    applyCommandKeys();
    setPane(pane::kProfile, m_session ? ProfilePaneText(m_session->ProfileFile()) : std::string());
    // The allowed items are the menu's and the settings', which a session leaves as they
    // were read at the frame's making: only the items that follow the session change.
    UpdateSessionMenu();
    UpdateTitle();
    // The profile is open: a font it fits to the window is fitted from now on, and the view
    // takes the profile's font, size and colours.
    if (session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr) {
        // A pending font fit is turned into an active one and the mark cleared, so the switch is
        // made once. It comes before the notice below, so that the view finds the final setting
        // when OnProfileChange passes the notice on.
        if (profile->m_bFontPending) {
            profile->m_bFontAdjust = 1;
            profile->m_bFontPending = 0;
        }
        platform::sendMessage(id(), wm::WM_PROFILECHANGE, session::profile::change::kReset);
    }
}

// --- bars -------------------------------------------------------------------------------------

void CMainFrame::updateCommandStates()
{
    // Works out the enabled state of every item in m_actions. An item starts from what
    // IsItemAllowed says, and the switch narrows that by connection, session, paste and serial
    // line; items without a case keep the plain answer. OnCommand relies on the result, since it
    // drops a command whose action is disabled.
    const bool othersDisabled = m_app.m_activity.IsWndState(kOthersDisabled);
    const bool connected = m_bConnected;
    const bool haveSession = m_session != nullptr;
    // While the diagnostics object exists it alone answers whether a serial line is open; the
    // session's own line counts only without it.
    const bool serialLineOpen = m_diagnostics ? m_diagnostics->SerialPort() != nullptr
                                              : haveSession && m_session->SerialPort() != nullptr;
    for (const auto &[id, item] : m_actions) {
        const bool allowed = IsItemAllowed(id) != 0;
        bool enabled = allowed;
        switch (id) {
        case cmd::kProfileNew:
        case cmd::kProfileOpen:
            // These two follow the kOthersDisabled state alone; the allowed flag plays no part for
            // them.
            enabled = !othersDisabled;
            break;
        case cmd::kConnect:
            enabled = allowed && haveSession && !connected;
            break;
        case cmd::kModem:
            enabled = allowed && !connected;
            break;
        case cmd::kCopy:
        case cmd::kPaste:
            enabled = allowed && EditItemPossible(id);
            break;
        case cmd::kMarkText:
        case cmd::kSelectAll:
            // A paste in progress types the screen's text: no selection meanwhile.
            enabled = allowed && connected && !IsPasting();
            break;
        case cmd::kDisconnect:
        case cmd::kCapture:
        case cmd::kPrintScreen:
            enabled = allowed && connected;
            break;
        case cmd::kProfileClose:
        case cmd::kProfileSaveAs:
        case cmd::kDisplay:
        case cmd::kProfilePrefs:
        case cmd::kSpecialKeys:
            // The profile's own commands.
            enabled = allowed && haveSession;
            break;
        case cmd::kDesigner:
            // The designer needs a connected session with a login name, no paste under way, and no
            // designer window already open. The same login name is shown as the account in the
            // About box.
            enabled = allowed && !m_designer->IsOpen() && !IsPasting() && connected && haveSession &&
                      !m_session->HostLogin().empty();
            break;
        case cmd::kSendFile:
            enabled = allowed && UpdateDragAccept();
            break;
        case cmd::kProfileSave:
            enabled = haveSession && allowed && m_session->IsChanged();
            break;
        case cmd::kNewInstance:
            enabled = allowed && NewInstanceAllowed();
            break;
        case diag::kSerialRead:
        case diag::kSerialStats:
            enabled = allowed && serialLineOpen;
            break;
        case diag::kComPortTest:
            // The port test opens a line of its own.
            enabled = allowed && !serialLineOpen;
            break;
        default:
            break;
        }
        item->setEnabled(enabled);
    }
    // The designer's commands that need the host (the test run, sending) follow the session too.
    if (m_designer)
        m_designer->SessionChanged();
}

// The state part of the rule for copy and paste, shared by updateCommandStates and UpdateEditItems
// so that both give the same answer. Copy needs a selection; any other id is treated as paste,
// which needs text on the clipboard and the selection mode off.
bool CMainFrame::EditItemPossible(int id)
{
    if (!m_bConnected || IsPasting() || !m_terminalView)
        return false;
    const terminal::ScreenSelection &selection = terminal::ScreenSelection::process();
    if (id == cmd::kCopy)
        return selection.exists();
    return !selection.selectMode() && m_bClipboardHasText;
}

// Refreshes two items instead of the whole menu, which is enough when only the clipboard has
// changed. The allowed flag is applied here because EditItemPossible does not look at it.
void CMainFrame::UpdateEditItems()
{
    for (int id : {cmd::kCopy, cmd::kPaste})
        if (QAction *item = action(id))
            item->setEnabled(IsItemAllowed(id) != 0 && EditItemPossible(id));
}

// The three choices act as a radio group: one is checked, the other two cleared, and the command
// id itself is stored as the setting. The actions must exist already. The constructor calls this
// too, with the stored value.
void CMainFrame::checkSaveChoice(int id)
{
    for (int choice : {cmd::kSaveAsk, cmd::kSave, cmd::kNoSave})
        action(choice)->setChecked(choice == id);
    m_app.m_model.m_wSaveOnExit = uint16_t(id);
    NoteSettingsChanged();
}

// --- caption ----------------------------------------------------------------------------------

std::string CMainFrame::GetSessionText()
{
    // Done here so that it is repeated whenever the title is built, also when the function then
    // returns early.
    UpdateDragAccept();
    const session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr;
    // Without a profile there is no session to name.
    if (!profile)
        return {};
    // The host's title is forgotten once the connection is gone, so it cannot reappear on the next
    // one.
    if (!m_bConnected)
        m_strHostTitle.clear();
    // While connected, a title set by the host goes before the profile's own title mode.
    if (m_bConnected && !m_strHostTitle.empty())
        return m_strHostTitle;
    namespace sp = session::profile;
    const int mode = profile->m_nTitleMode;
    // Without a connection the text is the prefix and the window number, as there is no link to
    // name; only a fixed title is shown in either state. The switch below is therefore reached
    // when connected or with a fixed title.
    if (!m_bConnected && mode != sp::kTitleFixed)
        return resText(ids::kSessionPrefix) + std::to_string(m_app.m_nwin);
    switch (mode) {
    case sp::kTitleAccount:
        if (profile->m_strHostAccount.empty())
            return {};
        // Account "staff" with number 7 gives "[staff=7]".
        return "[" + profile->m_strHostAccount + "=" + std::to_string(profile->m_wHostAccountNumber) + "]";
    case sp::kTitleProgram:
        return "<" + profile->m_strHostProgram + ">";
    case sp::kTitleFixed:
        return profile->m_strFixedTitle;
    default:
        break;
    }
    // The remaining modes name the link, followed by the session number in brackets: link "alpha"
    // and session 12 give "alpha[12]". Number 0 adds nothing.
    std::string text = m_session->LinkText();
    if (m_session->SessionNumber() != 0)
        text.append("[").append(std::to_string(m_session->SessionNumber())).append("]");
    return text;
}

void CMainFrame::ShowConnectionState()
{
    std::string state = resText(ids::kNotConnected);
    if (m_bConnected && m_session) {
        state = resText(ids::kConnectedTo) + m_session->LinkText();
        if (m_session->SessionNumber() != 0)
            state.append("[").append(std::to_string(m_session->SessionNumber())).append("]");
    }
    // The text is cut before it is measured, so a long link name cannot widen the pane without
    // limit.
    if (state.size() > 80)
        state.resize(80);
    setPane(pane::kState, state);
    QLabel *statePane = m_panes[pane::kState];
    // The pane never gets narrower than its set width and grows for a longer text: with a set
    // width of 120, a text of 150 pixels needs 158, while one of 90 needs 98 and keeps 120.
    // layoutPanes has to follow, since the minimum may have changed.
    statePane->setMinimumWidth(std::max(m_paneWidths[pane::kState],
                                        statePane->fontMetrics().horizontalAdvance(statePane->text()) + 8));
    layoutPanes();
    UpdateTitle();
}

void CMainFrame::UpdateTitle()
{
    // Without a window number the present caption is left as it is.
    if (m_app.m_nwin == 0)
        return;
    // The caption is put together from left to right: session text, host process, program title,
    // server version. Connected with the fixed title "Payroll" and process 4711 it begins
    // "Payroll-[PID=4711] - ".
    std::string title = GetSessionText();
    // A serial line's session number is no process of the host.
    if (m_bConnected && m_session && !m_session->HasSerialLine() && m_session->HostProcess() != 0)
        title += "-[PID=" + std::to_string(m_session->HostProcess()) + "]";
    title += " - " + resText(ids::kProgramTitle);
    if (m_bConnected && m_session)
        title += " [" + VersionInfo(res::text(ids::kVersionTag), m_session->ServerVersion(), 0, {}, false) + "]";
    setWindowTitle(QString::fromStdString(title));
}

void CMainFrame::SetHostTitle(std::string_view title)
{
    // A title that arrives without a connection is dropped, and one kept until then is cleared
    // with it.
    m_strHostTitle = m_bConnected ? std::string(title) : std::string();
    UpdateTitle();
}

// --- commands ---------------------------------------------------------------------------------

// Whatever a command starts (a dialog, a question, a transfer) may fail with an exception; it
// is reported and the session goes on, since nothing a menu item starts may end the program.
LResult CMainFrame::OnGuardedCommand(const Message &m)
{
    try {
        return OnCommand(m);
    } catch (const std::exception &e) {
        QWSMessageBox(fillText(res::text(ids::kCommandFailed), {e.what()}), msgbox::kOk | msgbox::kIconExclamation);
        // A failed command counts as handled, with the same result OnCommand gives for one it has
        // run.
        return 1;
    }
}

LResult CMainFrame::OnCommand(const Message &m)
{
    // During a forced close commands are swallowed and reported as handled, so none starts new
    // work.
    if (m_bForcedClose)
        return 1;
    CheckKbdLayout();
    const int id = int(m.wParam);
    if (id == cmd::kSerialTest) {
        // Asked for by "/SERIAL_TEST", also outside the diagnostic mode.
        StartSerialTest();
        return 1;
    }
    // A command without an action, or with a disabled one, ends here with 0, even if it was sent
    // as a message and not picked from the menu. The window list's ids are let through without
    // that test; the default branch hands them to OnWindowList.
    if (!action(id) || !action(id)->isEnabled()) {
        if (id < cmd::kWindowFirst || id > cmd::kWindowLast)
            return 0;
    }
    switch (id) {
    case cmd::kSaveAsk:
    case cmd::kSave:
    case cmd::kNoSave:
        checkSaveChoice(id);
        break;
    case cmd::kExit:
        close();
        break;
    case cmd::kCloseAll:
        m_app.m_instances.BroadcastCloseRequest(0);
        break;
    case cmd::kToolBar:
    case cmd::kStatusBar:
        OnBarCheck(id);
        break;
    case cmd::kMenuBar:
    case cmd::kViewFrame:
        OnToggleBarOption(id);
        break;
    case cmd::kFullScreen:
        OnFullScreen();
        break;
    case cmd::kConnect:
        // m_session is used untested: updateCommandStates enables this item only with a session,
        // and the check above has dropped a disabled one.
        m_session->DoConnectDialog();
        break;
    case cmd::kDisconnect:
        OnDisconnect();
        break;
    case cmd::kNewInstance:
        // Another instance may have taken the host's last session since the item was drawn.
        if (NewInstanceAllowed())
            StartNewInstances(1);
        break;
    case cmd::kSendFile:
        RunSendDlg();
        break;
    case cmd::kCapture:
        OnCapture();
        break;
    case cmd::kModem:
        // The modem item is enabled without regard to a session, so the test has to be made here.
        if (m_session)
            m_session->ModemConnect();
        break;
    case cmd::kDialEntry:
        if (m_session)
            m_session->SelectDialEntry();
        break;
    case cmd::kModemList:
        EditModemList(m_app.m_settings, this);
        break;
    case cmd::kPrintSetup:
        if (COrvexwsApp *program = theApp())
            program->printers().OnFilePrintSetup();
        break;
    case cmd::kPrintScreen:
        OnPrintScreen();
        break;
    case cmd::kDesigner:
        OnDesigner();
        break;
    case cmd::kDisplay:
        OnDisplay();
        break;
    case cmd::kProfilePrefs:
        OnProfilePreferences();
        break;
    case cmd::kSpecialKeys:
        OnSpecialKeys();
        break;
    case cmd::kPreferences:
        OnPreferences(0);
        break;
    case cmd::kRegExport:
    case cmd::kRegImport:
        RunRegistryDialog(id == cmd::kRegImport ? 1 : 0);
        break;
    case cmd::kResetDefaults:
        OnResetDefaults(true);
        break;
    case cmd::kProfileNew:
        OnProfileNew();
        break;
    case cmd::kProfileOpen:
        OnProfileOpen();
        break;
    case cmd::kProfileClose:
        OnProfileClose();
        break;
    case cmd::kProfileSave:
        OnProfileSave();
        break;
    case cmd::kColors:
        OnColors();
        break;
    case cmd::kFontUp:
    case cmd::kFontDown:
        OnFontStep(id == cmd::kFontUp);
        break;
    case cmd::kHelpIndex:
    case cmd::kContextHelp:
        OnHelp(id);
        break;
    case cmd::kAbout:
        OnAppAbout();
        break;
    case cmd::kProfileSaveAs:
        OnProfileSaveAs();
        break;
    default:
        // The order matters: the window range is taken first, then OnEditCommand has its turn, and
        // only an id it declines reaches OnDebugCommand.
        if (id >= cmd::kWindowFirst && id <= cmd::kWindowLast)
            OnWindowList(id);
        else if (!OnEditCommand(id))
            OnDebugCommand(id);
        break;
    }
    return 1;
}

void CMainFrame::OnDesigner()
{
    if (m_designer->IsOpen())
        return;
    // Without a terminal view the rectangle stays null; otherwise it is the view's area in screen
    // coordinates.
    QRect over;
    if (m_terminalView)
        over = QRect(m_terminalView->mapToGlobal(QPoint(0, 0)), m_terminalView->size());
    // The command stays disabled while the window exists, and comes back when it goes.
    m_designer->Open(over, this, [this] { updateCommandStates(); });
    // Disables the designer's item now that the window is open; the callback given to Open runs
    // the same update when the window goes.
    updateCommandStates();
}

void CMainFrame::OnEditPasteCmd()
{
    // The view types the clipboard one character per step; the first step starts it.
    if (m_terminalView && m_app.m_activity.FilterWhileBusy(wm::WM_EDITPASTE, true))
        m_terminalView->EditPaste(0);
}

// --- private messages -------------------------------------------------------------------------

LResult CMainFrame::OnTimer(const Message &m)
{
    switch (m.wParam) {
    case timer::kClock:
        OnClockTimer();
        break;
    case timer::kDisconnectWait:
        OnDisconnectWaitTimer();
        break;
    case timer::kAutoExit:
        // Posted rather than handled here, so the close starts from the message loop after this
        // timer's handler has returned.
        platform::postMessage(id(), wm::WM_CLOSEREQUEST);
        break;
    case timer::kAutoSave:
        // Stopped before the save, so one change leads to one save and not to one per period. The
        // class name is needed because QObject has a killTimer of its own.
        MessageTarget::killTimer(timer::kAutoSave);
        m_app.m_model.SaveSettings(false, false);
        break;
    case timer::kEmulationTest:
        if (m_serialTest)
            m_serialTest->PeriodElapsed();
        break;
    default:
        break;
    }
    return 0;
}

LResult CMainFrame::OnChangeState(const Message &m)
{
    // The former state is kept so that work tied to a change runs only when the state really
    // turns. A repeated notice of the same state still redraws the menu, tool bar, panes and
    // title, but does not restart the connection time or announce the session again.
    const bool wasConnected = m_bConnected;
    m_bConnected = m.wParam == 1;
    m_app.m_activity.SetActivity(activity::kStateChange, false);
    // Whether the host ends its print jobs is learnt again on each connection.
    m_app.SetGenOption(gen::kHostEndsJobs, false);
    if (m_bConnected && !wasConnected) {
        m_bStopped = false;
        m_app.SetExtOption(ext::kFirstPrintOff, true);
        m_connectedSince = std::chrono::steady_clock::now();
        if (m_remoteGui)
            m_remoteGui->connection().ResumeReading();
    }
    // The end of the session ends the line tests.
    if (!m_bConnected && m_serialTest)
        m_serialTest->Stop();
    ReloadMenu();
    if (m_bConnected)
        setToolBarButtons(kToolBarConnectedButtons.data(), kToolBarConnectedButtons.size());
    else
        setToolBarButtons(kToolBarIdleButtons.data(), kToolBarIdleButtons.size());

    ShowConnectionState();
    setPane(pane::kVersion, m_session ? VersionInfo(res::text(ids::kVersionTag), m_session->ServerVersion(), 0, {}, true)
                                      : std::string());
    setPane(pane::kMessage, "");
    m_background->setConnected(m_bConnected);
    RecalcLayout();
    if (m_session) {
        // The host's name is given only while connected and is empty otherwise, so the entry shows
        // whether this instance has a live session. It is written before updateCommandStates,
        // which asks NewInstanceAllowed.
        UpdateInstanceEntry(m_session->ProfileFile(), m_bConnected ? m_session->HostName() : "",
                            m_session->HostAddress(), m_session->Port(), std::nullopt);
        // This session counts among the host's now.
        updateCommandStates();
    }
    if (m_terminalView && m_bConnected != wasConnected)
        m_terminalView->EnableBlinkTimer(m_bConnected);
    // The session is told last, when the frame's bars, panes and view already show the connected
    // state.
    if (m_session && m_bConnected && !wasConnected)
        m_session->SessionConnected();
    if (wasConnected && !m_bConnected) {
        m_bSessionEnded = true;
        // A close that was waiting for the session's end goes first. Otherwise the program exits
        // only if automatic exit is set or the session says that its end is the end of the run; in
        // the remaining case the frame stays open without a connection.
        if (m_bCloseAfterSessionEnd) {
            // The close waited for the session's end; it goes on from the message loop.
            m_app.m_activity.SetActivity(activity::kSession, false);
            platform::postMessage(id(), wm::WM_SAFEEXIT);
        } else if (m_app.IsAutoExit() || (m_session && m_session->EndsTheRun())) {
            platform::postMessage(id(), wm::WM_SAFEEXIT);
        }
    }
    // The sender gets its own lParam back as the result.
    return m.lParam;
}

LResult CMainFrame::OnProfileChange(const Message &m)
{
    // Codes 13 and 8999 leave the profile with nothing to save: Save is disabled and the settings
    // are not marked as changed. Any other code counts as a change. Code 3, for example, enables
    // Save if the item is allowed, marks the settings and rebuilds the title, but is not passed to
    // the view.
    constexpr int kUnchanged = 13, kSaved = 8999, kTitle = 3, kMenu = 17;
    // The profile may have changed which keys go to the host.
    applyCommandKeys();
    if (QAction *save = action(cmd::kProfileSave))
        save->setEnabled(m.wParam != kUnchanged && m.wParam != kSaved && IsItemAllowed(cmd::kProfileSave));
    if (m.wParam != kUnchanged && m.wParam != kSaved)
        NoteSettingsChanged();
    if (m.wParam == kTitle)
        UpdateTitle();
    else if (m.wParam == kMenu)
        ReloadMenu();
    // The view follows the profile's colours, font, size and modes.
    constexpr int kViewCodes[] = {1, 6, 7, 8, 9, 10, 13, 14, 16};
    // Code 13 is in this list as well, so the view is refreshed even though nothing is left to
    // save. The layout is redone afterwards because a new font or size changes the picture that
    // the background centres.
    if (m_terminalView && std::find(std::begin(kViewCodes), std::end(kViewCodes), int(m.wParam)) != std::end(kViewCodes)) {
        m_terminalView->OnProfileChange(int(m.wParam));
        RecalcLayout();
    }
    return 0;
}

LResult CMainFrame::OnOpenProfile(const Message &m)
{
    // The count is the number of sessions wanted. With 3 asked for, a connected frame starts three
    // new instances; an idle one connects itself and starts two.
    const unsigned count = unsigned(m.wParam);
    if (m_bConnected) {
        if (count > 0)
            StartNewInstances(count);
        return 0;
    }
    showNormal();
    raise();
    activateWindow();
    // The other instances are started only after this frame's own Connect has succeeded; a failed
    // one starts none. A count of 0 just brings the window to the front.
    if (m_session && count > 0 && m_session->Connect() && count > 1)
        StartNewInstances(count - 1);
    return 0;
}

LResult CMainFrame::OnSetMessageString(const Message &m)
{
    // The idle message brings the other panes back; any other message hides them while it is
    // shown.
    const bool idle = m.wParam == kIdleMessage;
    m_panesShown = idle;
    layoutPanes();
    std::string text(m.data.begin(), m.data.end());
    // kIdleMessage serves both as the message number and as the id of the standard text, which
    // stands in when the idle message comes without one. Any other message with empty text leaves
    // the pane empty.
    if (idle && text.empty())
        text = resText(kIdleMessage);
    setPane(pane::kMessage, text);
    return 0;
}

} // namespace app::ui
