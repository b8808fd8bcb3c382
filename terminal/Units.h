// The unit codes in which callers give positions, sizes and font heights, and their
// conversion to device pixels; the angle unit of a unit word.
#pragma once

#include <cstdint>

namespace terminal {

inline constexpr uint32_t kUnitPixels = 1, kUnitCells = 2, kUnitMillimetres = 4, kUnitInches = 8,
                          kUnitTenthPoints = 16, kUnitCodeMask = 0x1F;
inline constexpr uint32_t kAngleUnitMask = 0xF0000000, kAngleRadians = 0x40000000;
// The unit word a renderer starts with: millimetres, angles in degrees.
inline constexpr uint32_t kDefaultUnitWord = 0x80000004;

struct UnitDevice {
    int width = 0, height = 0; // HORZRES, VERTRES
    int dpiX = 0, dpiY = 0;    // LOGPIXELSX, LOGPIXELSY
    int cellWidth = 0, cellHeight = 0; // 0: no cell size known, cells stay unchanged
};

// No page is this many pixels across: a converted value is held within it on either side, so
// that the formatter's sums of a few positions, sizes and offsets stay inside the int range.
inline constexpr int kFarthestPixel = 1 << 24;

// Converts any of the four (each may be null) from unit code to device pixels and limits them
// to the device: x and y to its size, width and height to what is left of it after x and y;
// none goes past kFarthestPixel either way.
void ConvertUnits(const UnitDevice &device, uint32_t unit, int *x, int *y, int *width, int *height);
// The far edge of what starts at `at` and reaches `extent` pixels, held inside the int range:
// a host's position and size may sum to more than an int holds.
int FarEdge(int at, int extent);

// Replaces a 16-bit angle given in radians (the word's angle unit, or the renderer's when the
// word carries none) by degrees.
void AngleToDegrees(uint32_t unitWord, uint32_t rendererWord, int16_t &angle);

// A unit word after SetUnits: a zero unit code keeps the old code, a word without an angle
// unit keeps the old one.
uint32_t MergeUnitWord(uint32_t oldWord, uint32_t newWord);

} // namespace terminal
