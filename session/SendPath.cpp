// The send path. A paced socket send lets messages through between bytes, so key and paste
// handlers may send meanwhile; their bytes wait in the queue and leave after it, in order.
#include "session/SendPath.h"

#include "session/SessionShell.h"
#include "session/SessionTrace.h"
#include "session/WsaErrors.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

namespace session {
namespace {

// One send held back while another runs. It holds its own copy of the bytes, so the caller's
// buffer may go once the call returns, and it names no socket because that is chosen when its turn
// comes.
struct PendingSend {
    std::vector<uint8_t> bytes;
    uint32_t flags;
    uint16_t pacing;
};

bool g_comSendRunning = false;
// While a report or the reconnection after it runs, a further error is still traced and returned
// but opens no second box.
bool g_showingErrorReport = false;
std::deque<PendingSend> g_pending;

constexpr unsigned kBeepShort = 0, kBeepLong = 0xFFFFFFFF;

// A failure comes back as the negated code of HandleTcpError, which has by then done its reporting
// or reconnecting.
long sendOnce(SOCKET s, const uint8_t *bytes, size_t length, uint32_t flags)
{
    const int n = wsock().send(s, bytes, int(length), int(flags));
    if (n != SOCKET_ERROR)
        return n;
    char context[64];
    std::snprintf(context, sizeof context, "ComSend(s=%u,l=%d)", unsigned(s), int(length));
    return -HandleTcpError(context, false, 0);
}

} // namespace

long EmuSend(const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing)
{
    return ComSend(shell().emulationSocket(), bytes, length, flags, pacing);
}

long ComSend(SOCKET s, const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing)
{
    // A queued send answers with its full length although nothing has left yet; 0 here means that
    // the queue could not take it.
    if (g_comSendRunning) {
        if (QueuePendingSend(bytes, length, flags, pacing))
            return long(length);
        shell().MessageBeep(kBeepLong);
        return 0;
    }
    g_comSendRunning = true;
    // What the user types may be a password the host does not echo: the trace counts it only.
    if (shell().keyboardTraces())
        trace("\n-------------\nComSend(): %zu bytes\n", length);
    // Recorded before the write, so a send that then fails is recorded too. A queued one is
    // recorded when its turn comes, not when it is queued.
    shell().recordSend(bytes, length, pacing);
    shell().ResetKeepAlive();
    long result = 0;
    if (s != 0 && s != INVALID_SOCKET) {
        // Errors were reported by the socket send; to the caller a failure sent nothing.
        result = std::max(SocketSend(s, bytes, length, flags, pacing), 0L);
    } else if (shell().serialLine()) {
        // The serial line is used only when there is no socket; with neither, the result stays 0.
        result = long(SerialSend(bytes, length, pacing));
    }
    // Must be cleared before the drain: otherwise each drained send would be queued again and the
    // loop would not end.
    g_comSendRunning = false;
    // One call drains the whole queue, oldest first.
    while (!g_pending.empty())
        SendNextPending();
    return result;
}

long SocketSend(SOCKET s, const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing)
{
    if (s == INVALID_SOCKET)
        return -1;
    // No send is tried on a busy socket, so HandleTcpError is not reached and the connection stays
    // as it is.
    if (!IsSocketWritable(s)) {
        shell().MessageBeep(kBeepShort);
        return -WSAEINPROGRESS;
    }
    if (pacing == 0 || length < 2)
        return sendOnce(s, bytes, length, flags);
    for (size_t i = 0; i < length; ++i) {
        const long n = sendOnce(s, bytes + i, 1, flags);
        // Only a failure on the first byte passes the error on. If the third of five bytes fails,
        // i is 2 and the caller gets 2.
        if (n != 1)
            return i > 0 ? long(i) : n;
        MMDelay(pacing, true);
        if (packetcanceled) {
            trace("Paquete cancelado !!!");
            // The byte just sent is not counted.
            return long(i);
        }
    }
    return long(length);
}

bool IsSocketWritable(SOCKET s) { return wsock().pollOne(s, POLLOUT); }

// All or nothing for the caller: with 4 of 10 bytes written the result is 0, so 0 does not prove
// that the line stayed silent.
size_t SerialSend(const uint8_t *bytes, size_t length, uint16_t pacing)
{
    SerialLine *line = shell().serialLine();
    if (!line)
        return 0;
    // The traces name the byte that failed by its place only: it may be part of a password.
    if (length < 2 || pacing == 0) {
        const size_t written = line->WriteComChar(bytes, length);
        if (written < length) {
            trace("(len=%d) Could NOT send [%d]-Sent=%d", int(length), int(written), int(written));
            shell().MessageBeep(kBeepShort);
        }
        line->markSendTime();
        return written == length ? length : 0;
    }
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        bool ok = line->WriteComChar(bytes + i, 1) == 1;
        if (!ok) {
            trace("(len=%d) Could NOT send [%d]", int(length), int(i));
            shell().MessageBeep(kBeepShort);
            // The same byte gets one second try on the reassigned handle, which keeps the order;
            // another failure ends the send.
            if (!line->ReassignComHandle(true))
                break;
            ok = line->WriteComChar(bytes + i, 1) == 1;
            if (!ok)
                break;
        }
        ++written;
        MMDelay(pacing, false);
        // Tested after the byte is counted, so an answer that arrives after the last byte still
        // leaves a complete send.
        if (line->hasPendingAnswer() || packetcanceled)
            break;
    }
    line->markSendTime();
    return written == length ? length : 0;
}

