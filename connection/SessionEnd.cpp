// The end of a session: the user's disconnect with STOP and the close wait, the final clean-up,
// the end the host starts, and the reconnection after the link was lost.
#include "connection/SessionCycle.h"

#include "session/CQWSWSock.h"
#include "session/SessionTrace.h"
#include "connection/CycleMessages.h"
#include "connection/ConnectionText.h"
#include "connection/CycleShell.h"
#include "connection/DisconnectCheck.h"
#include "connection/PacketValues.h"
#include "connection/SessionSockets.h"
#include "session/profile/ProfileShell.h"

#include <optional>

namespace connection {
namespace {

// Answer codes of STOP that Stop() treats as a session already over: it cleans up locally with
// FinishSession(0) and reports success. Other codes except 0 count as a refusal.
constexpr int16_t kStopRcGone = 76, kStopRcUnknown = 1001;

// The template of the progress box while a session ends.
constexpr unsigned kEndingBox = 129;

} // namespace

// Clears no profile fields itself. EndSession and ResetSession clear them afterwards, while
// DoReconnectAfterLoss keeps m_process so that the lost session can be taken over again.
void SessionCycle::closeSessionAndLock()
{
    cycleShell().LockDisconnecting(false);
    EndQcom();
    CloseSessionSockets();
}

// A second request while the disconnect lock is held returns true at once and sends nothing. If
// the lock can't be taken, the end is handled like a refused STOP, so the user decides in
// EndSession. After success the lock is not released here; closeSessionAndLock() does that.
bool SessionCycle::FinishConnection()
{
    CycleShell &app = cycleShell();
    if (app.IsActivity(activity::kDisconnectLock))
        return true;
    if (!app.LockDisconnecting(true))
        return FinishSession(err::kStopRefused);
    const bool rc = _FinsihConnection();
    if (!rc)
        app.LockDisconnecting(false);
    return rc;
}

bool SessionCycle::_FinsihConnection()
{
    CycleShell &app = cycleShell();
    if (!ConfirmDisconnect(m_p))
        return false;
    if (app.serialLine())
        return CloseSioConnection();
    // The close wait counts whole steps; the profile's time-out gives their number.
    const uint8_t ticks = uint8_t(m_p.m_nTimeOut & 0xFF);
    // With a time-out of 30 the close wait gets 30 steps, of 1000 each normally and of 100 with
    // kQuickClose.
    const bool quick = app.genFlags() & gen::kQuickClose;
    const uint32_t step = quick ? 100 : 1000;
    session::CQWSWSock &ws = session::wsock();
    // The new event mask replaces the old one, so data still arriving from the host raises no more
    // read notifications while the session ends. Only the close is reported, and with kQuickClose
    // not even that.
    if (app.emulationSocket() >= 0)
        ws.WSAAsyncSelect(app.emulationSocket(), app.mainWindow(), WM_RECEIVECHAR, quick ? 0 : session::FD_CLOSE);
    // This way out sends no STOP to the host; it only marks the application as stopping and runs
    // the close wait in short steps.
    if (app.genFlags() & gen::kExitWoutDisconnect) {
        app.stopping = true;
        return app.startCloseWait(100, ticks);
    }
    app.SetActivity(activity::kFinishing, true);
    GetConnectionText(m_p);
    app.openProgressBox(kEndingBox, m_p.m_ConnText);
    ShowConnectingStatus(m_p, ticks);
    bool rc = Stop();
    if (app.IsOptionOn(session::kOptTestPrompts))
        app.ask({0, std::string("Stop Returned: bRc=") + (rc ? "TRUE" : "FALSE"), Buttons::Ok});
    if (rc)
        rc = app.startCloseWait(step, ticks);
    // A negative socket means the clean-up has already run, for example by Stop() after the host's
    // answer. That counts as success whatever the wait returned.
    if (app.emulationSocket() < 0) {
        rc = true;
        FinishSession(0);
        app.closeProgressBox();
    } else if (!rc) {
        // The session is still up, so reading is armed again before the user is asked; a user who
        // keeps the session can go on working with it.
        ws.WSAAsyncSelect(app.emulationSocket(), app.mainWindow(), WM_RECEIVECHAR, session::FD_READ | session::FD_CLOSE);
        FinishSession(err::kStopRefused);
        app.closeProgressBox();
    }
    app.SetActivity(activity::kFinishing, false);
    return rc;
}

// True means that nothing stands in the way of ending the session, also when m_process is 0 and no
// request goes out. An unanswered STOP is an error only while the main frame exists and the
// application is connected, so ending a half-made session stays silent.
bool SessionCycle::Stop()
{
    CycleShell &app = cycleShell();
    if (m_p.m_process == 0)
        return true;
    app.stopping = true;
    const session::PacketProfile values = packetValues(m_p);
    session::CPacketStop stop(&values);
    int error = 0;
    bool hostEnded = false;
    if (!stop.Do()) {
        if (app.hasMainFrame() && app.IsConnected())
            error = err::kStopUnanswered;
    } else if (const int16_t rc = stop.rc(); rc == kStopRcGone || rc == kStopRcUnknown) {
        FinishSession(0);
    } else if (rc != 0) {
        error = err::kStopRefused;
    } else {
        hostEnded = stop.hostEnded();
    }
    // A failed STOP takes back the marks of the ending, so that the disconnect can be tried again
    // later.
    if (error != 0) {
        session::trace("\nStop: the host did not end session %d (error %d)", int(m_p.m_process), error);
        app.stopping = false;
        app.SetActivity(activity::kClosing, false);
        app.LockDisconnecting(false);
        return false;
    }
    // The host has already ended its side, so the clean-up runs now. Otherwise the caller's close
    // wait follows.
    if (hostEnded && !app.serialLine())
        FinishSession(0);
    return true;
}

// Holds kFinishing around EndSession, the mark ReconnectAfterLoss checks before it treats a closed
// link as lost.
bool SessionCycle::FinishSession(int error)
{
    CycleShell &app = cycleShell();
    app.SetActivity(activity::kFinishing, true);
    const bool rc = EndSession(error);
    app.SetActivity(activity::kFinishing, false);
    return rc;
}

// Only kStopRefused asks the user; with another value the session is cleaned up without a
// question. False means the user kept the session, and its sockets and profile fields are then
// untouched.
bool SessionCycle::EndSession(int error)
{
    CycleShell &app = cycleShell();
    app.stopCloseWait();
    app.closeProgressBox();
    // The lock keys are read before the question and the closing, but written only once the
    // session has really ended.
    std::optional<uint8_t> locks;
    if (m_p.KeepsLockStates())
        locks = session::profile::shell().lockKeyFlags();
    if (error == err::kStopRefused && ServerError(err::kStopRefused, true) != session::IDYES) {
        // The user keeps the session.
        app.clearClosingMark();
        app.LockDisconnecting(false);
        app.SetActivity(activity::kClosing, false);
        app.requestHostReport();
        return false;
    }
    closeSessionAndLock();
    if (locks)
        m_p.WriteLockStates(*locks);
    m_p.m_strHostAccount.clear();
    m_p.m_strHostProgram.clear();
    m_p.m_wHostAccountNumber = 0;
    // With m_process at 0 a later Stop() sends nothing.
    m_p.m_process = 0;
    app.stopping = false;
    app.changeState(false);
    app.clearScreen();
    return true;
}

void SessionCycle::ResetSession()
{
    CycleShell &app = cycleShell();
    closeSessionAndLock();
    m_p.m_strHostAccount.clear();
    m_p.m_strHostProgram.clear();
    m_p.m_wHostAccountNumber = 0;
    m_p.m_process = 0;
    m_p.WriteTempProfile(false);
    app.changeState(false);
    app.clearScreen();
}

void SessionCycle::ReconnectAfterLoss()
{
    CycleShell &app = cycleShell();
    if (app.IsActivity(activity::kDisconnectLock | activity::kFinishing))
        return;
    app.SetActivity(activity::kFinishing, true);
    DoReconnectAfterLoss();
    app.SetActivity(activity::kFinishing, false);
}

bool SessionCycle::DoReconnectAfterLoss()
{
    CycleShell &app = cycleShell();
    closeSessionAndLock();
    app.changeState(false);
    if (app.endsWithThisSession())
        return false;
    if (!m_p.IsNetworkLink())
        return ReopenSerialLink();
    // Kept for the message, since DoWhereRequest may set m_process to 0 during an attempt.
    const int lost = m_p.m_process;
    m_p.m_bAutoConnect = 1;
    // Makes _Start skip the orphan check and keeps EstablishConnection from showing its own error
    // box, as the loop below reports each failure itself.
    m_p.m_bLiveReconnect = 1;
    bool connected = false;
    while (!(connected = CheckAndEstablishConnection(false, true, true, true))) {
        const std::string link = msg::format(msg::kReconnectLost, m_p.m_server, m_p.m_ip);
        const std::string text = msg::format(msg::kReconnectFailed, link, std::to_string(lost));
        // A host session that no longer exists cannot be retried.
        const int answer = app.ask({msg::kReconnectFailed, text, m_p.m_process ? Buttons::RetryCancel : Buttons::Ok});
        // The box with only an OK button can't return IDRETRY, so the loop ends there as well.
        if (answer != session::IDRETRY || app.endsWithThisSession()) {
            m_p.m_bAutoConnect = 0;
            app.endHostSession();
            break;
        }
    }
    m_p.m_bLiveReconnect = 0;
    return connected;
}

} // namespace connection
