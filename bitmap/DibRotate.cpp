// Rotation of a picture in place about its centre: it keeps its width, height, bit count and
// colour table; corners that turn out of the frame are lost and uncovered pixels get the fill
// byte. Rows are addressed as stored (row 0 is the bottom row).
#include "bitmap/CDib.h"

#include "platform/messagepump.h"

#include <cmath>
#include <numbers>

namespace print {

namespace {

struct Turn {
    double c, s;
    bool exact; // a multiple of 90 degrees: c and s are 0 or +-1
};

Turn turnOf(double angle)
{
    // A multiple of a quarter turn moves pixels onto pixels: no rounding, and the picture
    // turned four times is the picture again.
    const double quarters = angle / (std::numbers::pi / 2);
    const double nearest = std::round(quarters);
    if (std::abs(quarters - nearest) < 1e-9) {
        const int q = int(std::fmod(nearest, 4.0) + 4) % 4;
        constexpr int kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
        return {double(kCos[q]), double(kSin[q]), true};
    }
    return {std::cos(angle), std::sin(angle), false};
}

} // namespace

bool CDib::Rotate(double degrees) { return RotateRadians(-degrees * 2 * std::numbers::pi / 360); }

bool CDib::RotateRadians(double angle)
{
    if (m_nBitCount < 8 || m_bRotating)
        return false;
    m_bRotating = true;
    const size_t b = BytesPerPixel();
    const int W = Width(), H = Height();
    const size_t row = RowLength();
    uint8_t *bits = m_block.data() + BitsOffset();
    std::vector<uint8_t> out(size_t(H) * row, kRotationFill);
    const Turn t = turnOf(angle);

    const int hw = W / 2, hh = H / 2;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            int sx, sy;
            if (t.exact) {
                // About the true centre, in doubled coordinates to stay on whole pixels.
                const int dx = 2 * x - (W - 1), dy = 2 * y - (H - 1);
                const int srcX2 = int(t.c) * dx - int(t.s) * dy, srcY2 = int(t.s) * dx + int(t.c) * dy;
                sx = (srcX2 + W - 1) >> 1;
                sy = (srcY2 + H - 1) >> 1;
            } else {
                const double u = x - hw, v = y - hh;
                sx = int(std::trunc(u * t.c - v * t.s + hw + 0.5));
                sy = int(std::trunc(u * t.s + v * t.c + hh + 0.5));
            }
            if (sx < 0 || sx >= W || sy < 0 || sy >= H)
                continue;
            std::copy_n(bits + size_t(sy) * row + size_t(sx) * b, b, out.data() + size_t(y) * row + size_t(x) * b);
        }
        platform::peekAndPump();
    }
    // Padding bytes keep what they held.
    for (int y = 0; y < H; ++y)
        std::copy_n(out.data() + size_t(y) * row, size_t(W) * b, bits + size_t(y) * row);
    m_ColourCounts.clear();
    m_bRotating = false;
    return true;
}

} // namespace print
