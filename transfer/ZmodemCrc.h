// The two checks of XMODEM, YMODEM and ZMODEM: CRC-16 (polynomial 0x1021, initial value 0,
// as XMODEM-CRC) and the CRC-32 of IEEE 802.3 (initial value all ones, complemented).
// The per-byte steps are inline: they run for every byte on the line.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace transfer {

namespace crcdetail {

constexpr std::array<uint16_t, 256> makeCrc16Table()
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = uint16_t(i << 8);
        for (int b = 0; b < 8; ++b)
            c = uint16_t(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> makeCrc32Table()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int b = 0; b < 8; ++b)
            c = c & 1 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}

inline constexpr auto kCrc16Table = makeCrc16Table();
inline constexpr auto kCrc32Table = makeCrc32Table();

} // namespace crcdetail

inline uint16_t crc16Update(uint16_t crc, uint8_t byte)
{
    return uint16_t(crcdetail::kCrc16Table[(crc >> 8) ^ byte] ^ (crc << 8));
}
uint16_t crc16(std::span<const uint8_t> data, uint16_t crc = 0);

// Raw register form: start with 0xFFFFFFFF, complement at the end.
inline uint32_t crc32Update(uint32_t crc, uint8_t byte)
{
    return crcdetail::kCrc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}
uint32_t crc32(std::span<const uint8_t> data);

// The register left after running over data followed by its own complemented CRC (low first).
inline constexpr uint32_t kCrc32Residue = 0xDEBB20E3;

} // namespace transfer
