// The exchange's side of the TCP service connection: the opening, with the encryption
// negotiation of a new connection, and the reads and writes of a TCP exchange.
#include "session/CPacket.h"

#include "session/PacketCommands.h"
#include "session/SessionShell.h"
#include "session/SessionStrings.h"
#include "session/SessionTrace.h"
#include "session/WsaErrors.h"
#include "session/crypt/link_algorithm.h"

#include <algorithm>

namespace session {
namespace {

// The connection wait looks at the socket this often between messages.
constexpr int kConnectSliceMs = 100;

} // namespace

bool CPacket::m_bTryEncript = false;
bool CPacket::s_continueWithoutEncryption = false;
std::function<bool(CPacket &)> CPacket::s_negotiate;

bool CPacket::OpenAndConnect()
{
    const SOCKET open = serviceSocket();
    trace("\nOpenAndConnect(%s):TCP=%s, socket=%d-%s", m_caption.c_str(), m_istcp ? "TRUE" : "FALSE", open,
          open != INVALID_SOCKET ? "OK" : "INVALID");
    if (!m_istcp || open != INVALID_SOCKET)
        return true;
    CQWSWSock &ws = wsock();
    const SOCKET s = ws.socket(AF_INET, SOCK_STREAM, 6);
    if (s == INVALID_SOCKET) {
        trace("\nOpenAndConnect(%s):socket()-Failed", m_caption.c_str());
        return false;
    }
    beginOpening(s);

    bool connected = false;
    int error = 0;
    unsigned long on = 1;
    if (ws.ioctlsocket(s, WS_FIONBIO, &on) == 0) {
        if (ws.connect(s, reinterpret_cast<const sockaddr *>(&m_serverAddr), sizeof m_serverAddr) == 0) {
            connected = true;
        } else {
            error = ws.WSAGetLastError();
            if (error == WSAEWOULDBLOCK || error == 0) {
                // The wait counts down the connection wait, not the exchange's.
                const uint16_t total = m_plan.countDownTotal;
                const uint64_t seriesStart = m_startTick;
                m_plan.countDownTotal = uint16_t(m_plan.connectWaitSeconds);
                StartWait();
                m_startTick = shell().clock().nowMs();
                const uint64_t start = shell().clock().nowMs();
                const uint64_t limit = uint64_t(std::max(m_plan.connectWaitSeconds, 0)) * 1000;
                error = WSAETIMEDOUT;
                while (shell().clock().nowMs() - start < limit) {
                    shell().PeekAndPump();
                    if (!LoopCounter(false) || packetcanceled)
                        break;
                    pollfd connecting{s, POLLOUT, 0};
                    const int rc = ws.poll({&connecting, 1}, kConnectSliceMs);
                    if (rc == SOCKET_ERROR) {
                        error = ws.WSAGetLastError();
                        trace("\nOpenAndConnect(): ->WSAPoll()");
                        break;
                    }
                    if (rc > 0) {
                        // On this system a failed connect shows as writable with its error set.
                        int soError = 0;
                        int len = sizeof soError;
                        if (ws.getsockopt(s, WS_SOL_SOCKET, WS_SO_ERROR, &soError, &len) == SOCKET_ERROR) {
                            error = ws.WSAGetLastError();
                            trace("\nOpenAndConnect(): ->getsockopt()");
                            break;
                        }
                        error = soError;
                        connected = soError == 0;
                        if (connected)
                            trace("\nOK- CONNECTED !!!");
                        break;
                    }
                    shell().clock().idle(std::chrono::milliseconds(0), -1);
                }
                if (packetcanceled && !connected)
                    error = 0;
                m_plan.countDownTotal = total;
                m_startTick = seriesStart;
            }
        }
    } else {
        error = ws.WSAGetLastError();
    }

    if (!connected) {
        trace("\nOpenAndConnect(%s):connect()-Failed: nError=%d", m_caption.c_str(), error);
        ReportSocketError("OpenAndConnectSocket", false, error);
        ws.closesocket(s);
        forgetFailedOpening();
        const std::string text = formatSessionText(514, m_serverName.c_str(), m_addressText.c_str(), unsigned(m_port));
        if (m_bAskUser && !m_bQuickProbe)
            shell().messageBox(text, BoxKind::Ok);
        else
            trace("\n%s", text.c_str());
        return false;
    }

    if (shell().mainWindow() != 0)
        ws.WSAAsyncSelect(s, shell().mainWindow(), WM_TCPSVRSOCKET, FD_CLOSE);
    markConnected();
    std::string info;
    FormatSocketInfo(ws, s, info, "Local");
    trace("\nOpenAndConnect(%s):-%s !!%s\n********* TCP socket OPENED ***************\n", m_caption.c_str(),
          "SUCCEEDED", info.c_str());
    if (m_command == cmd::ENCRYPT || m_command == cmd::STOP)
        return true;

    const uint16_t algorithm = shell().GetEncryptMode() & 0x7FFF;
    const std::string algorithmName = crypt::GetEncrAlgorithmName(algorithm);
    trace("\nSetEncriptation(%u-%s): m_bTryEncript=%s", algorithm, algorithmName.c_str(), m_bTryEncript ? "TRUE" : "FALSE");
    bool negotiated = true;
    if (m_bTryEncript && s_negotiate)
        negotiated = s_negotiate(*this);
    trace("\nSetEncriptation(%u-%s)-> %s. (m_bTryEncript=%s)", algorithm, algorithmName.c_str(),
          negotiated ? "TRUE" : "FALSE", m_bTryEncript ? "TRUE" : "FALSE");
    if (negotiated)
        return true;
    // The negotiation asked the user already: one answer per refusal. A Yes there keeps this
    // connection in plain I/O; a No (packetcanceled) closes it.
    if (s_continueWithoutEncryption && !packetcanceled) {
        trace("\nUser selected to continue without encryption in service socket");
        return true;
    }
    if (!packetcanceled) {
        const std::string text = formatSessionText(641, m_serverName.c_str(), m_addressText.c_str(), unsigned(m_port),
                                                   algorithmName.c_str(), unsigned(algorithm));
        if (shell().messageBox(text, BoxKind::YesNoDefaultNo) == IDYES) {
            trace("\nUser selected to continue without encryption in service socket");
            return true;
        }
        m_bTryEncript = true;
    }
    trace("\nOpenAndConnect failed due to encryption failure: closing socket and returning FALSE");
    ws.closesocket(s);
    forgetFailedOpening();
    return false;
}

bool CPacket::RecvTcpAnswer()
{
    if (serviceSocket() == INVALID_SOCKET)
        return false;
    return RecvNetResponse(m_answer, false);
}

int CPacket::RecvIfAvailable()
{
    const SOCKET s = serviceSocket();
    if (s == INVALID_SOCKET)
        return 0;
    bool error = false;
    if (SocketAvailable(s, error) < kHeaderSize + m_request.size() || error)
        return 0;
    if (!SetTimeouts() || !RecvNetResponse(m_request, false) || m_request.size() < 2)
        return 0;
    return int16_t(m_request[0] | m_request[1] << 8);
}

long CPacket::TcpSend(const uint8_t *bytes, size_t length)
{
    const SOCKET s = serviceSocket();
    if (!m_istcp || s == INVALID_SOCKET)
        return -1;
    const long n = SocketSend(s, bytes, length, 0);
    return n < 0 ? 0 : n;
}

long CPacket::TcpRecv(uint8_t *buffer, size_t size)
{
    const SOCKET s = serviceSocket();
    if (!m_istcp || s == INVALID_SOCKET)
        return -1;
    return SocketRecv(s, buffer, size, 0);
}

void CPacket::CloseIfTcp(bool bClose)
{
    if ((shell().linkBits() & kLinkNetwork) && m_istcp && bClose)
        CloseSocket();
}

} // namespace session
