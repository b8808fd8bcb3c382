// The colour tables and the colour reading of an attribute byte.
#include "terminal/TerminalColors.h"

#include <algorithm>

namespace terminal {

TerminalColorTables &TerminalColorTables::process()
{
    static TerminalColorTables tables = [] {
        TerminalColorTables t{};
        for (unsigned i = 0; i < 16; ++i)
            t.palette[i] = IrgbToColor(i);
        t.attrFore = t.palette;
        t.attrBack.fill(IrgbToColor(0));
        return t;
    }();
    return tables;
}

CellColors GetCellColors(uint8_t attr, const std::array<uint8_t, 16> &attrMap, uint32_t genFlags,
                         BlinkState blink, const TerminalColorTables &tables)
{
    if (genFlags & (kGenAttrMappingMode | kGenMonochromeMode)) {
        const auto at = std::find(attrMap.begin(), attrMap.end(), attr);
        const size_t i = at == attrMap.end() ? 0 : size_t(at - attrMap.begin());
        return {tables.attrFore[i], tables.attrBack[i],
                (genFlags & kGenMonochromeMode) && (i & 0x08)};
    }
    unsigned fore = attr & 0x0F;
    unsigned back = attr >> 4;
    if ((genFlags & kGenEnableBlink) && blink.allowed && (back & 8)) {
        back &= 7;
        if (blink.phaseOff)
            fore = back | 8;
    }
    COLORREF fg = tables.palette[fore];
    const COLORREF bg = tables.palette[back];
    // Combinations that would be unreadable on the host's usual colours.
    if (fg == RGB(128, 128, 128) && (back == 2 || back == 3 || back == 6))
        fg = RGB(192, 192, 192);
    if (fg == RGB(0, 0, 0) && bg == RGB(0, 0, 0))
        fg = RGB(128, 128, 128);
    return {fg, bg, false};
}

unsigned dominantBackground(const CScreenBuf &cells, Cell blank, CellRect visible,
                            const CellRect *selection)
{
    std::array<unsigned, 16> count{};
    for (int row = visible.top; row <= visible.bottom; ++row)
        for (int col = visible.left; col <= visible.right; ++col) {
            unsigned back = cells.GetCellOr(blank, uint16_t(col), uint16_t(row)) >> 12;
            if (selection && col >= selection->left && col <= selection->right &&
                row >= selection->top && row <= selection->bottom)
                back ^= 0x0F;
            ++count[back];
        }
    unsigned best = 0;
    for (unsigned i = 1; i < 16; ++i)
        if (count[i] >= count[best])
            best = i;
    return best;
}

} // namespace terminal
