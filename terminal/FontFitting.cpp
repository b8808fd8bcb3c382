// The screen search: shrink a scalable font from the cell size until it fits, then scan the
// heights upwards for the tallest (then widest) font that still fits.
#include "terminal/FontFitting.h"

#include <algorithm>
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
    // A font that fits but is not uniform counts as too wide; too wide counts as too tall too.
    const auto tooWide = [&](const FontMeasure &m) {
        return m.width > cellWidth || (needUniform && !m.uniform && m.height <= cellHeight);
    };
    const auto onlyTooTall = [&](const FontMeasure &m) { return m.height > cellHeight && !tooWide(m); };
    const auto atHeight = [](LogFont f, int em) {
        f.height = f.height < 0 ? -em : em;
        return f;
    };
    FontMeasure last{};
    if (trueType) {
        lf.height = -cellHeight;
        lf.width = cellWidth;
        for (;;) {
            last = measure(lf);
            const bool wide = tooWide(last);
            if (!wide && last.height <= cellHeight)
                break;
            if (wide && lf.width != 0)
                --lf.width;
            const int em = std::abs(lf.height);
            if (em <= 1)
                break;
            if (wide || em <= 2) {
                ShrinkFontHeight(lf, 1);
                continue;
            }
            // Only too tall: one height at a time, the search would pass every height that is
            // only too tall with the width it has. The line grows with the height, so the font
            // fits about where the cell's share of this line says; the heights above that are
            // skipped once the one just above where the search goes on is measured only too tall.
            int to = std::clamp(cellHeight * em / last.height, 1, em - 1);
            while (to + 1 < em) {
                const FontMeasure above = measure(atHeight(lf, to + 1));
                if (onlyTooTall(above))
                    break;
                if (tooWide(above)) {
                    to = em - 1; // the width changes on the way: every height is measured
                    break;
                }
                ++to; // it fits: the search goes on from there
            }
            lf = atHeight(lf, to);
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
