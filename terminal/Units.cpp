// Unit conversion.
#include "terminal/Units.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace terminal {

namespace {
int toPixels(int value, uint32_t unit, int dpi, int cell)
{
    const long long magnitude = std::llabs(value);
    long long pixels = magnitude;
    switch (unit) {
    case kUnitCells:
        if (cell > 0)
            pixels = magnitude * cell;
        break;
    case kUnitMillimetres:
        pixels = magnitude * dpi * 10 / 254;
        break;
    case kUnitInches:
        pixels = magnitude * dpi;
        break;
    case kUnitTenthPoints:
        pixels = magnitude * dpi / 720;
        break;
    default:
        break;
    }
    pixels = std::min<long long>(pixels, kFarthestPixel);
    return value < 0 ? -int(pixels) : int(pixels);
}
// The room from a position to the device's edge; a position far off the device's near edge
// leaves more room than an int holds.
int roomFrom(int at, int extent)
{
    return int(std::clamp<long long>(static_cast<long long>(extent) - at, INT_MIN, INT_MAX));
}
} // namespace

void ConvertUnits(const UnitDevice &d, uint32_t unit, int *x, int *y, int *width, int *height)
{
    unit &= kUnitCodeMask;
    if (x)
        *x = std::min(toPixels(*x, unit, d.dpiX, d.cellWidth), d.width);
    if (y)
        *y = std::min(toPixels(*y, unit, d.dpiY, d.cellHeight), d.height);
    if (width)
        *width = std::min(toPixels(*width, unit, d.dpiX, d.cellWidth), roomFrom(x ? *x : 0, d.width));
    if (height)
        *height = std::min(toPixels(*height, unit, d.dpiY, d.cellHeight), roomFrom(y ? *y : 0, d.height));
}

int FarEdge(int at, int extent)
{
    return int(std::clamp<long long>(static_cast<long long>(at) + extent, INT_MIN, INT_MAX));
}

void AngleToDegrees(uint32_t unitWord, uint32_t rendererWord, int16_t &angle)
{
    const uint32_t angleUnit = (unitWord > 0x0FFFFFFF ? unitWord : rendererWord) & kAngleUnitMask;
    if (angleUnit == kAngleRadians)
        angle = int16_t(angle * 360 / 6.28318530718);
}

uint32_t MergeUnitWord(uint32_t oldWord, uint32_t newWord)
{
    uint32_t word = newWord;
    if ((word & kUnitCodeMask) == 0)
        word |= oldWord & kUnitCodeMask;
    if (newWord < 0x10000000)
        word = (word & ~kAngleUnitMask) | (oldWord & kAngleUnitMask);
    return word;
}

} // namespace terminal
