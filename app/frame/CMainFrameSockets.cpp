// The main frame's socket events and its close wait: host data on the emulation socket into
// the engine, the host's packets on the service connection (its STOP ends the session), the
// service connection's close, and timer 2, which drains the emulation socket while the host
// ends a session and gives up when the wait runs out.
#include "app/frame/CMainFrame.h"

#include "shell/CDebug.h"
#include "shell/COrvexwsAppCore.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"

#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "session/CPacket.h"
#include "session/CQWSWSock.h"
#include "session/ServicePacket.h"
#include "session/SessionShell.h"

#include <array>
#include <string_view>

namespace app::ui {

namespace {

using platform::LResult;
using platform::Message;

// The message the session shows when the host did not end the session in time.
constexpr unsigned kHostDidNotStop = 50070;
// The close wait drains at most this much per read.
constexpr int kDrainPiece = 250;
constexpr auto kCloseWaitStep = std::chrono::milliseconds(1000);
// Fed to the terminal after a service packet other than STOP, as if the host had sent it: a
// marker in the screen and the traces that the service connection spoke.
constexpr std::string_view kServicePacketMark = "AS:4 (intoSelect)\n\r";

long eventOf(platform::LParam lParam) { return long(lParam & 0xFFFF); }
int errorOf(platform::LParam lParam) { return int((lParam >> 16) & 0xFFFF); }

bool sameMessage(const Message &a, const Message &b)
{
    return a.target == b.target && a.id == b.id && a.wParam == b.wParam && a.lParam == b.lParam;
}

void trace(const char *text) { CDebug::TrzPrintf(theDebug, "%s", text); }

bool socketsReady()
{
    const COrvexwsApp *app = theApp();
    return !app || app->AreSocketsReady();
}

} // namespace

void CMainFrame::removeQueued(platform::MessageId message, std::optional<Message> like)
{
    const platform::TargetId self = id();
    platform::MessageQueue::instance().removeIf([&](const Message &m) {
        return m.target == self && m.id == message && (!like || (m.wParam == like->wParam && m.lParam == like->lParam));
    });
}

LResult CMainFrame::OnReceiveChar(const Message &m)
{
    if (!m_session)
        return 0;
    CActivity &act = m_app.m_activity;
    if (act.IsActivity(activity::kReceiving)) {
        // The handler runs further up the stack, inside a pump: the event comes round again
        // from the loop. When nothing else waits, or the same message as last time, the
        // guard is dropped so that the event cannot circle for ever.
        const std::optional<Message> waiting = platform::MessageQueue::instance().peek();
        if (!waiting || (m_deferredBehind && sameMessage(*waiting, *m_deferredBehind)))
            act.SetActivity(activity::kReceiving, false);
        m_deferredBehind = waiting;
        platform::postMessage(id(), wm::WM_RECEIVECHAR, m.wParam, m.lParam);
        return 0;
    }
    act.SetActivity(activity::kReceiving, true);
    const int socket = int(m.wParam);
    const bool service =
        socket != -1 && (socket == m_session->ServiceSocket() || socket == m_session->UdpServiceSocket());
    CDebug::TrzPrintf(theDebug, "\n%s\nSockets: emula=%d, Service=%d", service ? "Service Socket" : "Emulation",
                      m_session->EmulationSocket(), m_session->ServiceSocket());
    if (service)
        AsyncService(socket, long(m.lParam));
    else
        AsyncEmulation(socket, long(m.lParam));
    act.SetActivity(activity::kReceiving, false);
    return 0;
}

void CMainFrame::AsyncEmulation(int socket, long lParam)
{
    CActivity &act = m_app.m_activity;
    session::CQWSWSock &ws = session::wsock();
    long rearm = session::FD_READ | session::FD_CLOSE;
    if (m_bStopped || m_bStopping || act.IsActivity(activity::kSessionClosing))
        rearm = session::FD_CLOSE;
    if (act.IsActivity(activity::kSocketClose))
        rearm &= ~session::FD_CLOSE;
    if (!socketsReady())
        return;
    const long event = eventOf(lParam);
    if (const int error = errorOf(lParam); error != 0)
        CDebug::TrzPrintf(theDebug,
                          "\nAsyncEmulation() ******************************************** wError = %d Event = %08lx\n",
                          error, event);

    if (event & session::FD_READ) {
        if (m_bZmodemRunning)
            return; // the receive reads the line itself and re-arms it at its end
        if (!m_bConnected) {
            ws.WSAAsyncSelect(socket, id(), wm::WM_RECEIVECHAR, 0);
            return;
        }
        if (COrvexwsApp *app = theApp())
            app->ResetKeepAlive();
        if (!m_session->EmulationAllowsOutput())
            return; // the idle re-arm brings the event again
        ws.WSAAsyncSelect(socket, id(), wm::WM_RECEIVECHAR, session::FD_CLOSE);
        bool error = false;
        const size_t available = m_session->EmulationAvailable(error);
        if (available == 0 || error)
            removeQueued(wm::WM_RECEIVECHAR, Message{id(), wm::WM_RECEIVECHAR, platform::WParam(socket), lParam, {}});
        if (available > 0 && !error) {
            const long n = m_session->EmulationRecv(m_rxBuffer);
            if (n > 0) {
                const std::span<const uint8_t> bytes(m_rxBuffer.data(), size_t(n));
                if (theDebug.m_bBinDbg)
                    theDebug.m_demos.WriteBinDump(DemoRecorder::Emulation, bytes);
                theDebug.DumpReceived(bytes);
                if (TakeZmodemStart(bytes))
                    return;
                m_session->Emulate(bytes);
            }
            else if (n == 0 && m_bStopped)
                FinishSession(0);
        } else {
            if (act.IsActivity(activity::kSessionClosing)) {
                m_session->ResetSession();
                return;
            }
            if (m_bStopped)
                FinishSession(0);
        }
        if (m_session && m_session->EmulationSocket() == socket)
            ws.WSAAsyncSelect(socket, id(), wm::WM_RECEIVECHAR, rearm);
        return;
    }

    if (event & session::FD_CLOSE) {
        CDebug::TrzPrintf(theDebug, "\n\n1-AsyncEmulation()- wParam=%d FD_CLOSE\n", socket);
        MessageTarget::killTimer(timer::kDisconnectWait);
        ws.WSAAsyncSelect(socket, id(), wm::WM_RECEIVECHAR, 0);
        removeQueued(wm::WM_RECEIVECHAR);
        removeQueued(platform::WM_TIMER);
        if (act.IsActivity(activity::kSocketClose))
            return;
        act.SetActivity(activity::kSocketClose, true);
        if (act.IsActivity(activity::kSessionClosing))
            m_session->ResetSession();
        else
            FinishSession(0);
        act.SetActivity(activity::kSocketClose, false);
    }
}

void CMainFrame::AsyncService(int socket, long lParam)
{
    trace("\nAsyncService-..(Entra)");
    if (!(eventOf(lParam) & session::FD_READ) || !socketsReady())
        return;
    if (socket == m_session->UdpServiceSocket()) {
        AsyncServiceDatagram(socket);
        return;
    }
    session::CQWSWSock &ws = session::wsock();
    ws.WSAAsyncSelect(socket, id(), wm::WM_RECEIVECHAR, 0);
    bool error = false;
    const size_t available = session::CPacket::SocketAvailable(socket, error);
    if (available == 0 || error)
        return; // notifications stay off
    const long n = session::CPacket::SocketRecv(socket, m_rxBuffer.data(), m_rxBuffer.size(), 0);
    CDebug::TrzPrintf(theDebug, "\nbytes=%lu (%ld)", static_cast<unsigned long>(available), n);
    if (n <= 0)
        return; // a failed read leaves notifications off, like no bytes
    if (TakeServicePacket(session::ReadServicePacket(std::span<const uint8_t>(m_rxBuffer.data(), size_t(n)))))
        ws.WSAAsyncSelect(socket, id(), wm::WM_RECEIVECHAR, session::FD_READ);
    trace("\nAsyncService-..(Sale)");
}

// Over UDP any machine can send to the service socket: only the server's whole packets count,
// and every datagram is read, an empty one too, so that it cannot hide the ones behind it.
void CMainFrame::AsyncServiceDatagram(int socket)
{
    session::CQWSWSock &ws = session::wsock();
    // An exchange waiting for its answer reads the socket itself.
    if (!session::CPacket::exchangeRunning())
        if (const auto packet = session::ReceiveServiceDatagram(socket, m_session->HostAddress(), m_session->Port()))
            if (!TakeServicePacket(*packet))
                return;
    ws.WSAAsyncSelect(socket, id(), wm::WM_RECEIVECHAR, session::FD_READ);
}

bool CMainFrame::TakeServicePacket(const session::ServicePacket &packet)
{
    if (packet.isStop()) {
        // The host stopped the session; without a message the emulation socket's end
        // finishes it.
        m_bStopped = true;
        if (packet.stopMessage != 0)
            FinishSession(packet.stopMessage);
        return false;
    }
    m_session->Emulate(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(kServicePacketMark.data()),
                                                kServicePacketMark.size()));
    return true;
}

