// The TCP service connection that all packets share and the socket wrappers of the service
// sockets; see ServiceConnection.h.
#include "session/ServiceConnection.h"

#include "session/SessionShell.h"
#include "session/SessionTrace.h"
#include "session/WsaErrors.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

namespace session {
namespace {

// The plain writes under the encryption object.
class SocketSink final : public crypt::RawSink {
public:
    // GetEncrSocket sets this again at every lookup, so the one sink writes to whichever socket
    // the latest caller named.
    SOCKET socket = INVALID_SOCKET;
    crypt::SinkResult write(std::span<const uint8_t> bytes, int sendOption) override
    {
        (void)sendOption;
        const int n = wsock().send(socket, bytes.data(), int(bytes.size()), 0);
        if (n >= 0)
            return {size_t(n), 0};
        const int error = wsock().WSAGetLastError();
        // A full socket buffer comes back as nothing written and error 0, which tells it apart
        // from a broken connection. A partial send reports only the bytes taken, so the rest is
        // still to be written.
        return {0, error == WSAEWOULDBLOCK ? 0 : error};
    }
};

// encryption and sink are set and cleared together: sink points into an object that encryption
// owns, so clearing one without the other would leave a dangling pointer. A socket that is set
// while connected is false belongs to an opening still under way or one that failed.
struct ServiceState {
    SOCKET socket = INVALID_SOCKET;
    bool connected = false;
    std::unique_ptr<crypt::CSimpleEncript> encryption;
    // The encryption object's own sink: it leaves with the object when the connection is
    // handed over, so a later service connection never receives that link's bytes.
    SocketSink *sink = nullptr;
};

ServiceState &state()
{
    static ServiceState s;
    return s;
}

constexpr uint32_t kCloseDelayMs = 1000;

// What a read of `n` bytes left in the shared buffer, as the datagram it was.
std::optional<ServiceConnection::Datagram> keepRead(long n, std::span<uint8_t> buffer, ServiceConnection::Datagram &d,
                                                    bool &failed)
{
    failed = false;
    if (n < 0) {
        // Only a real error sets failed. A read that would block means that no datagram waits, and
        // the caller gets nothing with failed still false.
        failed = wsock().WSAGetLastError() != WSAEWOULDBLOCK;
        return std::nullopt;
    }
    // With n = 0 this gives an empty datagram, not an empty optional, so a caller that drains the
    // socket goes on to the datagrams behind it.
    d.bytes.assign(buffer.begin(), buffer.begin() + n);
    // Answers can carry key blocks: the shared buffer keeps nothing of them.
    ::explicit_bzero(buffer.data(), size_t(n));
    // d is a reference, so the move must be spelled out; a plain return would copy the bytes into
    // the optional.
    return std::move(d);
}

} // namespace

SOCKET ServiceConnection::serviceSocket() { return state().socket; }
bool ServiceConnection::linkOutOfStep() { return state().encryption && !state().encryption->linkError().ok(); }

void ServiceConnection::beginOpening(SOCKET s)
{
    state().socket = s;
    state().connected = false;
}

std::span<uint8_t> ServiceConnection::receiveBuffer()
{
    // Left uninitialised on purpose: only the n bytes a read filled are ever copied out, and
    // keepRead wipes those. The span is shared by the thread's reads, so its content must be
    // copied before the next one.
    thread_local const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kMaxDatagram]);
    return {buffer.get(), kMaxDatagram};
}

void ServiceConnection::markConnected() { state().connected = true; }

void ServiceConnection::forgetFailedOpening()
{
    // Only the bookkeeping is cleared here; the socket is not closed, since that falls to the code
    // that opened it.
    ServiceState &st = state();
    st.socket = INVALID_SOCKET;
    st.connected = false;
    st.encryption.reset();
    st.sink = nullptr;
}

void ServiceConnection::CloseSocket()
{
    ServiceState &st = state();
    if (st.connected) {
        wsock().closesocket(st.socket);
        st.connected = false;
        trace("\n*************** TCP socket CLOSED (socket=%u)****************************\n", unsigned(st.socket));
        MMDelay(kCloseDelayMs, false);
    } else if (st.socket != INVALID_SOCKET) {
        // Opened but never armed (an opening that failed half-way): still ours to close.
        wsock().closesocket(st.socket);
    }
    st.socket = INVALID_SOCKET;
    st.encryption.reset();
    st.sink = nullptr;
    trace("\nServiceConnection::CloseSocket() exits");
}

std::unique_ptr<crypt::CSimpleEncript> ServiceConnection::DetachEncrSocket()
{
    // The socket is left open and goes on being used through the object handed out, whose sink
    // still holds it. Clearing the state keeps a later CloseSocket from closing it under the new
    // owner.
    ServiceState &st = state();
    st.socket = INVALID_SOCKET;
    st.connected = false;
    st.sink = nullptr;
    // The move leaves encryption null, so the next GetEncrSocket builds a new object with a sink
    // of its own.
    return std::move(st.encryption);
}

crypt::CSimpleEncript *ServiceConnection::GetEncrSocket(SOCKET s)
{
    ServiceState &st = state();
    // The object is made at the first use of any wrapper, even a mere query such as
    // SocketAvailable. If the shell gives none, the result is null and the callers fall back to
    // plain socket calls.
    if (!st.encryption) {
        st.encryption = shell().NewEncryptObj(s);
        if (st.encryption) {
            auto sink = std::make_unique<SocketSink>();
            st.sink = sink.get();
            st.encryption->SetSocket(std::move(sink));
        }
    }
    if (st.encryption)
        st.sink->socket = s;
    return st.encryption.get();
}

