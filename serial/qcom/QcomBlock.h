// The QCOM server's checked blocks: STX, a 16-bit data length (low byte first), the data (the
// block type, then the payload), and a check byte that XORs everything before it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace serial::qcom {

inline constexpr uint8_t STX = 0x02, ACK = 0x06, NAK = 0x15, SYN = 0x16;
// Sent alone before every command request, outside any block.
inline constexpr uint8_t kCommandLead = 0xFF;
// Both directions use only this block type.
inline constexpr uint8_t kBlockType = 1;

// The check byte of a block with this data: 0x02 ^ both length bytes ^ every data byte.
uint8_t BlockCheck(std::span<const uint8_t> data);
// The whole block on the wire. At most 65535 data bytes.
std::vector<uint8_t> EncodeBlock(std::span<const uint8_t> data);

} // namespace serial::qcom
