// Host units to pixels: the frame insets of each host class (how far a window reaches past
// its cells), the origin of a class's client area, and the conversion of a cell rectangle.
// The desktop's frame metrics are fixed values of a classic dialog frame, so a form's layout
// does not depend on the window manager.
#pragma once

#include <cstdint>

#include "terminal/CScreenBuf.h"

namespace remotegui {

using terminal::CellRect;

// Frame metrics: sizing frame, caption height, dialog frame, border.
struct FrameMetrics {
    static constexpr int kSizingFrame = 4, kCaption = 19, kDialogFrame = 3, kBorder = 1;
};

struct Point {
    int x, y;
};

// The class's insets (left, top, right, bottom); pixelUnits: the unit is one pixel (the
// designer's test run). statusAsked: the host has asked for a window status (cwWinStat),
// which drops the extra left inset of pictures and frames. An unknown class has none.
CellRect GetClassFrameInsets(int32_t type, bool pixelUnits, bool statusAsked);
// The offset of a class's client area.
Point GetClassFrameOrigin(int32_t type, bool pixelUnits, bool statusAsked);

// Multiplies by the cell size (a zero size leaves the value), then applies the insets.
CellRect ConvertUnits(CellRect units, int cellWidth, int cellHeight, const CellRect *insets);
// Pixels to units, truncating (a zero size leaves the value).
CellRect ScaleRectToUnits(CellRect pixels, int cellWidth, int cellHeight);

} // namespace remotegui
