/*
 * Reads numbers out of MCI texts. parseMciTime splits a time at its colons, sorts the fields by
 * how many there are and passes them through packTmsf, which limits each to 8 bits; parseRange
 * finds the numbers after "from" and "to". Text without a number reads as 0.
 */
#include "print/media/MciTime.h"

#include <array>
#include <charconv>

namespace media {

namespace {

uint32_t readNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    uint64_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

// Sets `clamped` but never clears it, so one flag can gather the result of all four fields.
uint32_t hold8(uint32_t v, bool &clamped)
{
    if (v <= 0xFF)
        return v;
    clamped = true;
    return 0xFF;
}

} // namespace

MciTime packTmsf(uint32_t track, uint32_t minutes, uint32_t seconds, uint32_t frames)
{
    MciTime t;
    // Track 1 at 2:03:04 packs to 0x04030201.
    t.value = hold8(track, t.clamped) | hold8(minutes, t.clamped) << 8 |
              hold8(seconds, t.clamped) << 16 | hold8(frames, t.clamped) << 24;
    return t;
}

MciTime parseMciTime(std::string_view text, bool milliseconds)
{
    std::array<uint32_t, 4> f{};
    size_t count = 0;
    size_t from = 0;
    while (count < f.size()) {
        const size_t colon = text.find(':', from);
        f[count++] = readNumber(text.substr(from, colon == std::string_view::npos ? text.npos : colon - from));
        if (colon == std::string_view::npos)
            break;
        from = colon + 1;
    }
    uint32_t track = 0, minutes = 0, seconds = 0, frames = 0;
    switch (count) {
    case 4: track = f[0], minutes = f[1], seconds = f[2], frames = f[3]; break;
    case 3: minutes = f[0], seconds = f[1], frames = f[2]; break;
    // Neither MCI nor the program writes one colon; read it as minutes and seconds.
    case 2: minutes = f[0], seconds = f[1]; break;
    // A plain number loses its part below a second: 125999 gives 2 minutes 5 seconds.
    default: minutes = f[0] / 1000 / 60, seconds = f[0] / 1000 % 60; break;
    }
    MciTime packed = packTmsf(track, minutes, seconds, frames);
    if (!milliseconds)
        return packed;
    // The milliseconds come from the same 8-bit fields, so a clamp shows here too.
    const uint32_t m = (packed.value >> 8) & 0xFF, s = (packed.value >> 16) & 0xFF;
    // Track and frames are left out. A plain 16000000 is 266 minutes 40 seconds; the minutes are
    // held at 255, so the result is 15340000 with `clamped` set.
    return {(m * 60 + s) * 1000, packed.clamped};
}

MciRange parseRange(std::string_view text)
{
    MciRange r;
    const size_t from = text.find("from");
    if (from != std::string_view::npos)
        r.start = readNumber(text.substr(from + 4));
    // The search starts behind "from", so a "to" standing before it is not found.
    const size_t to = text.find("to", from == std::string_view::npos ? 0 : from + 4);
    if (to != std::string_view::npos)
        r.end = readNumber(text.substr(to + 2));
    return r;
}

} // namespace media
