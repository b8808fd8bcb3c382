// A print rectangle: a numbered area of the page with its own line state, page range, frame,
// fill and flow rules; and a table, a run of consecutive rectangles whose cells advance
// together.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "terminal/CFText.h"

namespace terminal {

class CTable;

// Rectangle flags.
inline constexpr uint16_t kRectFlowsOn = 0x20, kRectTakesFlow = 0x40, kRectEvenPages = 0x80,
                          kRectOddPages = 0x100, kRectRowSeparator = 0x200, kRectTableCell = 0x400;
inline constexpr uint16_t kDefaultRectFlags = kRectFlowsOn | kRectTakesFlow | kRectEvenPages | kRectOddPages;
// Attribute word bits of a rectangle.
inline constexpr uint16_t kAttrFrame = 0x20, kAttrFillMask = 0xC0;
// Fill modes.
inline constexpr int kFillLightGrey = 64, kFillWhite = 128, kFillColour = 192;

// The formatter's state of the line being built, which each rectangle keeps while it is not
// current, so text can be interleaved between rectangles.
struct LineState {
    int X = 0, Y = 0;         // next text inside the rectangle
    int CurrX = 0, CurrY = 0; // where the next run is written (y: the line's bottom), in page pixels
    int lineHeight = 0, xOffset = 0;
    std::string currLine;  // the line being built: the concatenation of the runs' texts
    std::string pending;   // not yet placed by the forward wrap
    std::string wrapped;   // cut from the line's end, carried to the next line
    TextExtent lineExtent;
    int breakCount = 0;
    std::vector<std::unique_ptr<CFText>> runs;
    CFText *currRun = nullptr;
};

class CPrtRect {
public:
    CPrtRect(const PixelRect &area, int number, int first, int last, uint16_t rectFlags)
        : bounds(area), index(number), firstPage(first), lastPage(last), flags(rectFlags) {}

    bool AppliesTo(int page, bool asContinuation) const;
    bool IsExpired(int page) const;
    bool isTableCell() const { return flags & kRectTableCell; }

    void DrawFrame(FormatDevice &dc, COLORREF colour);
    void Fill(FormatDevice &dc, int mode, COLORREF colour);
    void BeginPage(FormatDevice *dc);
    // The line under a table row whose bottom is at y inside the rectangle, for a row
    // lineHeight tall; extra is the height the line takes.
    void DrawSeparator(FormatDevice &dc, int y, int lineHeight, int &extra);

    PixelRect bounds;
    int index;
    CTable *m_pTable = nullptr;
    COLORREF frameColour = 0, fillColour = 0xFFFFFF;
    int firstPage, lastPage;
    CParagraph m_pParagraph;
    uint16_t attrWord = 0;
    uint16_t flags;
    // Saved while the rectangle is not current.
    LineState saved;
    uint16_t savedStyle = 0;
    bool hasSavedState = false;
};

class CTable {
public:
    CTable(int firstIndex, int lastIndex) : first(firstIndex), last(lastIndex) {}
    int first, last;
    bool busy = false; // a row being written is not written again from within
};

} // namespace terminal