bool QueuePendingSend(const uint8_t *bytes, size_t length, uint32_t flags, uint16_t pacing)
{
    try {
        g_pending.push_back({std::vector<uint8_t>(bytes, bytes + length), flags, pacing});
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

long SendNextPending()
{
    if (g_pending.empty())
        return 0;
    // Taken off the queue before it is sent, because EmuSend leads back to ComSend, which drains
    // the queue itself and would send an entry left at the front again.
    PendingSend next = std::move(g_pending.front());
    g_pending.pop_front();
    // The socket in use now: keys typed while a reconnection replaced it reach the new one.
    return EmuSend(next.bytes.data(), next.bytes.size(), next.flags, next.pacing);
}

// Traces the error, then chooses between a beep, a report, a reconnection and a disconnect. An
// error of 0 means that the socket layer's last one is fetched.
int HandleTcpError(const std::string &context, bool bShow, int error)
{
    bShow = bShow && shell().IsOptionOn(kOptExtraInfo);
    if (error == 0)
        error = wsock().WSAGetLastError();
    const SOCKET emulation = shell().emulationSocket();
    std::string socketText;
    FormatSocketInfo(wsock(), emulation, socketText, "m_EmulationSocket");
    if (socketText.empty())
        socketText = "m_EmulationSocket=" + std::to_string(emulation) + ")";
    char head[64];
    std::snprintf(head, sizeof head, "TCP_ERROR=%d", error);
    const std::string report =
        "\n---" + socketText + "\n" + head + "[" + context + "]\n" + GetWinsockErrorText(error) + "\n----";
    trace("%s", report.c_str());
    if (emulation == INVALID_SOCKET) {
        if (bShow)
            shell().messageBox(report, BoxKind::Ok);
        return error;
    }
    // Both codes mean "not now": the connection is kept, and callers see a single value for them.
    if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
        shell().MessageBeep(kBeepShort);
        return WSAEINPROGRESS;
    }
    if (error != 0 && !g_showingErrorReport) {
        g_showingErrorReport = true;
        // A reset connection is reported only on request, since a reconnection follows; other
        // errors show the box whatever bShow says.
        if (error != WSAECONNRESET || bShow)
            shell().messageBox(report, BoxKind::Ok);
        if (error == WSAECONNRESET)
            shell().ReconnectAfterLoss();
        else if (shell().emulationSocket() != INVALID_SOCKET && shell().hasMainFrame())
            shell().postDisconnect();
        g_showingErrorReport = false;
    }
    return error;
}

// Only traces and returns the last error; unlike HandleTcpError it leaves the connection alone.
int TraceWinsockError(const char *prefix)
{
    const int error = wsock().WSAGetLastError();
    if (error != 0) {
        if (prefix && *prefix)
            trace("%s-%s", prefix, GetWinsockErrorText(error).c_str());
        else
            trace("%s", GetWinsockErrorText(error).c_str());
    }
    return error;
}

// A failed receive gives 0, as recv does when the peer has closed, so callers handle both as one
// case.
int SafeRecv(SOCKET s, void *buffer, int length, int flags)
{
    const int n = wsock().recv(s, buffer, length, flags);
    if (n == SOCKET_ERROR) {
        wsock().WSAGetLastError();
        return 0;
    }
    return n;
}

} // namespace session
