/*
 * Rebuilds the recorded pieces of text into one string per line, ordered by page, then y.
 */
#include "ModelDevice.h"

#include <algorithm>
#include <map>

namespace fmttest {

std::vector<std::string> ModelDevice::lines() const
{
    std::map<std::pair<int, int>, std::vector<const Written *>> byLine;
    for (const Written &w : written)
        byLine[{w.page, w.y}].push_back(&w);
    std::vector<std::string> out;
    for (auto &[key, pieces] : byLine) {
        // Sorted by x, since pieces may be written out of order; stable, so equal x keeps writing
        // order.
        std::stable_sort(pieces.begin(), pieces.end(), [](auto *a, auto *b) { return a->x < b->x; });
        std::string line;
        for (const Written *w : pieces)
            line += w->text;
        out.push_back(line);
    }
    return out;
}

} // namespace fmttest
