// The host's packets outside a request; see ServicePacket.h.
#include "session/ServicePacket.h"

#include "session/CPacket.h"
#include "session/SessionTrace.h"

#include "platform/bytes.h"

#include <arpa/inet.h>

#include <vector>

namespace session {

ServicePacket ReadServicePacket(std::span<const uint8_t> bytes)
{
    ServicePacket packet;
    if (bytes.size() >= 2)
        packet.command = platform::loadLe16(bytes.data());
    if (packet.isStop() && bytes.size() >= CPacket::kHeaderSize + 2)
        packet.stopMessage = platform::loadLe16(bytes.data() + CPacket::kHeaderSize);
    return packet;
}

std::optional<ServicePacket> ReceiveServiceDatagram(SOCKET s, const std::string &serverAddress, uint16_t serverPort)
{
    if (!wsock().pollOne(s, POLLIN))
        return std::nullopt;
    std::vector<uint8_t> datagram(CPacket::kMaxDatagram);
    sockaddr_in from{};
    const long n = CPacket::SocketRecvFrom(s, datagram.data(), datagram.size(), 0, &from);
    if (n < 0)
        return std::nullopt;
    datagram.resize(size_t(n));
    in_addr server{};
    const bool fromServer = ::inet_pton(AF_INET, serverAddress.c_str(), &server) == 1 && from.sin_family == AF_INET &&
                            from.sin_addr.s_addr == server.s_addr && ::ntohs(from.sin_port) == serverPort;
    if (!fromServer) {
        char sender[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
        trace("\nService datagram of %ld bytes from %s:%u is not the server's (%s:%u): dropped", n, sender,
              unsigned(::ntohs(from.sin_port)), serverAddress.c_str(), unsigned(serverPort));
        return std::nullopt;
    }
    const bool whole = datagram.size() >= CPacket::kHeaderSize &&
                       platform::loadLe16(&datagram[2]) == uint16_t(CPacket::kMark) &&
                       CPacket::kHeaderSize + platform::loadLe16(&datagram[4]) <= datagram.size();
    if (!whole) {
        trace("\nService datagram of %ld bytes from the server is no whole packet: dropped", n);
        return std::nullopt;
    }
    return ReadServicePacket(datagram);
}

} // namespace session