LResult CMainFrame::OnTCPSvrSocket(const Message &m)
{
    if (!(eventOf(m.lParam) & session::FD_CLOSE))
        return 0;
    CDebug::TrzPrintf(theDebug, "\n1-OnTCPSvrSocket(FD_CLOSE: wParam=%d)\n", int(m.wParam));
    session::wsock().WSAAsyncSelect(int(m.wParam), id(), wm::WM_TCPSVRSOCKET, 0);
    session::CPacket::CloseSocket();
    trace("\n2-OnTCPSvrSocket(FD_CLOSE:): CPacket::CloseSocket()\n");
    return 0;
}

// --- the close wait (timer 2) -------------------------------------------------------------------

bool CMainFrame::StartCloseWait(std::chrono::milliseconds firstStep, uint8_t seconds)
{
    m_closeWaitCount = seconds;
    return setTimer(timer::kDisconnectWait, firstStep);
}

void CMainFrame::StopCloseWait() { MessageTarget::killTimer(timer::kDisconnectWait); }

void CMainFrame::OnDisconnectWaitTimer()
{
    MessageTarget::killTimer(timer::kDisconnectWait);
    DisconnectWaitStep();
    const bool disconnecting =
        m_app.m_activity.IsActivity(activity::kDisconnecting) || (m_session && m_session->IsDisconnecting());
    if (m_session && m_bConnected && m_closeWaitCount != 0 && disconnecting)
        setTimer(timer::kDisconnectWait, kCloseWaitStep);
}

