/*
 * Carries packet bytes over a session socket, directly or through the encryption object when there
 * is one. Available and Receive both count the bytes that object already holds, so data can be
 * reported while the socket itself has none. Close sets the number to -1, after which Available
 * reports 0 and Receive and Send return -1.
 */
#include "remotegui/DwmSocketLink.h"

#include <vector>

#include "session/CQWSWSock.h"
#include "session/WsaErrors.h"
#include "session/crypt/CSimpleEncript.h"

namespace remotegui {

using session::wsock;

DwmSocketLink::DwmSocketLink(int socket, std::unique_ptr<session::crypt::CSimpleEncript> encryption)
    : m_socket(socket), m_encryption(std::move(encryption))
{
}

DwmSocketLink::~DwmSocketLink() { Close(); }

bool DwmSocketLink::IsEncrypting() const { return m_encryption && m_encryption->IsEncrypting(); }

bool DwmSocketLink::HasWaitingBytes() const { return m_encryption && m_encryption->waitingBytes() > 0; }

long DwmSocketLink::Available(bool &error)
{
    error = false;
    if (m_socket < 0)
        return 0;
    unsigned long readable = 0;
    if (wsock().ioctlsocket(session::SOCKET(m_socket), session::WS_FIONREAD, &readable) == session::SOCKET_ERROR)
        error = true;
    return long(readable + (m_encryption ? m_encryption->waitingBytes() : 0));
}

long DwmSocketLink::Receive(uint8_t *into, size_t size)
{
    if (m_socket < 0)
        return -1;
    // Held bytes need the decrypting path even when encryption is off. Without an encryption
    // object both tests are false, so m_encryption is not null below.
    if (!IsEncrypting() && !HasWaitingBytes())
        return wsock().recv(session::SOCKET(m_socket), into, int(size), 0);
    std::vector<uint8_t> raw(size);
    int n = 0;
    // The socket is read only when the held bytes cannot fill the request. Would-block counts as
    // zero new bytes, so DecriptBuf still runs; another error ends the call.
    if (m_encryption->waitingBytes() < size) {
        n = wsock().recv(session::SOCKET(m_socket), raw.data(), int(raw.size()), 0);
        if (n < 0 && wsock().WSAGetLastError() != session::WSAEWOULDBLOCK)
            return -1;
    }
    return m_encryption->DecriptBuf({raw.data(), size_t(n < 0 ? 0 : n)}, {into, size});
}

long DwmSocketLink::Send(std::span<const uint8_t> bytes)
{
    if (m_socket < 0)
        return -1;
    if (m_encryption)
        return m_encryption->Send(bytes);
    return wsock().send(session::SOCKET(m_socket), bytes.data(), int(bytes.size()), 0);
}

// The socket number stays the session's, which closes it with its other sockets: ending the
// connection here only shuts it down, so that number is never closed twice.
void DwmSocketLink::Close()
{
    if (m_socket < 0)
        return;
    // An event mask of 0 cancels the socket's notifications before it is shut down.
    wsock().WSAAsyncSelect(session::SOCKET(m_socket), 0, 0, 0);
    constexpr int kShutBoth = 2;
    wsock().shutdown(session::SOCKET(m_socket), kShutBoth);
    m_socket = -1;
}

} // namespace remotegui
