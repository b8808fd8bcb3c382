// Colour counting and the whitening of a picture's background for printing: the most frequent
// colour (the screen's background) becomes white and every other colour changes by the same
// XOR, so contrasts are kept.
#include "bitmap/CDib.h"

#include "platform/messagepump.h"

#include <unordered_map>

namespace print {

template <class Visit>
bool CDib::ForEachColour(Visit &&visit)
{
    // Indexed and 16-bit pixels hold no colour bytes to compare or XOR.
    if (m_nBitCount != 24 && m_nBitCount != 32)
        return false;
    const size_t b = BytesPerPixel(), row = RowLength();
    uint8_t *bits = m_block.data() + BitsOffset();
    const int W = Width(), H = Height();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x)
            visit(bits + size_t(y) * row + size_t(x) * b);
        platform::peekAndPump();
    }
    return true;
}

bool CDib::BuildColourCounts()
{
    m_ColourCounts.clear();
    std::unordered_map<uint32_t, size_t> index;
    return ForEachColour([&](const uint8_t *p) {
        const uint32_t key = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        auto [it, added] = index.try_emplace(key, m_ColourCounts.size());
        if (added)
            m_ColourCounts.push_back({{p[0], p[1], p[2]}, 0});
        ++m_ColourCounts[it->second].count;
    });
}

const CDib::ColourCount *CDib::MostFrequentColour()
{
    if (!BuildColourCounts())
        return nullptr;
    // From the head of the list (the colour met last) on: equal counts keep the earlier entry.
    const ColourCount *best = nullptr;
    for (auto it = m_ColourCounts.rbegin(); it != m_ColourCounts.rend(); ++it)
        if (!best || it->count > best->count)
            best = &*it;
    return best;
}

bool CDib::WhitenBackground()
{
    const ColourCount *most = MostFrequentColour();
    if (!most)
        return false;
    const uint8_t mask[3] = {uint8_t(~most->bgr[0]), uint8_t(~most->bgr[1]), uint8_t(~most->bgr[2])};
    ForEachColour([&](uint8_t *p) {
        p[0] ^= mask[0];
        p[1] ^= mask[1];
        p[2] ^= mask[2];
    });
    m_ColourCounts.clear();
    return true;
}

} // namespace print
