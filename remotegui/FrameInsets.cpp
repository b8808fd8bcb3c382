/*
 * Turns rectangles in host units into pixels and back, with a table of how far each class's window
 * reaches past its cells. GetClassFrameInsets picks the row and GetClassFrameOrigin mostly derives
 * the client offset from it. ConvertUnits multiplies first and applies insets after, because
 * insets are pixels; ScaleRectToUnits only divides and takes no insets off.
 */
#include "remotegui/FrameInsets.h"

#include "terminal/CWMObj.h"

namespace remotegui {

using namespace terminal;

namespace {
constexpr int F = FrameMetrics::kSizingFrame / 2, CAP = FrameMetrics::kCaption, DF = FrameMetrics::kDialogFrame,
              BX = FrameMetrics::kBorder, BY = FrameMetrics::kBorder;

struct ClassInsets {
    int32_t type;
    CellRect pixels, cells;
};
// Positive insets push an edge outward, negative ones pull it in. With the metrics above, the
// form's cells row comes to {3, 23, 9, 20}.
constexpr ClassInsets kInsets[] = {
    {wCLASS_GENERIC, {F, 2 * F, -F, -F}, {F, 2 * F, -F, -F}},
    {wCLASS_FORM, {0, 0, 0, CAP}, {BX + 2, CAP + DF + BY, BX + 8, DF + BY + 16}},
    {wCLASS_BUTTON, {}, {2, 4, 0, 4}},
    {wCLASS_CHECK, {}, {0, 6, 0, -6}},
    {wCLASS_OPTION, {}, {0, 6, 0, -6}},
    {wCLASS_FRAME, {}, {2, 18, 2, 12}},
    {wCLASS_LABEL, {}, {0, 6, 0, -2}},
    {wCLASS_TEXT_BOX, {}, {2, 8, 2, -8}},
    {wCLASS_IMAGE, {}, {BX, BY, BX, BY}},
    {wCLASS_PICTURE, {}, {BX, BY, BX, BY}},
    {wCLASS_COMBO_BOX, {}, {0, 8, 0, 0}},
    {wCLASS_SPIN_BUTTON, {}, {0, 8, 0, -6}},
    {wCLASS_LIST_BOX, {}, {BX + 4, BY + 8, BX - 4, BY}},
};
} // namespace

CellRect GetClassFrameInsets(int32_t type, bool pixelUnits, bool statusAsked)
{
    for (const ClassInsets &c : kInsets) {
        if (c.type != type)
            continue;
        CellRect r = pixelUnits ? c.pixels : c.cells;
        // The change is made to a copy, not the table: a picture's left cells inset of 1 becomes 5
        // until a status is asked for.
        if ((type == wCLASS_PICTURE || type == wCLASS_FRAME) && !statusAsked)
            r.left += 4;
        return r;
    }
    return {0, 0, 0, 0};
}

Point GetClassFrameOrigin(int32_t type, bool pixelUnits, bool statusAsked)
{
    if (type == wCLASS_FORM)
        return {0, 8};
    const CellRect r = GetClassFrameInsets(type, pixelUnits, statusAsked);
    if (type == wCLASS_FRAME && statusAsked)
        return {0, r.top >> 1};
    return {r.left, r.top};
}

CellRect ConvertUnits(CellRect r, int cellWidth, int cellHeight, const CellRect *insets)
{
    if (cellWidth) {
        r.left *= cellWidth;
        r.right *= cellWidth;
    }
    if (cellHeight) {
        r.top *= cellHeight;
        r.bottom *= cellHeight;
    }
    // Units {2, 1, 10, 3} at 8 by 16 give {16, 16, 80, 48}; a button's {2, 4, 0, 4} makes that
    // {14, 12, 80, 52}.
    if (insets) {
        r.left -= insets->left;
        r.top -= insets->top;
        r.right += insets->right;
        r.bottom += insets->bottom;
    }
    return r;
}

CellRect ScaleRectToUnits(CellRect r, int cellWidth, int cellHeight)
{
    // Signed: a window left of its parent gives a negative unit, not a huge one.
    auto div = [](int v, int by) { return by ? v / by : v; };
    // Division truncates towards zero: at width 8, -20 gives -2 and -5 gives 0.
    return {div(r.left, cellWidth), div(r.top, cellHeight), div(r.right, cellWidth), div(r.bottom, cellHeight)};
}

} // namespace remotegui
