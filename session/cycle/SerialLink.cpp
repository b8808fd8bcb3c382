// A session over a COM port: the line is opened through the application, its reader started,
// and the host session started on it; at the end the session is stopped and the line closed.
// Modem calls and the QCOM exchange come with the telephony link.
#include "session/cycle/SessionCycle.h"

#include "session/SessionRequests.h"
#include "session/SessionTrace.h"
#include "session/cycle/CycleMessages.h"
#include "session/cycle/CycleShell.h"
#include "session/cycle/HostIdentity.h"
#include "session/cycle/PacketValues.h"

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
    if (!bRequest) {
        // Without a request the host session is taken as started, by a host of version 3.00.
        HostFeatures::SetServerVersion(m_p, 300);
        TakeStartAnswer(m_p, StartAnswer{});
        trace("\nDoSerialStart(COM%u): session assumed without START", unsigned(m_p.m_nCom));
        return true;
    }
    // START travels in the terminal's frames on the line, without client or remote-GUI ports.
    const PacketProfile values = packetValues(m_p);
    CPacketStart start(&values, 0, 0);
    if (!start.Do()) {
        error = err::kNoAnswer;
        return false;
    }
    const StartAnswer a = start.startAnswer();
    if (a.rc != 0) {
        error = err::kStartRefused + a.rc;
        return false;
    }
    // The host's version comes with its system text.
    const HostVersion v = ParseHostVersion(a.systemText);
    const uint16_t version = uint16_t(v.major * 100 + v.minor);
    if (version == 0) {
        error = err::kSerialStart;
        return false;
    }
    HostFeatures::SetServerVersion(m_p, version);
    TakeStartAnswer(m_p, a);
    trace("\nDoSerialStart(COM%u): started, host version %u", unsigned(m_p.m_nCom), unsigned(version));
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
