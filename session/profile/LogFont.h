// The font description a profile keeps for its terminal: the fields of a Windows LOGFONT, in
// their declaration order, as the profile file and the settings block carry them.
#pragma once

#include <cstdint>
#include <string>

namespace session::profile {

struct LogFont {
    static constexpr size_t kFaceSize = 32; // with the terminating zero

    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0, clipPrecision = 0,
            quality = 0, pitchAndFamily = 0;
    std::string faceName; // at most 31 characters

    bool operator==(const LogFont &) const = default;
};

} // namespace session::profile
