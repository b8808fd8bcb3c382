#include "transfer/ZmodemCrc.h"

#include <array>

namespace transfer {

namespace {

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

constexpr auto kCrc16Table = makeCrc16Table();
constexpr auto kCrc32Table = makeCrc32Table();

} // namespace

uint16_t crc16Update(uint16_t crc, uint8_t byte)
{
    return uint16_t(kCrc16Table[(crc >> 8) ^ byte] ^ (crc << 8));
}

uint16_t crc16(std::span<const uint8_t> data, uint16_t crc)
{
    for (uint8_t b : data)
        crc = crc16Update(crc, b);
    return crc;
}

uint32_t crc32Update(uint32_t crc, uint8_t byte) { return kCrc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8); }

uint32_t crc32(std::span<const uint8_t> data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data)
        crc = crc32Update(crc, b);
    return ~crc;
}

} // namespace transfer