void ServiceConnection::SetEncrSocketEncrypting(bool on)
{
    if (state().encryption)
        state().encryption->SetEncrypting(on);
}

size_t ServiceConnection::GetEncrPendingLength(SOCKET s)
{
    crypt::CSimpleEncript *e = GetEncrSocket(s);
    return e ? e->GetFrameLength() : 0;
}

long ServiceConnection::SocketSend(SOCKET s, const uint8_t *data, size_t length, int flags)
{
    // Any object takes the bytes here, encrypting or not; SocketSendTo asks for one that is
    // encrypting, because the object's path has no use for the address in to.
    if (crypt::CSimpleEncript *e = GetEncrSocket(s))
        return e->Send({data, length}, flags);
    return wsock().send(s, data, int(length), flags);
}

long ServiceConnection::SocketSendTo(SOCKET s, const uint8_t *data, size_t length, int flags, const sockaddr_in &to)
{
    if (crypt::CSimpleEncript *e = GetEncrSocket(s); e && e->IsEncrypting())
        return e->Send({data, length}, flags);
    return wsock().sendto(s, data, int(length), flags, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

long ServiceConnection::SocketRecv(SOCKET s, uint8_t *buffer, size_t size, int flags)
{
    return SocketRecvFrom(s, buffer, size, flags, nullptr);
}

bool ServiceConnection::linkDecrypts(SOCKET s)
{
    const crypt::CSimpleEncript *e = GetEncrSocket(s);
    // Bytes the object still holds count even after encryption is switched off: they arrived
    // before whatever is in the socket now, so reading the socket directly would skip them and
    // break the order.
    return e && (e->IsEncrypting() || e->waitingBytes() > 0);
}

long ServiceConnection::SocketRecvFrom(SOCKET s, uint8_t *buffer, size_t size, int flags, sockaddr_in *from)
{
    if (linkDecrypts(s)) {
        crypt::CSimpleEncript *e = GetEncrSocket(s);
        std::vector<uint8_t> raw(size);
        sockaddr_in sender{};
        socklen_t len = sizeof sender;
        int n = 0;
        // The socket is read only when the held bytes cannot fill the request. With 100 bytes held
        // and a size of 40, no system call is made and sender stays all zero.
        if (e->waitingBytes() < size) {
            n = wsock().recvfrom(s, raw.data(), int(raw.size()), flags, reinterpret_cast<sockaddr *>(&sender), &len);
            // A read that would block is not an error here: n counts as 0 below, and DecriptBuf
            // can still give out what the object already holds.
            if (n < 0 && wsock().WSAGetLastError() != WSAEWOULDBLOCK)
                return -1;
        }
        if (from)
            *from = sender;
        return e->DecriptBuf({raw.data(), size_t(std::max(n, 0))}, {buffer, size});
    }
    socklen_t len = sizeof(sockaddr_in);
    const bool dump = shell().IsOptionOn(kOptExtraInfo);
    // The trace setting is saved and put back around the one read, so this option does not leave
    // the socket trace on for other calls.
    const bool traceWas = wsock().IsTraceOn();
    if (dump)
        wsock().SetTraceOn(true);
    const int n = wsock().recvfrom(s, buffer, int(size), flags, reinterpret_cast<sockaddr *>(from), from ? &len : nullptr);
    if (dump) {
        wsock().SetTraceOn(traceWas);
        if (n > 0)
            traceHexDump("Rec Bytes:", buffer, size_t(n));
    }
    return n;
}

size_t ServiceConnection::SocketAvailable(SOCKET s, bool &error)
{
    error = false;
    size_t waiting = 0;
    if (crypt::CSimpleEncript *e = GetEncrSocket(s))
        waiting = e->waitingBytes();
    unsigned long readable = 0;
    if (wsock().ioctlsocket(s, WS_FIONREAD, &readable) == SOCKET_ERROR) {
        error = true;
        // Even on an error the bytes held by the object are reported, since they can be read
        // without the socket.
        return waiting;
    }
    return waiting + readable;
}

std::optional<ServiceConnection::Datagram> ServiceConnection::ReadDatagram(SOCKET s, bool &failed)
{
    // The read itself tells whether one waits: a readiness check first would cost a second
    // system call for every datagram.
    const std::span<uint8_t> buffer = receiveBuffer();
    Datagram d;
    // SocketRecvFrom runs before keepRead is entered, so d.from is already filled when d is moved
    // into the result.
    return keepRead(SocketRecvFrom(s, buffer.data(), buffer.size(), 0, &d.from), buffer, d, failed);
}

std::optional<ServiceConnection::Datagram> ServiceConnection::ReadStampedDatagram(SOCKET s, bool &failed, int waitMs)
{
    const std::span<uint8_t> buffer = receiveBuffer();
    Datagram d;
    // This read goes straight to the socket, past the encryption object, unlike ReadDatagram.
    const int n = wsock().recvStamped(s, buffer, &d.from, waitMs, d.arrival);
    if (n > 0 && shell().IsOptionOn(kOptExtraInfo))
        traceHexDump("Rec Bytes:", buffer.data(), size_t(n));
    return keepRead(n, buffer, d, failed);
}

std::string ServiceConnection::senderText(const sockaddr_in &from)
{
    char address[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    return std::string(address) + ":" + std::to_string(::ntohs(from.sin_port));
}

} // namespace session
