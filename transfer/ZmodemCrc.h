// The two checks of XMODEM, YMODEM and ZMODEM: CRC-16 (polynomial 0x1021, initial value 0,
// as XMODEM-CRC) and the CRC-32 of IEEE 802.3 (initial value all ones, complemented).
#pragma once

#include <cstdint>
#include <span>

namespace transfer {

uint16_t crc16Update(uint16_t crc, uint8_t byte);
uint16_t crc16(std::span<const uint8_t> data, uint16_t crc = 0);

// Raw register form: start with 0xFFFFFFFF, complement at the end.
uint32_t crc32Update(uint32_t crc, uint8_t byte);
uint32_t crc32(std::span<const uint8_t> data);

// The register left after running over data followed by its own complemented CRC (low first).
inline constexpr uint32_t kCrc32Residue = 0xDEBB20E3;

} // namespace transfer
