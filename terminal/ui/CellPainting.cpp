#include "terminal/ui/CellPainting.h"

#include <array>

namespace terminal::ui {

void PaintCellRow(CFontMapper &mapper, const CScreenBuf &shown, Cell blank, int row, int firstCol, int lastCol,
                  const std::function<ShownAttr(int col, uint8_t attr)> &shownAttr,
                  const std::function<void(ShownAttr attr)> &colours)
{
    const int cw = mapper.cellWidth(), ch = mapper.cellHeight();
    auto cellAt = [&](int c) { return shown.GetCellOr(blank, uint16_t(c), uint16_t(row)); };
    auto attrOf = [&](int c) { return shownAttr(c, uint8_t(cellAt(c) >> 8)); };
    std::array<uint8_t, 512> chars;
    int col = firstCol;
    while (col <= lastCol) {
        const ShownAttr attr = attrOf(col);
        size_t n = 0;
        const int start = col;
        while (col <= lastCol && attrOf(col) == attr && n < chars.size()) {
            chars[n++] = uint8_t(cellAt(col));
            ++col;
        }
        colours(attr);
        mapper.TextOutAt(start * cw, row * ch, {chars.data(), n});
    }
}

} // namespace terminal::ui
