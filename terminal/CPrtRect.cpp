// Page rules and drawing of a print rectangle.
#include "terminal/CPrtRect.h"

#include "terminal/Units.h"

#include <algorithm>

namespace terminal {

bool CPrtRect::AppliesTo(int page, bool asContinuation) const
{
    if (asContinuation && !(flags & kRectTakesFlow))
        return false;
    if (lastPage != 0 && lastPage < page)
        return false;
    if (firstPage != 0 && firstPage > page)
        return false;
    if (page > firstPage)
        return (flags & ((page % 2) ? kRectOddPages : kRectEvenPages)) != 0;
    return true;
}

bool CPrtRect::IsExpired(int page) const
{
    if (lastPage != 0 && lastPage < page)
        return true;
    if (flags & (kRectEvenPages | kRectOddPages))
        return false;
    return firstPage < page;
}

void CPrtRect::DrawFrame(FormatDevice &dc, COLORREF colour)
{
    frameColour = colour;
    // The host may place a rectangle at the edges of the number range.
    const PixelRect outline{FarEdge(bounds.left, -2), FarEdge(bounds.top, -2), FarEdge(bounds.right, 2),
                            FarEdge(bounds.bottom, 2)};
    dc.frameRect(outline, 2, colour);
}

void CPrtRect::Fill(FormatDevice &dc, int mode, COLORREF colour)
{
    fillColour = colour;
    switch (mode) {
    case kFillLightGrey:
        dc.fillRect(bounds, RGB(192, 192, 192));
        break;
    case kFillWhite:
        dc.fillRect(bounds, RGB(255, 255, 255));
        break;
    case kFillColour:
        dc.fillRect(bounds, colour);
        break;
    default:
        break;
    }
}

void CPrtRect::BeginPage(FormatDevice *dc)
{
    if (dc && (attrWord & kAttrFillMask))
        Fill(*dc, attrWord & kAttrFillMask, fillColour);
    if (dc && (attrWord & kAttrFrame))
        DrawFrame(*dc, frameColour);
    saved.X = saved.Y = 0;
    saved.CurrX = bounds.left;
    saved.CurrY = bounds.top;
    saved.lineHeight = saved.xOffset = 0;
}

void CPrtRect::DrawSeparator(FormatDevice &dc, int y, int lineHeight, int &extra)
{
    extra = 0;
    if (!(flags & kRectRowSeparator))
        return;
    frameColour = fillColour == 0xFFFFFF ? RGB(0xF0, 0xF0, 0xF0) : RGB(0xFF, 0xFF, 0xFF);
    const int width = lineHeight >= 40 ? 20 : std::max(lineHeight / 10, 1);
    dc.horizontalLine(bounds.left, bounds.right, bounds.top + y + width, width, frameColour);
    extra = width + 5;
}

} // namespace terminal
