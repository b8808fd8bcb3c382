// The start of the host session under the connect lock: orphan check, WHERE, the listening
// socket or the service connection as the emulation road, START/NEWSTART or CONNECT/RECONNECT,
// the host's connection back, and the emulation socket handed to the application.
#include "connection/SessionCycle.h"

#include "session/CPacket.h"
#include "session/CQWSWSock.h"
#include "session/SendPath.h"
#include "session/SessionTrace.h"
#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/link_algorithm.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/HostResolver.h"
#include "connection/PacketValues.h"
#include "connection/SessionSockets.h"

#include <memory>

namespace connection {
namespace {

// Goes into START or CONNECT as the remote GUI port when there is no such connection.
constexpr uint16_t kNoDwmPort = 0xFFFF;

// For sockets whose number is held in a local variable; the -1 makes a repeated call harmless.
void closeIfOpen(int &socket)
{
    if (socket >= 0)
        session::wsock().closesocket(socket);
    socket = -1;
}

} // namespace

bool SessionCycle::EstablishConnection()
{
    CycleShell &app = cycleShell();
    // The low four bits are the level: flags of 0x82 give level 2. Bit 0x80 is used separately in
    // _Start.
    const unsigned level = m_p.m_bySrvFlags & 0x0F;
    if (app.tcpPreferred && level < 2)
        app.ask({4031, "The host server's TCP support is limited (level " + std::to_string(level) + ").", Buttons::Ok});
    // The TCP service can only be switched off here, not on. Level 1 brings the warning above but
    // still allows it, level 0 does not.
    if (m_p.m_bTcpService)
        m_p.m_bTcpService = app.tcpPreferred && level != 0;
    m_connectFailed = false;
    int error = 0;
    const bool rc = LockedStart(error);
    m_error = error;
    if (!session::packetcanceled && !m_connectFailed) {
        // An error of 0 means there is nothing left to report, for example because a box was
        // already shown. During a live reconnection the loop in DoReconnectAfterLoss does the
        // reporting.
        if (!rc && error != 0 && !m_p.m_bLiveReconnect) {
            StartError(error);
            m_startErrorShown = true;
            return false;
        }
    } else {
        // Whatever the host already set up for this attempt is ended.
        app.showCountDown(msg::format(msg::kStoppingHalfSession));
        const bool canceled = session::packetcanceled;
        // The cancel mark is lifted while Stop() runs, so that the pending cancel does not hold up
        // the STOP request, and then put back for the callers that still test it.
        session::packetcanceled = false;
        Stop();
        session::packetcanceled = canceled;
    }
    return rc;
}

// If the lock can't be taken, error keeps its 0 and EstablishConnection shows no start error.
bool SessionCycle::LockedStart(int &error)
{
    CycleShell &app = cycleShell();
    if (!app.LockSema(kConnectSema))
        return false;
    const bool rc = _Start(error);
    app.UnlockSema(kConnectSema);
    return rc;
}

// The order matters: WHERE decides between a new start and a takeover, and the listening port and
// the remote GUI's port must exist before START or CONNECT can name them. Each failure has to give
// back the sockets opened up to then.
bool SessionCycle::_Start(int &error)
{
    CycleShell &app = cycleShell();
    if (session::packetcanceled)
        return false;
    bool bReconnect = true;
    // Orphans are looked for only when no session is known and no lost one is being taken up
    // again; otherwise bReconnect stays true and WHERE is asked.
    if (m_p.m_process == 0 && !m_p.m_bLiveReconnect && !HaveOrphanes(bReconnect))
        return false;
    bool ownAddressKnown = false;
    // Here WHERE is skipped, so the process id is cleared and the own address comes from the
    // application.
    if (!bReconnect && m_p.m_bySrvKind == 3) {
        m_p.m_process = 0;
        m_p.m_IPOwn = app.ownAddress();
    } else if (!DoWhereRequest(error, ownAddressKnown, false)) {
        return false;
    }
    m_p.m_oldinstance = m_p.m_instance;

    int listening = -1;
    uint16_t clientPort = 0;
    // Without a listener the service connection later becomes the emulation connection, which
    // needs the TCP service. Over UDP the host must connect back, so a listener is needed there.
    const bool listen = !m_p.m_bTcpService || m_p.m_bHostgateMode || app.IsOptionOn(opt::kAlwaysListen);
    // Bit 0x80 of the flags lets the system choose the port instead of searching 3001 to 3255. An
    // own address learned from WHERE is passed as fixed.
    if (listen && !Prep_TCP_Socket(m_p, error, listening, clientPort, ownAddressKnown, m_p.m_bySrvFlags & 0x80))
        return false;
    uint16_t hostDwm = kNoDwmPort, localDwm = 0;
    // A failure here need not end the start: the user may go on without the remote GUI.
    if (!DoDWMRequest(hostDwm, localDwm)) {
        const int answer = app.ask({msg::kDwmRequestFailed, msg::format(msg::kDwmRequestFailed), Buttons::YesNo});
        m_p.m_bDwmAllowed = 0;
        if (answer != session::IDYES) {
            closeIfOpen(listening);
            return false;
        }
    }
    m_p.m_OrvexDWMsocket = hostDwm;
    m_p.m_DWMport = localDwm;

    uint32_t serverAddress = 0;
    uint16_t serverPort = 0;
    // DoWhereRequest leaves m_process set only if its answer confirmed that session, so a value
    // other than 0 means CONNECT or RECONNECT instead of START.
    const bool takingOver = m_p.m_process != 0;
    const bool started = takingOver ? DoConnectRequest(error, clientPort, hostDwm, serverAddress, serverPort)
                                    : DoStartRequest(error, clientPort, hostDwm, serverAddress, serverPort);
    if (!started) {
        // Only a failed takeover has a host session behind it. The mark makes EstablishConnection
        // call Stop() for it.
        m_connectFailed = takingOver;
        closeDwmSocket();
        closeIfOpen(listening);
        return false;
    }

    int emulation = -1;
    if (listening < 0) {
        // The service connection itself carries the terminal stream from now on.
        emulation = session::CPacket::serviceSocket();
        // The encryption object moves along with the connection it belongs to. The UDP service
        // socket is no longer needed after this.
        app.SetEncryptObj(session::CPacket::DetachEncrSocket());
        CloseSocketQuietly(app.serviceSocket());
        app.setServiceSocket(-1);
    } else {
        emulation = listening;
        // The variable goes in as the listener and comes back as the host's connection. After a
        // failure DoTCPAccept has already closed it, so it is not closed here. The host has
        // answered START or CONNECT by then, hence the mark that leads to Stop().
        if (!DoTCPAccept(m_p, error, emulation, serverAddress, serverPort, true)) {
            m_connectFailed = true;
            closeDwmSocket();
            return false;
        }
    }
    if (app.IsOptionOn(opt::kAbortConnectionPrompt) &&
        app.ask({0, "Abort Connection", Buttons::YesNoDefaultNo}) == session::IDYES) {
        error = err::kNoAnswer;
        closeIfOpen(emulation);
        return false;
    }
    // Stored before the notifications are armed, so that the first one already finds the socket.
    // If arming fails, the socket and the encryption object are taken back below.
    app.setEmulationSocket(emulation);
    session::CQWSWSock &ws = session::wsock();
    if (ws.WSAAsyncSelect(emulation, app.mainWindow(), WM_RECEIVECHAR, session::FD_READ) != 0) {
        error = session::HandleTcpError("Start(WSAAsyncSelect- fdconnect)", true, 0);
        closeIfOpen(emulation);
        app.setEmulationSocket(-1);
        app.SetEncryptObj(nullptr);
        closeDwmSocket();
        return false;
    }
    // Over UDP the host may end the session by a STOP of its own on the service socket.
    if (app.serviceSocket() >= 0)
        ws.WSAAsyncSelect(app.serviceSocket(), app.mainWindow(), WM_RECEIVECHAR, session::FD_READ);
    RemoteGuiSink &gui = app.remoteGui();
    if (app.dwmSocket() >= 0 && gui.IsEncrypting())
        gui.AsyncSelect(app.dwmSocket(), app.mainWindow(), WM_DWMSOCKET, session::FD_READ);
    const int on = 1;
    // Keep-alive probes let TCP notice a dead link even when the terminal is idle.
    ws.setsockopt(emulation, session::WS_SOL_SOCKET, session::WS_SO_KEEPALIVE, &on, sizeof on);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // The connected socket knows the address and port really in use, also when the listener was
    // bound to INADDR_ANY. They replace the earlier values; if the call fails, those stay.
    if (ws.getsockname(emulation, reinterpret_cast<sockaddr *>(&local), &len) == 0) {
        m_localEmulationPort = ws.ntohs(local.sin_port);
        app.setOwnAddress(local.sin_addr.s_addr);
        m_p.m_IPOwn = local.sin_addr.s_addr;
    }
    return true;
}

// Checks with the host whether the session in m_process still exists and learns the own address
// from the answer. When it returns false, error is 0 or unchanged, and ownAddressKnown becomes
// true only if the answer held an address.
bool SessionCycle::DoWhereRequest(int &error, bool &ownAddressKnown, bool bElapsed)
{
    CycleShell &app = cycleShell();
    if (m_p.m_IPOwn == 0)
        m_p.m_IPOwn = app.ownAddress();
    const session::PacketProfile values = packetValues(m_p);
    session::CPacketWhere where(&values, bElapsed);
    if (!where.Do()) {
        error = 0;
        return false;
    }
    const std::vector<session::WhereEntry> entries = where.entries();
    const session::WhereEntry *chosen = entries.empty() ? nullptr : &entries.front();
    // With several entries only the one with the wanted process counts: for 41, a list of 40 and
    // 41 gives the second and a list of 40 and 42 gives none. A single entry is taken even with
    // another process, so that its address can be used.
    if (m_p.m_process != 0 && entries.size() > 1) {
        chosen = nullptr;
        for (const session::WhereEntry &e : entries)
            if (e.process == m_p.m_process) {
                chosen = &e;
                break;
            }
    }
    const bool found = chosen && chosen->process == m_p.m_process;
    // The wanted session is gone. The user may go on, and m_process then becomes 0 so that _Start
    // begins a new session; refusing also turns off the automatic connection.
    if (!found && reconnecting()) {
        app.endHostSession();
        const int answer = app.ask({msg::kSessionGone,
                                    msg::format(msg::kSessionGone, std::to_string(m_p.m_process), m_p.m_server, m_p.m_ip),
                                    Buttons::YesNo});
        if (answer != session::IDYES) {
            error = 0;
            m_p.m_bAutoConnect = 0;
            return false;
        }
    }
    if (!found)
        m_p.m_process = 0;
    if (chosen && chosen->ownAddress != 0) {
        m_p.m_IPOwn = chosen->ownAddress;
        app.setOwnAddress(chosen->ownAddress);
        ownAddressKnown = true;
    } else {
        m_p.m_IPOwn = app.ownAddress();
    }
    return !session::packetcanceled;
}

// On success it hands back the address and port that DoTCPAccept uses for the host's connection.
// Refusals explained here in a box return with error 0, so that no second box follows.
bool SessionCycle::DoStartRequest(int &error, uint16_t clientPort, uint16_t dwmPort, uint32_t &serverAddress,
                                  uint16_t &serverPort)
{
    CycleShell &app = cycleShell();
    // A connection typed in without a profile logs in as the last one to the same server did.
    if (m_p.m_strProfileFile.empty() && !app.hostOnCommandLine())
        m_p.LoadLastAccount(m_p.m_server);
    const session::PacketProfile values = packetValues(m_p);
    m_p.m_byServerMode = values.connectionMode; // the mode this session asks for
    // Depends on host gate mode and the option alone, not on the TCP service, so NEWSTART is also
    // sent over UDP, where a listener is open.
    m_newStart = !m_p.m_bHostgateMode && !app.IsOptionOn(opt::kAlwaysListen);
    std::unique_ptr<session::CPacketStart> start =
        m_newStart ? std::make_unique<session::CPacketNewStart>(&values, clientPort, dwmPort)
                   : std::make_unique<session::CPacketStart>(&values, clientPort, dwmPort);
    if (!start->Do()) {
        error = err::kNoAnswer;
        return false;
    }
    const session::StartAnswer a = start->startAnswer();
    // A refusal names the algorithm (codes 4 and 5) or the version it needs (code 6) in the
    // word that otherwise carries the process id.
    const uint16_t v = uint16_t(a.process);
    switch (a.rc) {
    case 0:
        serverPort = uint16_t(a.hostPort);
        // An answer without an address stands for the server itself. DoTCPAccept then finds the
        // expected address equal to the profile's and also checks the port.
        serverAddress = a.serverAddress ? a.serverAddress : parseAddress(m_p.m_ip).value_or(0);
        // The answer is taken into the profile even after a cancel, so that the Stop() which
        // EstablishConnection then runs works with what the host set up.
        TakeStartAnswer(m_p, a);
        return !session::packetcanceled;
    case 4:
    case 5: {
        // Bit 15 of the value says the host named the algorithm it wants instead.
        const int message = (a.rc == 4 ? msg::kEncryptionRefusedByHost : msg::kEncryptionModeRefused) +
                            (v & 0x8000 ? 1 : 0);
        app.ask({message,
                 msg::format(message, m_p.m_server, m_p.m_ip, std::to_string(m_p.m_wIPPort), std::to_string(v),
                             session::crypt::GetEncrAlgorithmName(uint16_t(v & 0x7FFF))),
                 Buttons::Ok});
        error = 0;
        return false;
    }
    case 6:
        // The needed version is packed in decimal: 41203 is shown as 4, 12 and 3. The own version
        // has two parts, so 412 would give 4 and 12, with the build number apart.
        if (app.ask({msg::kWorkStationTooOld,
                     msg::format(msg::kWorkStationTooOld, m_p.m_server, m_p.m_ip, std::to_string(m_p.m_wIPPort),
                                 std::to_string(v / 10000), std::to_string(v % 10000 / 100), std::to_string(v % 100),
                                 std::to_string(kWorkStationVersion / 100), std::to_string(kWorkStationVersion % 100),
                                 std::to_string(kWorkStationBuild)),
                     Buttons::YesNo}) == session::IDYES)
            app.DoWebQuery();
        error = 0;
        return false;
    default:
        error = StartAnswerError(a.rc);
        return false;
    }
}

// Over the TCP service the request is RECONNECT, and serverPort keeps the 0 from _Start, so a
// listener used in that mode does not check the peer's port.
bool SessionCycle::DoConnectRequest(int &error, uint16_t clientPort, uint16_t dwmPort, uint32_t &serverAddress,
                                    uint16_t &serverPort)
{
    if (m_p.m_bTcpService)
        return DoReconnection(error, dwmPort, serverAddress);
    const session::PacketProfile values = packetValues(m_p);
    m_p.m_byServerMode = values.connectionMode; // the mode this session asks for
    session::CPacketConnect connect(&values, clientPort, dwmPort);
    if (!connect.Do()) {
        error = err::kNoAnswer;
        return false;
    }
    const session::ConnectAnswer a = connect.connectAnswer();
    if (a.rc != 0) {
        // The host's code is added to kConnectRefused, which keeps the reason readable in the
        // error number.
        error = err::kConnectRefused + a.rc;
        return false;
    }
    serverPort = uint16_t(a.hostPort);
    serverAddress = a.serverAddress ? a.serverAddress : parseAddress(m_p.m_ip).value_or(0);
    // The version is set to a fixed 4 and 1 here, not taken from the answer. A cancel skips these
    // fields but still returns true; the wait in DoTCPAccept then ends at once and marks the
    // attempt for Stop().
    if (!session::packetcanceled) {
        m_p.m_wHostInfo = a.info;
        m_p.m_wHostMajor = 4;
        m_p.m_wHostMinor = 1;
    }
    return true;
}

// Takes no client port, unlike CONNECT. A cancel after a good answer returns false, but only after
// the answer has gone into the profile.
bool SessionCycle::DoReconnection(int &error, uint16_t dwmPort, uint32_t &serverAddress)
{
    const session::PacketProfile values = packetValues(m_p);
    m_p.m_byServerMode = values.connectionMode; // the mode this session asks for
    session::CPacketReConnect reconnect(&values, dwmPort);
    if (!reconnect.Do()) {
        error = err::kNoAnswer;
        return false;
    }
    const session::ReconnectAnswer a = reconnect.reconnectAnswer();
    if (a.rc != 0) {
        error = err::kConnectRefused + a.rc;
        return false;
    }
    serverAddress = a.serverAddress ? a.serverAddress : parseAddress(m_p.m_ip).value_or(0);
    TakeReconnectAnswer(m_p, a);
    return !session::packetcanceled;
}

// True also when the remote GUI is not allowed, since the start can then go on without a question.
// False makes _Start ask the user.
bool SessionCycle::DoDWMRequest(uint16_t &hostDwmPort, uint16_t &localDwmPort)
{
    hostDwmPort = kNoDwmPort;
    localDwmPort = 0;
    if (!m_p.m_bDwmAllowed)
        return true;
    bool ok = false;
    if (!cycleShell().remoteGui().available()) {
        // Asking the host for a remote GUI that nothing here could take would leave its
        // windows talking to no one.
        session::trace("\nDoDWMRequest: no remote GUI to take the connection");
    } else {
        const session::PacketProfile values = packetValues(m_p);
        session::CPacketStartDWM dwm(&values);
        if (dwm.Do() && dwm.rc() == 0) {
            hostDwmPort = dwm.hostPort();
            ok = handOverDwmConnection(localDwmPort);
        }
    }
    // Once it has failed, the next attempt with this profile skips the request.
    if (!ok)
        m_p.m_bDwmAllowed = 0;
    return ok;
}

// The TCP service connection becomes the remote GUI's; the next request opens a new one.
bool SessionCycle::handOverDwmConnection(uint16_t &localDwmPort)
{
    CycleShell &app = cycleShell();
    session::CQWSWSock &ws = session::wsock();
    const int socket = session::CPacket::serviceSocket();
    if (socket == session::INVALID_SOCKET)
        return true; // UDP: there is no connection to hand over
    std::unique_ptr<session::crypt::CSimpleEncript> link = session::CPacket::DetachEncrSocket();
    const int on = 1;
    // Until setDwmSocket() the application doesn't know this socket, so a failure closes it
    // directly here and not through closeDwmSocket().
    if (ws.WSAAsyncSelect(socket, app.mainWindow(), WM_DWMSOCKET, session::FD_READ) != 0 ||
        ws.setsockopt(socket, session::WS_SOL_SOCKET, session::WS_SO_KEEPALIVE, &on, sizeof on) != 0) {
        CloseSocketQuietly(socket, WM_DWMSOCKET);
        return false;
    }
    app.setDwmSocket(socket);
    // The link object is moved into the call, so this method no longer owns it whatever the
    // result.
    if (!app.remoteGui().TakeConnection(socket, std::move(link))) {
        closeDwmSocket();
        return false;
    }
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // The local port is only extra information: if it can't be read, it stays 0 and the hand-over
    // still counts as done.
    if (ws.getsockname(socket, reinterpret_cast<sockaddr *>(&local), &len) == 0)
        localDwmPort = ws.ntohs(local.sin_port);
    return true;
}

// Used by the failure paths after the hand-over; without an open connection it does nothing. The
// stored number is reset before the remote GUI hears of the end.
void SessionCycle::closeDwmSocket()
{
    CycleShell &app = cycleShell();
    if (app.dwmSocket() < 0)
        return;
    CloseSocketQuietly(app.dwmSocket(), WM_DWMSOCKET);
    app.setDwmSocket(-1);
    app.remoteGui().ConnectionClosed();
}

} // namespace connection
