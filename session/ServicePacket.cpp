// The host's packets outside a request; see ServicePacket.h.
#include "session/ServicePacket.h"

#include "session/CPacket.h"
#include "session/SessionTrace.h"

#include "platform/bytes.h"

#include <arpa/inet.h>


namespace session {

ServicePacket ReadServicePacket(std::span<const uint8_t> bytes)
{
    ServicePacket packet;
    if (bytes.size() >= 2)
        packet.command = platform::loadLe16(bytes.data());
    // The message number needs the two bytes behind the header, 8 in all with a 6-byte header. A
    // STOP cut to 7 bytes still gives command 102, with stopMessage left at 0.
    if (packet.isStop() && bytes.size() >= CPacket::kHeaderSize + 2)
        packet.stopMessage = platform::loadLe16(bytes.data() + CPacket::kHeaderSize);
    return packet;
}

std::optional<ServicePacket> ReceiveServiceDatagram(SOCKET s, const std::string &serverAddress, uint16_t serverPort)
{
    bool failed = false;
    const std::optional<CPacket::Datagram> d = CPacket::ReadDatagram(s, failed);
    if (!d)
        return std::nullopt;
    in_addr server{};
    // The address must be in dotted form: a host name fails inet_pton and every datagram is then
    // dropped. Addresses are compared in network order, but the port is converted first because
    // serverPort is in host order.
    const bool fromServer = ::inet_pton(AF_INET, serverAddress.c_str(), &server) == 1 && d->from.sin_family == AF_INET &&
                            d->from.sin_addr.s_addr == server.s_addr && ::ntohs(d->from.sin_port) == serverPort;
    if (!fromServer) {
        trace("\nService datagram of %zu bytes from %s is not the server's (%s:%u): dropped", d->bytes.size(),
              CPacket::senderText(d->from).c_str(), serverAddress.c_str(), unsigned(serverPort));
        return std::nullopt;
    }
    const std::vector<uint8_t> &b = d->bytes;
    // The size test must come first, as the loads at offsets 2 and 4 rely on it. With a length
    // word of 2, 8 bytes pass and 7 do not; extra bytes behind the packet are allowed.
    const bool whole = b.size() >= CPacket::kHeaderSize && platform::loadLe16(&b[2]) == uint16_t(CPacket::kMark) &&
                       CPacket::kHeaderSize + platform::loadLe16(&b[4]) <= b.size();
    if (!whole) {
        trace("\nService datagram of %zu bytes from the server is no whole packet: dropped", b.size());
        return std::nullopt;
    }
    return ReadServicePacket(b);
}

} // namespace session
