// The main frame's close paths: the window's close, the system's end request and another
// instance's close request all end in DoClose, which asks before the session ends; the
// session's end then closes the frame, or, for a link that dropped by itself, takes the host
// session up again as the Reconnection setting says.
#include "app/frame/CMainFrame.h"

#include "app/base/FrameSession.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameDesigner.h"
#include "app/frame/FrameResources.h"
#include "app/frame/FrameStrings.h"
#include "app/widgets/CWaitWnd.h"
#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "session/SessionShell.h"
#include "session/profile/CProfile.h"
#include "session/profile/ProfileStore.h"
#include "terminal/ui/COrvexwsView.h"
#include "shell/CDebug.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/CSettingsModel.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "support/CQWSInetObj.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace app::ui {

namespace {

// The host's own programs at a session's start and end; any other runs the user's work.
bool IsUserProgram(std::string_view program)
{
    if (program.empty())
        return false;
    for (std::string_view own : {"CSI", "LOGON", "NETLOGON"})
        if (session::profile::equalsNoCase(program, own))
            return false;
    return true;
}

// The host and account texts of the reconnection questions.
constexpr size_t kConnectionTextMax = 80;

// How soon an end request the frame could not follow yet is tried again.
constexpr int kCloseRetryMs = 100;

} // namespace

using platform::LResult;
using platform::Message;
namespace res = platform::resources;

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (m_bClosed) {
        event->accept();
        return;
    }
    event->ignore();
    // Shift held on the window manager's close keeps the program: the window's place is kept
    // for the next start instead.
    if (event->spontaneous() && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)) {
        if (COrvexwsApp *program = theApp())
            program->SaveFramePlacementEverywhere();
        return;
    }
    if (IsExitAllowed(true))
        DoClose();
    else
        platform::postMessage(id(), wm::WM_SAFEEXIT);
}

LResult CMainFrame::OnSafeExit(const Message &)
{
    // The system's end request (SIGTERM, SIGINT) may come while a session is being set up or
    // ended, which a close must not cut into: it is tried again until the frame is closed, so
    // that it is never dropped. The questions meanwhile take their default answers.
    if (!DoClose() && !m_bClosed)
        if (COrvexwsApp *program = theApp(); program && program->TerminationRequested())
            QTimer::singleShot(kCloseRetryMs, this, [this] { platform::postMessage(id(), wm::WM_SAFEEXIT); });
    return 0;
}

LResult CMainFrame::OnCloseRequest(const Message &)
{
    if (!m_app.m_activity.FilterWhileBusy(wm::WM_CLOSEREQUEST, true))
        return 0;
    m_bForcedClose = true;
    if (IsExitAllowed(true))
        DoClose();
    else
        platform::postMessage(id(), wm::WM_SAFEEXIT);
    if (!m_bClosed)
        m_bForcedClose = false;
    return 0;
}

bool CMainFrame::IsExitAllowed(bool prompt)
{
    if (m_app.m_activity.IsActivity(activity::kExiting))
        return true;
    if (prompt && m_app.m_activity.IsActivity(activity::kHostProgram | activity::kMediaWait))
        m_app.m_activity.AskToStopActivity();
    return false;
}

bool CMainFrame::DoClose()
{
    CActivity &act = m_app.m_activity;
    if (!IsExitAllowed(false))
        return false;
    if (COrvexwsApp *app = theApp(); app && app->webUpdate() && !app->webUpdate()->Check_B4_Exit())
        return false;
    if (COrvexwsApp *app = theApp(); app && app->cancelPendingPrintJobs && !app->cancelPendingPrintJobs())
        return false;
    if (!act.FilterWhileBusy(platform::WM_QUIT, true))
        return false;
    if (act.IsActivity(activity::kBusy, true) || act.IsActivity(activity::kSession | activity::kDisconnecting))
        return false;
    act.SetActivity(activity::kSession, true);
    const BarFlags bars = GetBarFlagPtrs();
    *bars.toolBar = m_toolBar->isVisibleTo(this);
    *bars.statusBar = statusBar()->isVisibleTo(this);
    m_bCloseAsking = true;
    m_bCloseAfterSessionEnd = m_designer->CloseAsking(true) && CanEndSession();
    m_bCloseAsking = false;
    if (!m_bCloseAfterSessionEnd) {
        act.SetActivity(activity::kSession, false);
        return false;
    }
    if (!m_bConnected) {
        m_app.m_model.SaveSettings(false, false);
        m_allowed.Save([this](std::string_view name, bool on) { m_app.m_settings.SetMenuItemState(name, on); });
        FinishSession(0);
    }
    return true;
}

bool CMainFrame::CanEndSession()
{
    if (!m_bConnected)
        return true;
    if (!m_session)
        return true;
    if (m_bForcedClose)
        return m_session->FinishConnection();
    return AskEndSession(true) && m_session->FinishConnection();
}

