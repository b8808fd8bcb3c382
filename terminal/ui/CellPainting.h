// Painting the cells of one row of a terminal window: runs of equal attributes written through
// the renderer in the colours of their attribute. The view and the child terminals share it.
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/CScreenBuf.h"
#include "terminal/ui/CFontMapper.h"

namespace terminal::ui {

// shownAttr turns a cell's stored attribute into the one shown (a selection inverts it);
// colours gives the renderer an attribute's colours.
void PaintCellRow(CFontMapper &mapper, const CScreenBuf &shown, Cell blank, int row, int firstCol, int lastCol,
                  const std::function<uint8_t(int col, uint8_t attr)> &shownAttr,
                  const std::function<void(uint8_t attr)> &colours);

} // namespace terminal::ui