void CMainFrame::DisconnectWaitStep()
{
    if (m_closeWaitCount == 0 || !m_bConnected || !m_session)
        return;
    m_bStopping = true;
    if (m_app.IsGenOptionOn(gen::kExitWoutDisconnect | gen::kNotWait4FdClose)) {
        m_bStopped = true;
        FinishSession(0);
        return;
    }
    --m_closeWaitCount;
    m_session->ShowCloseWait(m_closeWaitCount);
    if (m_closeWaitCount != 0 && !session::packetcanceled)
        drainEmulationSocket();
    if (m_closeWaitCount == 0 || session::packetcanceled)
        FinishSession(m_bStopped ? 0 : kHostDidNotStop);
}

void CMainFrame::drainEmulationSocket()
{
    session::CQWSWSock &ws = session::wsock();
    // The host's last output is of no use any more; reading it lets the host's close through.
    std::array<uint8_t, 256> scrap{};
    // Each read first asks what waits, so the drain never blocks on a quiet host.
    for (;;) {
        if (!m_session)
            return;
        const int socket = m_session->EmulationSocket();
        unsigned long waiting = 0;
        if (socket == session::INVALID_SOCKET ||
            ws.ioctlsocket(socket, session::WS_FIONREAD, &waiting) == session::SOCKET_ERROR || waiting == 0)
            return;
        if (ws.recv(socket, scrap.data(), kDrainPiece, 0) <= 0)
            return;
        platform::peekAndPump();
    }
}

} // namespace app::ui
