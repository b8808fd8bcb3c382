// The check before a user disconnect and the automatic-exit wait.
#include "connection/DisconnectCheck.h"

#include "session/SessionTrace.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "session/profile/ProfileShell.h"
#include "session/profile/ProfileStore.h"

#include <array>
#include <string>

namespace connection {
namespace {

// The host's logon programs.
constexpr std::array<std::string_view, 3> kLogonPrograms{"NETLOGON", "LOGON", "LOGOFF"};

// How long the host's CSI gets to end the session after EXIT.
constexpr uint32_t kExitWaitMs = 16000;

using session::profile::equalsNoCase;

uint32_t tickCount() { return uint32_t(cycleShell().clock().nowMs()); }

} // namespace

bool IsHostAtLogon(std::string_view hostProgram)
{
    if (hostProgram.empty())
        return true;
    for (std::string_view logon : kLogonPrograms)
        if (equalsNoCase(hostProgram, logon))
            return true;
    return false;
}

bool ConfirmDisconnect(session::profile::CProfile &p)
{
    CycleShell &app = cycleShell();
    const std::string &program = p.m_strHostProgram;
    const bool running = !IsHostAtLogon(program);
    if (app.IsActivity(activity::kDisconnecting))
        return true;
    if (running && (app.windowState() & wndstate::kHostHoldsFocus)) {
        app.ask({msg::kHostProgramHoldsFocus, msg::format(msg::kHostProgramHoldsFocus, program), Buttons::Ok});
        return false;
    }
    if (app.hasQcomSession()) {
        // The host's CSI ends the session itself once it gets EXIT; the program then waits
        // for that end instead of cutting the line.
        if (equalsNoCase(program, "CSI") && app.SendExit()) {
            p.m_dwExitTick = app.IsActivity(activity::kClosing) ? tickCount() : 0;
            return false;
        }
        if (app.ask({msg::kEndQcomSession, msg::format(msg::kEndQcomSession, program), Buttons::YesNoDefaultNo}) !=
            session::IDYES)
            return false;
    }
    if (running && session::profile::shell().app.safeDisconnection && !(app.genFlags() & gen::kExitWoutDisconnect)) {
        app.ask({msg::kHostProgramRunning, msg::format(msg::kHostProgramRunning, program), Buttons::Ok});
        return false;
    }
    app.EnableOtherInstances();
    app.ResetWndState();
    return true;
}

bool ExitOnTimeout(session::profile::CProfile &p)
{
    if (p.m_dwExitTick == 0)
        return false;
    const uint32_t now = tickCount();
    const uint32_t elapsed = now < p.m_dwExitTick ? 0 : now - p.m_dwExitTick;
    session::trace("\nExitOnTimeout()-> %u msec", unsigned(elapsed));
    const bool waiting = elapsed <= kExitWaitMs;
    if (!waiting)
        p.m_dwExitTick = 0;
    session::trace("\nExitOnTimeout()-> bRc=%s", waiting ? "TRUE" : "FALSE");
    return waiting;
}

} // namespace connection
