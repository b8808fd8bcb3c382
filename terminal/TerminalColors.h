// Colours of the terminal windows: the three process-wide tables of 16 colours (palette by
// colour number, foregrounds and backgrounds of the 16 attribute combinations), the 4-bit
// colour numbers, and the colours a cell's attribute byte is drawn in.
#pragma once

#include <array>
#include <cstdint>

#include "terminal/CScreenBuf.h"

namespace terminal {

// 0x00BBGGRR, as the profile and the colour dialog store colours.
using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }

// Bit 1 blue, 2 green, 4 red, 8 intensity.
constexpr COLORREF IrgbToColor(unsigned n)
{
    n &= 0x0F;
    if (n == 8)
        return RGB(64, 64, 64);
    if (n == 7)
        return RGB(192, 192, 192);
    const uint8_t on = (n & 8) ? 255 : 128;
    return RGB((n & 4) ? on : 0, (n & 2) ? on : 0, (n & 1) ? on : 0);
}

using ColorTable = std::array<COLORREF, 16>;

struct TerminalColorTables {
    ColorTable palette;     // by colour number
    ColorTable attrFore;    // by attribute combination (AttrMappingMode)
    ColorTable attrBack;

    static TerminalColorTables &process();
};

// The general flags bits that pick the colour reading.
inline constexpr uint32_t kGenMonochromeMode = 0x40, kGenAttrMappingMode = 0x80,
                          kGenEnableBlink = 0x10000000, kGenKeepTrailingSpaces = 0x1000000;

struct CellColors {
    COLORREF fore, back;
    // MonochromeMode: the state shows as an underlined font instead of a colour.
    bool underline;
};

struct BlinkState {
    bool allowed = true;   // the window's blink-allowed flag
    bool phaseOff = false; // blinking cells are hidden in this phase
};

CellColors GetCellColors(uint8_t attr, const std::array<uint8_t, 16> &attrMap, uint32_t genFlags,
                         BlinkState blink, const TerminalColorTables &tables = TerminalColorTables::process());

// The most frequent background number of the visible cells, as drawn (the selection shows
// inverted); ties go to the higher number.
unsigned dominantBackground(const CScreenBuf &cells, Cell blank, CellRect visible,
                            const CellRect *selection);

} // namespace terminal