bool CMainFrame::AskEndSession(bool withText2006)
{
    const session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr;
    if (m_app.IsGenOptionOn(gen::kExitWoutDisconnect) || !profile || profile->m_bAutoDisconnect ||
        m_app.m_activity.IsActivity(activity::kStateChange))
        return true;
    unsigned question = withText2006 ? ids::kAskEndSession : 0;
    // A program the user works in on the host would be cut off; the host's logon is not.
    if (!m_session->HasSerialLine() && IsUserProgram(profile->m_strHostProgram))
        question = ids::kAskEndRunningProgram;
    if (question == 0)
        return true;
    return QWSMessageBox(question, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes;
}

bool CMainFrame::AskSaveProfile()
{
    if (!m_session || !m_session->IsChanged() || m_app.m_model.m_wSaveOnExit == CSettingsModel::kDoNotSave)
        return true;
    if (m_app.m_model.m_wSaveOnExit != CSettingsModel::kAlwaysSave) {
        const int answer = QWSMessageBox(ids::kAskSaveProfile, msgbox::kYesNoCancel | msgbox::kIconQuestion);
        if (answer == msgbox::kIdCancel)
            return false;
        if (answer != msgbox::kIdYes)
            return true;
    }
    // When the system ends the program, or it runs unattended (/AUTOEXIT), nobody is there to
    // name a file for a profile without one, and refusing would keep the program from ending.
    if (m_session->ProfileFile().empty()) {
        const COrvexwsApp *program = theApp();
        if (m_app.IsAutoExit() || (program && program->TerminationRequested()))
            return true;
    }
    OnProfileSave();
    return !m_session->ProfileFile().empty();
}

void CMainFrame::OnDisconnect()
{
    if (!m_app.m_activity.FilterWhileBusy(wm::WM_DISCONNECTSESSION, true))
        return;
    MessageTarget::killTimer(timer::kEmulationTest);
    // A changed resource file is asked about before the host goes; Cancel keeps both.
    if (m_session && AskEndSession(false) && m_designer->CloseAsking(false))
        m_session->FinishConnection();
}

LResult CMainFrame::OnDisconnectSession(const Message &m)
{
    if (!m_session || !m_app.m_activity.FilterWhileBusy(wm::WM_DISCONNECTSESSION, true))
        return 0;
    const bool ask = m.wParam != 0;
    // The session's texts go with the reset: they are taken first.
    const std::string host = ask ? m_session->HostName().substr(0, kConnectionTextMax) : std::string();
    const std::string account = ask ? m_session->HostLogin().substr(0, kConnectionTextMax) : std::string();
    m_session->ResetSession();
    if (ask && QWSMessageBox(fillText(res::text(ids::kAskConnectAgain), {host, account}),
                             msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes)
        ReconnectLoop(host, account);
    return 0;
}

void CMainFrame::ReconnectLoop(const std::string &host, const std::string &account)
{
    const std::string retry = fillText(res::text(ids::kAskRetryConnect), {host, account});
    CActivity &act = m_app.m_activity;
    act.SetActivity(activity::kBusy, true);
    while (!m_bConnected && !m_session->ConnectAgain()) {
        if (session::packetcanceled ||
            QWSMessageBox(retry, msgbox::kRetryCancel | msgbox::kIconQuestion) != msgbox::kIdRetry)
            break;
    }
    act.SetActivity(activity::kBusy, false);
}

void CMainFrame::FinishSession(unsigned code)
{
    CDebug::TrzPrintf(theDebug, "\nFinishSession(%u)- Entering...", code);
    if (m_session && m_session->IsBusy())
        return;
    // A link lost while nobody was ending the session: the user hears of it, and as the
    // Reconnection setting says the same host session is taken up again.
    if (m_session && m_bConnected && !m_bStopped && !m_bStopping && !m_session->IsDisconnecting()) {
        if (ReconnectAfterLinkDrop() && m_session->ReconnectAfterLoss()) {
            MessageTarget::killTimer(timer::kDisconnectWait);
            return;
        }
    }
    m_bStopping = false;
    if (m_session && m_bConnected) {
        MessageTarget::killTimer(timer::kDisconnectWait);
        m_session->FinishSession(code);
        // The end of the session brings the close on from the message loop.
        if (!m_bConnected && m_bCloseAfterSessionEnd)
            return;
    }
    EndWaitWnd(0);
    if (m_bCloseAfterSessionEnd) {
        m_bCloseAfterSessionEnd = false;
        if (AskSaveProfile()) {
            closeFrame();
            return;
        }
        // The profile stays, and so does the program: a later close asks again.
        m_app.m_activity.SetActivity(activity::kSession, false);
        if (!m_bConnected && m_terminalView)
            m_terminalView->ResetScreen(0);
    }
}

bool CMainFrame::ReconnectAfterLinkDrop()
{
    constexpr uint8_t kReconnectAsk = 1, kReconnectNever = 2;
    const std::string host = m_session->LinkText();
    // While the user reads of the dropped link, the status bar does not say it still stands.
    setPane(pane::kState, std::string(res::text(ids::kNotConnected)));
    if (m_app.m_model.m_byReconnect == kReconnectNever || m_app.IsExtOptionOn(ext::kReconnectionDisabled)) {
        QWSMessageBox(fillText(res::text(ids::kLinkDropped), {host}), msgbox::kOk | msgbox::kIconExclamation);
        return false;
    }
    if (m_app.m_model.m_byReconnect == kReconnectAsk)
        return QWSMessageBox(fillText(res::text(ids::kAskReconnectLink), {host}),
                             msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes;
    SetStatusText(fillText(res::text(ids::kReconnectingLink), {host}));
    return true;
}

void CMainFrame::closeFrame()
{
    m_app.m_instances.RemoveInstance(m_app.m_nwin);
    for (platform::TimerId timerId : {timer::kDisconnectWait, timer::kAutoExit, timer::kClock, timer::kEmulationTest})
        MessageTarget::killTimer(timerId);
    m_bClosed = true;
    m_bForcedClose = true;
    close();
    if (onClosed)
        onClosed();
}

} // namespace app::ui
