// A session over a COM port or a modem call: the line is opened through the application (a
// call through the phone book), its reader started, the QCOM server's exchange run when the
// entry asks for it, and the host session started on the line; at the end the QCOM session is
// ended, the session stopped and the line closed.
#include "connection/SessionCycle.h"

#include "serial/qcom/CQcom.h"

#include "session/SessionRequests.h"
#include "session/SessionTrace.h"
#include "connection/CycleMessages.h"
#include "connection/ConnectionText.h"
#include "connection/CycleShell.h"
#include "connection/HostIdentity.h"
#include "connection/PacketValues.h"

namespace connection {
namespace {

// The feature a modem session needs of the host (its string number).
constexpr int kModemFeature = 566;

// The template of the progress box of a session's start.
constexpr unsigned kStartBox = 128;

// A modem line has no COM port of its own: it is named by its modem, when the entry names one.
std::string serialLineName(const session::profile::CProfile &p, unsigned port)
{
    if (!p.m_bModem)
        return "COM" + std::to_string(port);
    const session::profile::DialEntry *entry = p.m_pDialEntry.get();
    return entry && !entry->device.empty() ? "of the modem " + entry->device : "of a modem";
}

} // namespace

bool SessionCycle::OpenSioConnection(unsigned port, int &error, bool bRequest)
{
    CycleShell &app = cycleShell();
    error = err::kNone;
    if (!app.hasMainFrame())
        return false;
    if (!app.serialUseConfirmed) {
        if (app.ask({msg::kConfirmSerialUse, msg::format(msg::kConfirmSerialUse, serialLineName(m_p, port)), Buttons::YesNo}) !=
            session::IDYES) {
            error = err::kDeclined;
            return false;
        }
        app.serialUseConfirmed = true;
    }
    app.setEmulationSocket(-1);
    app.setDwmSocket(-1);
    app.DeleteSerialLine();
    const bool modem = m_p.m_bModem != 0;
    m_bDialQcom = false;
    // The line reports its own failure to open; the attempt then shows nothing more.
    if (modem) {
        const bool made = app.CreateModemLine(m_p.m_pDialEntry.get(), m_p.m_bRedial != 0, m_p.m_strPhoneBook);
        m_p.m_bRedial = 0;
        if (!made)
            return false;
        if (const auto dialled = app.ModemDialEntry()) {
            m_p.SetDialEntry(dialled->name, dialled->phone, dialled->deviceName);
            m_bDialQcom = dialled->qcom != 0;
        }
        m_p.m_strPhoneBook = app.ModemPhoneBook();
    } else if (!app.CreateSerialLine(port)) {
        return false;
    }
    if (!app.IsSerialLineConnected()) {
        app.DeleteSerialLine();
        return false;
    }
    app.StartSerialWatchThread();
    if (modem && m_bDialQcom && !StartQcom(error)) {
        app.DeleteSerialLine();
        return false;
    }
    if (!DoSerialStart(error, bRequest)) {
        m_pQcom.reset();
        app.DeleteSerialLine();
        return false;
    }
    if (modem) {
        const session::profile::DialEntry *e = m_p.m_pDialEntry.get();
        m_p.m_server = e ? e->name + "[" + e->phone + "]" : std::string();
        m_p.m_ip.clear();
        m_p.m_wIPPort = 0;
    }
    if (session::SerialLine *line = app.serialLine())
        if (session::PacketCarrier *carrier = line->carrier())
            carrier->KeepAlive();
    return true;
}

bool SessionCycle::StartQcom(int &error)
{
    serial::qcom::QcomHost *host = cycleShell().qcomHost();
    m_pQcom = host ? std::make_unique<serial::qcom::CQcom>(*host) : nullptr;
    serial::phonebook::CDialEntry entry;
    if (const session::profile::DialEntry *e = m_p.m_pDialEntry.get()) {
        entry.name = e->name;
        entry.phone = e->phone;
    }
    const auto [columns, rows] = cycleShell().terminalSize();
    if (m_pQcom && m_pQcom->StartOrEndSession(true, &entry, columns, rows))
        return true;
    error = m_pQcom && m_pQcom->GetErrorCode() != 0 ? m_pQcom->GetErrorCode() : err::kQcomStart;
    session::trace("\nOpenSioConnection: the QCOM session did not start (%d)", error);
    m_pQcom.reset();
    return false;
}

bool SessionCycle::DoSerialStart(int &error, bool bRequest)
{
    CycleShell &app = cycleShell();
    // The start shows its progress (and its Cancel) in the attempt's box, as on a network.
    GetConnectionText(m_p);
    app.openProgressBox(kStartBox, m_p.m_ConnText);
    const bool started = serialStart(error, bRequest);
    app.closeProgressBox();
    return started;
}

bool SessionCycle::serialStart(int &error, bool bRequest)
{
    m_startAssumed = !bRequest;
    if (!bRequest) {
        // Without a request the host session is taken as started, by a host of version 3.00.
        HostFeatures::SetServerVersion(m_p, 300);
        TakeStartAnswer(m_p, session::StartAnswer{});
        session::trace("\nDoSerialStart(COM%u): session assumed without START", unsigned(m_p.m_nCom));
        return true;
    }
    // START travels in the terminal's frames on the line, without client or remote-GUI ports.
    const session::PacketProfile values = packetValues(m_p);
    session::CPacketStart start(&values, 0, 0);
    if (!start.Do()) {
        error = err::kNoAnswer;
        return false;
    }
    const session::StartAnswer a = start.startAnswer();
    if (a.rc != 0) {
        error = err::kStartRefused + a.rc;
        return false;
    }
    const HostVersion v = ParseHostVersion(a.systemText);
    const uint16_t version = uint16_t(v.major * 100 + v.minor);
    if (version == 0) {
        error = err::kSerialStart;
        return false;
    }
    HostFeatures::SetServerVersion(m_p, version);
    TakeStartAnswer(m_p, a);
    if (m_p.m_bModem && !HostFeatures::IsFeatureSupported(m_p, kModemFeature)) {
        error = err::kSerialStart;
        return false;
    }
    session::trace("\nDoSerialStart(COM%u): started, host version %u", unsigned(m_p.m_nCom), unsigned(version));
    return true;
}

void SessionCycle::EndQcom()
{
    if (!m_pQcom)
        return;
    if (cycleShell().IsSerialLineConnected()) {
        serial::phonebook::CDialEntry entry;
        if (const session::profile::DialEntry *dialled = m_p.m_pDialEntry.get()) {
            entry.name = dialled->name;
            entry.phone = dialled->phone;
        }
        m_pQcom->StartOrEndSession(false, &entry, 80, 24);
    }
    m_pQcom.reset();
}

bool SessionCycle::CloseSioConnection()
{
    CycleShell &app = cycleShell();
    const session::profile::DialEntry *dialled = m_p.m_pDialEntry.get();
    // The hang-up can take seconds (the modem's guard times): the user is told why.
    const bool hangingUp = m_p.m_bModem && dialled && app.IsSerialLineConnected();
    if (hangingUp)
        app.showHangUpBox(msg::format(msg::kHangingUp, dialled->name, dialled->phone));
    EndQcom();
    Stop();
    app.DeleteSerialLine();
    app.LockDisconnecting(false);
    m_p.WriteTempProfile(false);
    app.changeState(false);
    app.clearScreen();
    if (hangingUp)
        app.closeHangUpBox();
    return true;
}

} // namespace connection
