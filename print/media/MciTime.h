// MCI time texts: "t:mm:ss:ff", "mm:ss:ff", "mm:ss" or a plain number of milliseconds, read
// into milliseconds or into the packed track/minutes/seconds/frames value the host receives.
#pragma once

#include <cstdint>
#include <string_view>

namespace media {

struct MciTime {
    uint32_t value = 0;
    // A field did not fit its 8 bits (more than 255 minutes, say) and was held at 255: the
    // packed value would otherwise wrap to a time near zero.
    bool clamped = false;
};

// With `milliseconds` the result is (minutes x 60 + seconds) x 1000; without it, the packed
// value: track in bits 0-7, minutes 8-15, seconds 16-23, frames 24-31.
MciTime parseMciTime(std::string_view text, bool milliseconds);

// Packs the four fields, each held at 255.
MciTime packTmsf(uint32_t track, uint32_t minutes, uint32_t seconds, uint32_t frames);

struct MciRange {
    uint32_t start = 0;
    uint32_t end = 0;
};
// "from %u to %u" when the text holds "to", else "from %u"; a missing number reads as 0.
MciRange parseRange(std::string_view text);

} // namespace media
