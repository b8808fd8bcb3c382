// Painting the cells of one row of a terminal window: runs of equal attributes written through
// the renderer in the colours of their attribute. The view and the child terminals share it.
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/CScreenBuf.h"
#include "terminal/ui/CFontMapper.h"

namespace terminal::ui {

// How a cell is shown: its attribute byte, with kShownHighlighted for a cell drawn in the
// desktop's highlight colours instead of its attribute's.
using ShownAttr = uint16_t;
inline constexpr ShownAttr kShownHighlighted = 0x100;

// shownAttr turns a cell's stored attribute into the one shown (a selection inverts it, a
// mouse mark highlights it); colours gives the renderer the colours of what is shown.
void PaintCellRow(CFontMapper &mapper, const CScreenBuf &shown, Cell blank, int row, int firstCol, int lastCol,
                  const std::function<ShownAttr(int col, uint8_t attr)> &shownAttr,
                  const std::function<void(ShownAttr attr)> &colours);

} // namespace terminal::ui
