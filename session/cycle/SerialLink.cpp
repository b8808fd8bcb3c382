// A session over a COM port: the line is opened through the application, its reader started,
// and the host session started on it; at the end the session is stopped and the line closed.
// Modem calls and the QCOM exchange come with the telephony link.
#include "session/cycle/SessionCycle.h"

#include "session/SessionTrace.h"
#include "session/cycle/CycleMessages.h"
#include "session/cycle/CycleShell.h"

namespace session::cycle {

bool SessionCycle::OpenSioConnection(unsigned port, int &error, bool bRequest)
{
    CycleShell &app = cycleShell();
    error = err::kNone;
    if (!app.hasMainFrame())
        return false;
    if (!app.serialUseConfirmed) {
        if (app.ask({msg::kConfirmSerialUse, msg::format(msg::kConfirmSerialUse, std::to_string(port)), Buttons::YesNo}) !=
            IDYES) {
            error = err::kDeclined;
            return false;
        }
        app.serialUseConfirmed = true;
    }
    app.setEmulationSocket(-1);
    app.setDwmSocket(-1);
    app.DeleteSerialLine();
    // The line reports its own failure to open; the attempt then shows nothing more.
    if (!app.CreateSerialLine(port))
        return false;
    if (!app.IsSerialLineConnected()) {
        app.DeleteSerialLine();
        return false;
    }
    app.StartSerialWatchThread();
    if (!DoSerialStart(error, bRequest)) {
        app.DeleteSerialLine();
        return false;
    }
    return true;
}

bool SessionCycle::DoSerialStart(int &error, bool bRequest)
{
    CycleShell &app = cycleShell();
    if (bRequest) {
        // START travels in the frames of the terminal's packet carrier, which this build lacks:
        // say so rather than wait for an answer that cannot come.
        app.ask({msg::kSerialUnavailable, msg::format(msg::kSerialUnavailable, std::to_string(m_p.m_nCom)), Buttons::Ok});
        error = err::kDeclined;
        return false;
    }
    // Without a request the host session is taken as started, by a host of version 3.00.
    HostFeatures::SetServerVersion(m_p, 300);
    TakeStartAnswer(m_p, StartAnswer{});
    trace("\nDoSerialStart(COM%u): session assumed without START", unsigned(m_p.m_nCom));
    return true;
}

bool SessionCycle::CloseSioConnection()
{
    CycleShell &app = cycleShell();
    Stop();
    app.DeleteSerialLine();
    app.UnlockSema(kDisconnectingSema);
    app.SetActivity(activity::kDisconnectLock, false);
    m_p.WriteTempProfile(false);
    app.changeState(false);
    app.clearScreen();
    return true;
}

} // namespace session::cycle
