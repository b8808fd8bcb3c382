/*
 * Runs the inline per-byte CRC steps over whole buffers.
 */
#include "transfer/ZmodemCrc.h"

namespace transfer {

// Passing an earlier result as crc continues it across split data.
uint16_t crc16(std::span<const uint8_t> data, uint16_t crc)
{
    for (uint8_t b : data)
        crc = crc16Update(crc, b);
    return crc;
}

uint32_t crc32(std::span<const uint8_t> data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data)
        crc = crc32Update(crc, b);
    // Empty data gives 0.
    return ~crc;
}

} // namespace transfer
