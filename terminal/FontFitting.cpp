// The screen search: shrink a scalable font from the cell size until it fits, then scan the
// heights upwards for the tallest (then widest) font that still fits.
#include "terminal/FontFitting.h"

#include <cstdlib>

namespace terminal {

namespace {
bool fits(const FontMeasure &m, int cw, int ch, bool needUniform)
{
    return m.width <= cw && m.height <= ch && (m.uniform || !needUniform);
}
} // namespace

void FitFontToCell(LogFont &lf, int cellWidth, int cellHeight, bool needUniform, bool trueType,
                   const MeasureFn &measure)
{
    FontMeasure last{};
    if (trueType) {
        lf.height = -cellHeight;
        lf.width = cellWidth;
        for (;;) {
            last = measure(lf);
            int width = last.width;
            if (needUniform && !last.uniform && width <= cellWidth && last.height <= cellHeight)
                width = cellWidth + 1; // a font that fits but is not uniform counts as too wide
            const bool tooWide = width > cellWidth;
            const bool tooTall = last.height > cellHeight || tooWide;
            if (!tooWide && !tooTall)
                break;
            if (tooWide && lf.width != 0)
                --lf.width;
            if (tooTall) {
                if (std::abs(lf.height) <= 1)
                    break;
                ShrinkFontHeight(lf, 1);
            }
        }
    } else {
        lf.height = lf.width = 0;
    }

    LogFont best = lf;
    FontMeasure bestSize = last;
    if (bestSize.width == cellWidth && bestSize.height == cellHeight)
        return;

    LogFont probe = lf;
    probe.width = 0;
    probe.height = lf.height < 0 ? -1 : 1;
    bool exceeded = false;
    for (;;) {
        if (trueType && exceeded)
            break;
        if (std::abs(probe.height) > std::abs(best.height) + 50)
            break;
        const FontMeasure m = measure(probe);
        exceeded = m.width > cellWidth || m.height > cellHeight;
        if (fits(m, cellWidth, cellHeight, needUniform) && m.width >= bestSize.width &&
            (m.height > bestSize.height || (m.height == bestSize.height && m.width > bestSize.width))) {
            best = probe;
            bestSize = m;
        }
        ShrinkFontHeight(probe, -1);
    }
    if (bestSize.width != 0 && bestSize.height != 0) {
        lf.height = best.height;
        lf.width = best.width;
    }
}

} // namespace terminal
