// What the host sends on a service socket outside a request: its STOP (command 102) ends the
// session and names the message to show; anything else is a trace aid. Over UDP the host's
// packet is one datagram, taken only from the server's address and port with a whole header.
#pragma once

#include "session/CQWSWSock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace session {

inline constexpr uint16_t kHostStopCommand = 102;

struct ServicePacket {
    uint16_t command = 0;
    // The message number of a STOP (0: none); it follows the 6-byte header.
    uint16_t stopMessage = 0;
    bool isStop() const { return command == kHostStopCommand; }
};

// Reads the fields from what arrived on the TCP service connection; a field the bytes do not
// reach counts as 0, so a cut STOP still stops the session but names no message.
ServicePacket ReadServicePacket(std::span<const uint8_t> bytes);

// Reads one datagram from the UDP service socket, whatever its size, so the ones behind it are
// reached. Nothing when none waited, or when it is not the server's (address and port) or not
// a whole packet: a header with the protocol mark whose length the datagram holds.
std::optional<ServicePacket> ReceiveServiceDatagram(SOCKET s, const std::string &serverAddress, uint16_t serverPort);

} // namespace session
