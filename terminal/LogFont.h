// A font description in the terms the profile and the host use (the Windows LOGFONT fields
// the terminal reads): height (negative: character height, positive: cell height, 0: default),
// width (0: natural), weight, style flags, character set and face name.
#pragma once

#include <cstdint>
#include <string>

namespace terminal {

inline constexpr uint8_t ANSI_CHARSET = 0, OEM_CHARSET = 255;

struct LogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = ANSI_CHARSET;
    uint8_t outPrecision = 0;
    uint8_t pitchAndFamily = 0;
    std::string face; // at most 31 bytes, as the profile stores it

    bool operator==(const LogFont &) const = default;
};

// Moves the height n units towards 0 (a negative n away from it), keeping its sign.
constexpr void ShrinkFontHeight(LogFont &lf, int n)
{
    if (lf.height < 0)
        lf.height += n;
    else if (lf.height > 0)
        lf.height -= n;
}

} // namespace terminal
