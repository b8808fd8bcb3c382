// The host's codes of the function and cursor keys: a text box or list whose host listens to
// KeyPress gets these instead of the key itself.
#pragma once

#include <cstdint>
#include <optional>

namespace remotegui {

struct HostKeyCode {
    uint32_t virtualKey;
    uint8_t code, shiftCode; // shiftCode 0: Shift gives the same code
};

inline constexpr HostKeyCode kHostKeyCodes[] = {
    {0x08, 127, 0}, {0x09, 9, 0},   {0x0D, 13, 0},  {0x1B, 27, 0},  {0x21, 2, 0},   {0x22, 16, 0},
    {0x23, 25, 0},  {0x24, 20, 0},  {0x25, 8, 0},   {0x26, 11, 0},  {0x27, 12, 0},  {0x28, 10, 0},
    {0x2E, 26, 0},  {0x70, 31, 0},  {0x71, 24, 21}, {0x72, 1, 23},  {0x73, 4, 22},  {0x74, 14, 0},
    {0x75, 30, 28}, {0x76, 3, 15},  {0x77, 7, 5},   {0x78, 17, 0},  {0x79, 6, 19},  {0x2D, 18, 0},
};

constexpr std::optional<uint8_t> HostKeyCodeOf(uint32_t virtualKey, bool shift)
{
    for (const HostKeyCode &k : kHostKeyCodes)
        if (k.virtualKey == virtualKey)
            return shift && k.shiftCode ? k.shiftCode : k.code;
    return std::nullopt;
}

static_assert(*HostKeyCodeOf(0x71, false) == 24 && *HostKeyCodeOf(0x71, true) == 21 && *HostKeyCodeOf(0x08, false) == 127,
              "F2 and Backspace as the host reads them");

} // namespace remotegui
