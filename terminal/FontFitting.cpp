// The screen search: shrink a scalable font from the cell size until it fits, then scan the
// heights upwards for the tallest (then widest) font that still fits.
//
// Measures grow with the height and the width, nearly always: where the search would step
// through many sizes that all give the same answer, it brackets the first size that answers
// otherwise by doubling and halving the step, so that a cell as large as a page costs some
// dozens of measures instead of one for each pixel. Near the bracketed size, where hinting
// makes the measures of neighbouring sizes rise and fall or repeat, the sizes are still
// measured one by one, so that the search chooses the font the pixel-by-pixel one chose.
#include "terminal/FontFitting.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace terminal {

namespace {

constexpr int kScanPast = 50;      // the scan upwards goes this far past the best height
constexpr int kExactHeights = 16;  // the heights below the first too large one scanned one by one

bool fits(const FontMeasure &m, int cw, int ch, bool needUniform)
{
    return m.width <= cw && m.height <= ch && (m.uniform || !needUniform);
}

// The first x in (from, to] for which holds(x), for a test that fails up to some x and holds
// from there on; to + 1 if it holds nowhere.
template <typename Test>
int firstHolding(int from, int to, const Test &holds)
{
    int lo = from, hi = to + 1;
    for (int64_t step = 1; lo < to; step *= 2) {
        const int x = int(std::min<int64_t>(lo + step, to));
        if (holds(x)) {
            hi = x;
            break;
        }
        lo = x;
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (holds(mid) ? hi : lo) = mid;
    }
    return hi;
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
            const int em = std::abs(lf.height);
            // Too wide: the width and the height step down together, one pixel each, to the
            // first size that is not too wide: for characters wider than the cell, the first
            // narrow enough; for a font not uniform, the first uniform one. Width 0 is the
            // natural width, so the steps of one bracket end at width 1.
            const int steps = lf.width > 0 ? std::min(em - 1, lf.width - 1) : em - 1;
            if (wide && steps > 1) {
                const LogFont from = lf;
                const auto stepped = [&](int k) {
                    LogFont f = atHeight(from, em - k);
                    f.width = from.width > 0 ? from.width - k : 0;
                    return f;
                };
                int k = 0;
                if (last.width > cellWidth) {
                    // Characters too wide: their widths fall with the steps, but the hinted
                    // advances of each size make them rise and fall on the way, by a share of
                    // the width that grows as the size shrinks. Once within that share of the
                    // cell's width they stay within it: the way is bracketed to there and
                    // walked one step at a time on to the first narrow enough.
                    const int share = 2 + 4 * last.width / em;
                    k = std::min(steps, firstHolding(0, steps, [&](int step) {
                        return measure(stepped(step)).width <= cellWidth + share;
                    }));
                    while (k < steps && measure(stepped(k)).width > cellWidth)
                        ++k;
                } else {
                    // Not uniform: the first uniform size on the way.
                    k = std::min(steps, firstHolding(0, steps, [&](int step) { return !tooWide(measure(stepped(step))); }));
                }
                lf = stepped(k);
                continue;
            }
            if (wide && lf.width != 0)
                --lf.width;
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

    // The scan upwards at the natural width, from height 1 until a font exceeds the cell
    // (TrueType) or the scan is kScanPast past the best height, keeps the tallest (then widest)
    // fit that is at least as wide as the best.
    LogFont probe = lf;
    probe.width = 0;
    probe.height = lf.height < 0 ? -1 : 1;
    bool exceeded = false;
    const auto measureAt = [&](int em) {
        const FontMeasure m = measure(atHeight(probe, em));
        exceeded = m.width > cellWidth || m.height > cellHeight;
        return m;
    };
    const auto scan = [&](int em) {
        const FontMeasure m = measureAt(em);
        const bool better = fits(m, cellWidth, cellHeight, needUniform) && m.width >= bestSize.width &&
                            (m.height > bestSize.height || (m.height == bestSize.height && m.width > bestSize.width));
        if (better) {
            best = atHeight(probe, em);
            bestSize = m;
        }
        return better;
    };
    const auto reached = [&](int em) { return em <= std::abs(best.height) + kScanPast; };

    // The scan starts kExactHeights below the first height that exceeds the cell, with the best
    // it would have found below: the height just below, if better than the best.
    const auto exceedsAt = [&](int em) {
        measureAt(em);
        return exceeded;
    };
    const int lastReached = std::abs(best.height) + kScanPast;
    int end = firstHolding(0, lastReached, exceedsAt);
    bool scanning = true;
    if (end > lastReached) {
        // Nothing exceeds the cell up to the last height the scan reaches from the best: it goes
        // on only if that one is better, and then on better fits up to the first too large.
        const LogFont reachedBest = best;
        const FontMeasure reachedSize = bestSize;
        scanning = scan(lastReached);
        if (scanning) {
            best = reachedBest;
            bestSize = reachedSize;
            end = firstHolding(lastReached, std::max(lastReached, cellHeight) + kScanPast, exceedsAt);
        }
    }
    if (scanning) {
        int em = std::max(1, end - kExactHeights);
        exceeded = false;
        if (em > 1)
            scan(em - 1);
        for (; !(trueType && exceeded) && reached(em); ++em)
            scan(em);
    }
    if (bestSize.width != 0 && bestSize.height != 0) {
        lf.height = best.height;
        lf.width = best.width;
    }
}

} // namespace terminal
