// The TCP service connection that all packets share, with its encryption object, and the
// socket wrappers through which every read and write of a service socket passes, so that the
// connection's encryption object encrypts and decrypts on the way. Class-wide: CPacket
// inherits it, and callers name these members through CPacket.
#pragma once

#include "session/CQWSWSock.h"
#include "session/crypt/CSimpleEncript.h"

#include <netinet/in.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace session {

class ServiceConnection {
public:
    // The largest UDP datagram.
    static constexpr size_t kMaxDatagram = 65536;

    static SOCKET serviceSocket();
    // The service connection's link object met a frame it cannot decrypt: nothing more can
    // be read from that connection.
    static bool linkOutOfStep();

    static void CloseSocket();
    static std::unique_ptr<crypt::CSimpleEncript> DetachEncrSocket();
    static crypt::CSimpleEncript *GetEncrSocket(SOCKET s);
    static void SetEncrSocketEncrypting(bool on);
    static size_t GetEncrPendingLength(SOCKET s);
    static long SocketSend(SOCKET s, const uint8_t *data, size_t length, int flags);
    static long SocketSendTo(SOCKET s, const uint8_t *data, size_t length, int flags, const sockaddr_in &to);
    static long SocketRecv(SOCKET s, uint8_t *buffer, size_t size, int flags);
    // from (may be null) receives the sender's address.
    static long SocketRecvFrom(SOCKET s, uint8_t *buffer, size_t size, int flags, sockaddr_in *from);
    static size_t SocketAvailable(SOCKET s, bool &error);
    // The service connection's link object decrypts what this socket brings.
    static bool linkDecrypts(SOCKET s);

    // One datagram of a UDP socket, read whatever its size (an empty one too, so that it cannot
    // hide the ones behind it). Nothing when none waits; `failed` tells a read error apart.
    struct Datagram {
        std::vector<uint8_t> bytes;
        sockaddr_in from{};
        // When the kernel took it in, on a socket that stamps arrivals.
        std::optional<timespec> arrival;
    };
    static std::optional<Datagram> ReadDatagram(SOCKET s, bool &failed);
    // The same from a socket that stamps arrivals, waiting up to waitMs in the socket.
    static std::optional<Datagram> ReadStampedDatagram(SOCKET s, bool &failed, int waitMs);
    // "a.b.c.d:port" of a sender, for traces.
    static std::string senderText(const sockaddr_in &from);

protected:
    // The opening of a connection by an exchange: its socket is the service socket from the
    // start, connected once the connect succeeds; a failed opening forgets it, its socket
    // closed by the opener.
    static void beginOpening(SOCKET s);
    static void markConnected();
    static void forgetFailedOpening();
    // One buffer of the largest datagram for every read of the thread's exchanges: clearing
    // that much memory for each read cost more than the exchange itself. Each read wipes what
    // it used.
    static std::span<uint8_t> receiveBuffer();
};

} // namespace session
