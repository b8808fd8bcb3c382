// What the host sends on the packet layer's service connection outside a request: its STOP
// (command 102) ends the session and names the message to show; anything else is a trace aid.
#pragma once

#include <cstdint>
#include <span>

namespace app::ui {

inline constexpr uint16_t kHostStopCommand = 102;

struct ServicePacket {
    uint16_t command = 0;
    // The message number of a STOP (0: none); it follows the 6-byte header.
    uint16_t stopMessage = 0;
    bool isStop() const { return command == kHostStopCommand; }
};

// Reads the fields from what arrived; a field the bytes do not reach counts as 0, so a cut
// STOP still stops the session but names no message.
ServicePacket ReadServicePacket(std::span<const uint8_t> bytes);

} // namespace app::ui
