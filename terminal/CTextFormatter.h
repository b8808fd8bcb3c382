// The text formatter: lays formatted text out on a page. Text arrives piece by piece with
// changing font, colours, background mode and angle; the formatter keeps the pieces of the
// current line as runs, wraps or clips the line at the edge of the current print rectangle,
// aligns it (left, right, centred, justified), writes it, and steps from line to line, from
// rectangle to rectangle and from page to page. Word wrap is in WordWrap.cpp, rectangles,
// pages and tables in PrintRects.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "terminal/CPrtRect.h"

namespace terminal {

// The alignment word: bits 0-1 the alignment, bit 3 clip instead of wrap.
inline constexpr uint16_t kAlignLeft = 0, kAlignCentered = 1, kAlignRight = 2, kAlignJustified = 3,
                          kAlignMask = 3, kAlignClip = 8;

class CTextFormatter {
public:
    explicit CTextFormatter(FormatterOutput *outputWindow);
    ~CTextFormatter();
    CTextFormatter(const CTextFormatter &) = delete;
    CTextFormatter &operator=(const CTextFormatter &) = delete;

    // Text at the current position; 0 when it was dropped (no rectangle and no device).
    int AddText(FormatDevice *dc, std::string_view text);
    void SetTextAlign(uint16_t alignWord, FormatDevice *dc);
    uint16_t alignWord() const { return m_wAlign; }

    bool SetFont(FormatDevice *dc, const LogFont &lf, bool newRun);
    bool SetTextColor(FormatDevice *dc, COLORREF colour, bool newRun);
    bool SetBkColor(FormatDevice *dc, COLORREF colour, bool newRun);
    bool SetTextAngle(int16_t angle, bool newRun);
    bool SetBkMode(FormatDevice *dc, int mode, bool notify, bool newRun);
    void SetStyle(uint16_t value) { m_style = value; }
    uint16_t GetStyle() const { return m_style; }
    int16_t GetTextAngle() const { return m_angle; }
    void SetKeepStateFlag(bool flag) { m_keepState = flag; }
    int GetPageNumber() const { return m_page; }

    void SetXCoordinate(FormatDevice *dc, int x);
    void SetYCoordinate(FormatDevice *dc, int y);
    void SetXY(int x, int y, FormatDevice *dc);
    void GetTextPos(int &x, int &y) const;
    void GetCurrPos(int &x, int &y) const;
    int OutputLine(FormatDevice *dc, bool last);

    // Rectangles, pages and tables.
    int SetClipRect(FormatDevice *dc, const PixelRect *rect);
    bool AddPrintRect(FormatDevice *dc, const PixelRect &rect, int index, int firstPage, int lastPage, uint16_t flags);
    bool GoToPrintRect(int index, FormatDevice *dc, int value);
    bool SelectRect(FormatDevice *dc, CPrtRect *rect);
    bool SetTextPos(int x, int y, int rectIndex, FormatDevice *dc);
    bool NextLine(FormatDevice *dc, int minHeight, int &y);
    int AdvancePage(FormatDevice *dc, int count);
    void Flush(FormatDevice *dc);
    bool SetRectAttrs(int index, int lastPage, uint16_t flags);
    void SetAlignWord(uint16_t word);
    void SetPageMode(int mode, FormatDevice *dc);
    int OutputTableRow(FormatDevice *dc);
    int PrintInRects(FormatDevice *dc, std::string_view text, char separator);
    bool IsPageFull() const { return m_pageFull || !m_line.wrapped.empty(); }
    CPrtRect *GetCurrRect() const { return m_pClipRect; }
    PixelRect GetCurrRectBounds() const { return m_pClipRect ? m_pClipRect->bounds : PixelRect{}; }
    void DrawRectFrame(FormatDevice &dc, COLORREF colour);
    void FillPrintRect(FormatDevice &dc, int mode, COLORREF colour);

    // Word wrap: forward (the default) fills the line word by word from its start, reverse
    // takes words off its end until it fits; both give the same lines.
    TextExtent GetLineExtent(FormatDevice *dc, bool trimFirst);
    bool TakeWord(char separator);
    bool RemoveLastWord(char separator);
    int WrapLine(FormatDevice *dc);
    int ForwardWrap(FormatDevice *dc);
    int ReverseWrap(FormatDevice *dc);
    int CommonWrap(FormatDevice *dc);
    // Asked as each formatter is made whether it wraps forward; the program asks the user under
    // its formatter debug option. None: forward.
    static void SetWrapMethodQuestion(std::function<bool()> forward);

    // The line being built, for the renderer and tests.
    const LineState &line() const { return m_line; }
    std::string &wrappedText() { return m_line.wrapped; }

    // A line in overflow parked while rectangles are written out of order, or while the print
    // renderer prints text of its own in the middle of a wrap (the page actions of the page the
    // wrap opened): the line's texts and runs, taken out and put back whole.
    struct WrapContext {
        std::string currLine, pending, wrapped;
        std::vector<std::unique_ptr<CFText>> runs;
        CFText *currRun = nullptr;
        int breakCount = 0;
    };
    WrapContext takeLineText();
    void putLineText(WrapContext &&text);

private:
    void writePendingLine(FormatDevice *dc, CPrtRect &rect);

    CPrtRect *usableRect(FormatDevice *dc);
    bool NewRun();
    void AppendToRun(FormatDevice &dc, std::string_view text);
    CParagraph currentAttributes() const;
    void PositionLine(FormatDevice &dc, int mode);
    // The runs of a line share a baseline this far above the line's bottom (CurrY), the
    // deepest descent of the runs written: their descenders stay inside the line the page's
    // fit measures.
    int lineDescent(FormatDevice &dc) const;
    int OutputRuns(FormatDevice &dc);
    void OutputRunPart(FormatDevice &dc, CFText &run, int descent, size_t &remaining);
    int LineHeight(FormatDevice *dc);
    int tableRowHeight(FormatDevice *dc);
    void computeOffsets(FormatDevice *dc);
    void deleteRuns();
    void measureCarriedLine(FormatDevice &dc);
    void parkOverflow();
    void unparkOverflow();
    void SaveState(CPrtRect &rect, bool keep);
    void RestoreState(CPrtRect &rect, FormatDevice *dc, bool keep);
    bool continueIn(FormatDevice *dc, int fromIndex, int page);
    void setPageClip(FormatDevice *dc);
    void writeTable(CTable &table, FormatDevice *dc, bool skipCurrent);
    CPrtRect *rectAt(int index) const;
    bool someRectApplies(int page, bool asContinuation) const;

    FormatterOutput *m_output;
    LineState m_line;
    int16_t m_angle = 0;
    uint16_t m_wAlign = 0;
    LogFont m_font;
    COLORREF m_textColor = 0, m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    bool m_clipMode = false;
    bool m_prevSlanted = false;
    bool m_pageFull = false;
    uint16_t m_style = 0;
    bool m_keepState = false;
    bool m_separatorFound = false;
    bool m_newWrap = true;
    std::vector<std::unique_ptr<CTable>> m_pTables;
    std::vector<std::unique_ptr<CPrtRect>> m_pDocRects;
    CPrtRect *m_pClipRect = nullptr;
    std::unique_ptr<CPrtRect> m_pDfltClipRect;
    int m_pageWidth = 0, m_pageHeight = 0;
    int m_pageMode = 0;
    int m_page = 0;
    int m_goToValue = 0, m_goToPage = 0;
    std::unique_ptr<WrapContext> m_wrapContext;
    bool m_clippedOutput = false;
    int m_tableRowHeight = 0; // while a table row is written
};

} // namespace terminal
