// Parameter fields of a command packet by offset. A packet run locally can be shorter than the
// fields a handler names: a field past its end reads as 0 and is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace remotegui {

inline uint16_t Field16(std::span<const uint8_t> packet, size_t at)
{
    return at + 2 <= packet.size() ? platform::loadLe16(packet.data() + at) : 0;
}
inline uint32_t Field32(std::span<const uint8_t> packet, size_t at)
{
    return at + 4 <= packet.size() ? platform::loadLe32(packet.data() + at) : 0;
}
inline void SetField16(std::span<uint8_t> packet, size_t at, uint16_t v)
{
    if (at + 2 <= packet.size())
        platform::storeLe16(packet.data() + at, v);
}
inline void SetField32(std::span<uint8_t> packet, size_t at, uint32_t v)
{
    if (at + 4 <= packet.size())
        platform::storeLe32(packet.data() + at, v);
}

} // namespace remotegui
