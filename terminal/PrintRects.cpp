// Print rectangles, pages and tables of the formatter: which rectangle is current, how text
// flows from a full rectangle into the next one that applies to the page, how pages begin,
// and how the cells of a table row are written together.
#include <algorithm>

#include "terminal/CTextFormatter.h"

namespace terminal {

namespace {
// Only spaces are cut, not tabs or line ends, and a text of nothing but spaces gives an empty
// view. For "  ab " first is 2 and the last non-blank is 3, so 2 characters remain. The result
// points into the caller's text.
std::string_view trimBlanks(std::string_view s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
} // namespace

// Null means either an index outside the list or an empty slot: AddPrintRect leaves gaps when it
// grows the list, and AdvancePage empties the slots of expired rectangles.
CPrtRect *CTextFormatter::rectAt(int index) const
{
    return index >= 0 && size_t(index) < m_pDocRects.size() ? m_pDocRects[size_t(index)].get() : nullptr;
}

void CTextFormatter::setPageClip(FormatDevice *dc)
{
    if (m_output)
        m_output->SetPrintClip(dc, nullptr);
    else
        SetClipRect(dc, nullptr);
}

// Sets the bounds of the current rectangle, falling back to the default rectangle when none is
// current. A null or empty rect means the whole page as long as a device or a rect was given; with
// neither, the bounds stay empty and output is not clipped.
int CTextFormatter::SetClipRect(FormatDevice *dc, const PixelRect *rect)
{
    if (dc) {
        m_pageWidth = dc->pageWidth();
        m_pageHeight = dc->pageHeight();
    }
    // Noted before the fallback below, because a default rectangle that is just being re-entered
    // brings back its own saved position, which must not be reset to the corner.
    const bool hadRect = m_pClipRect != nullptr;
    if (!m_pClipRect) {
        if (!m_pDfltClipRect)
            m_pDfltClipRect = std::make_unique<CPrtRect>(PixelRect{}, 0, 0, 0, kDefaultRectFlags);
        m_pClipRect = m_pDfltClipRect.get();
        RestoreState(*m_pClipRect, dc, m_keepState);
    }
    CPrtRect &current = *m_pClipRect;
    current.bounds = rect ? *rect : PixelRect{};
    m_clippedOutput = rect || dc;
    if (m_clippedOutput && current.bounds.empty())
        current.bounds = {0, 0, m_pageWidth, m_pageHeight};
    if (hadRect) {
        m_line.X = m_line.Y = 0;
        m_line.CurrX = current.bounds.left;
        m_line.CurrY = current.bounds.top;
    }
    return 1;
}

// Parks the shared m_line in the rectangle and leaves a blank one behind. A second call before
// RestoreState does nothing, otherwise the blank line would overwrite the parked one. With keep,
// the style and the paragraph of the current run are parked too.
void CTextFormatter::SaveState(CPrtRect &rect, bool keep)
{
    if (rect.hasSavedState)
        return;
    rect.saved = std::move(m_line);
    m_line = LineState{};
    if (keep) {
        rect.savedStyle = m_style;
        if (rect.saved.currRun)
            rect.m_pParagraph = rect.saved.currRun->paragraph();
    }
    rect.hasSavedState = true;
}

// The counterpart of SaveState. A rectangle with nothing parked leaves m_line as it is, so a first
// entry keeps the corner position that SetClipRect has set. Without keep only the line returns,
// and the style and attributes in force stay.
void CTextFormatter::RestoreState(CPrtRect &rect, FormatDevice *dc, bool keep)
{
    if (!rect.hasSavedState)
        return;
    m_line = std::move(rect.saved);
    rect.saved = LineState{};
    rect.hasSavedState = false;
    if (!keep)
        return;
    m_style = rect.savedStyle;
    // The calls below work from a copy, so nothing they change in the rectangle's paragraph can
    // alter the values still to be applied.
    const CParagraph p = rect.m_pParagraph;
    SetTextAlign(p.wAlign, nullptr);
    if (!p.font.face.empty())
        SetFont(dc, p.font, false);
    SetBkMode(dc, p.bkMode, true, false);
    SetTextColor(dc, p.fg, false);
    SetBkColor(dc, p.bg, false);
    SetTextAngle(p.angle, false);
    // Text added from here must not join a run with other attributes, so a new run starts unless
    // the restored one already matches.
    if (!m_line.currRun || !(m_line.currRun->paragraph() == currentAttributes()))
        NewRun();
}

// Takes only the text out of m_line; position and height stay, since they belong to the rectangle
// while the text can move to another one. The members are cleared by hand because a moved-from
// string or container has no guaranteed content.
CTextFormatter::WrapContext CTextFormatter::takeLineText()
{
    WrapContext text{std::move(m_line.currLine), std::move(m_line.pending), std::move(m_line.wrapped),
                     std::move(m_line.runs), m_line.currRun, m_line.breakCount};
    m_line.currLine.clear();
    m_line.pending.clear();
    m_line.wrapped.clear();
    m_line.runs.clear();
    m_line.currRun = nullptr;
    m_line.breakCount = 0;
    return text;
}

// Replaces whatever text the line holds, so a line still waiting in the target rectangle has to be
// written first, as continueIn does.
void CTextFormatter::putLineText(WrapContext &&text)
{
    m_line.currLine = std::move(text.currLine);
    m_line.pending = std::move(text.pending);
    m_line.wrapped = std::move(text.wrapped);
    m_line.runs = std::move(text.runs);
    m_line.currRun = text.currRun;
    m_line.breakCount = text.breakCount;
}

// Sets overflow text aside so that writing or saving the current line does not touch it. When the
// page is not full, a context left from before is dropped, and unparkOverflow then leaves m_line
// alone. Each call is paired with unparkOverflow once the rectangles have been handled.
void CTextFormatter::parkOverflow()
{
    if (IsPageFull())
        m_wrapContext = std::make_unique<WrapContext>(takeLineText());
    else
        m_wrapContext.reset();
}

void CTextFormatter::unparkOverflow()
{
    if (!m_wrapContext)
        return;
    putLineText(std::move(*m_wrapContext));
    m_wrapContext.reset();
}

// Writes the line waiting in any rectangle, current or not, and puts the current one back
// afterwards. The clip is not changed, and keep is false throughout so that style and attributes
// are not switched for a single line.
void CTextFormatter::writePendingLine(FormatDevice *dc, CPrtRect &rect)
{
    if (&rect == m_pClipRect) {
        OutputLine(dc, true);
        return;
    }
    if (!rect.hasSavedState || rect.saved.currLine.empty())
        return;
    CPrtRect *was = m_pClipRect;
    // m_line holds one line at a time, so the current one must be parked before the other
    // rectangle's line is brought in.
    if (was)
        SaveState(*was, false);
    m_pClipRect = &rect;
    RestoreState(rect, dc, false);
    OutputLine(dc, true);
    SaveState(rect, false);
    m_pClipRect = was;
    if (was)
        RestoreState(*was, dc, false);
}

// Creates or replaces the rectangle at index and tries to enter it. If a rectangle other than the
// default one was current, it is selected again at the end, so a newly added rectangle stays
// current only when the text was on the page rectangle or nowhere. Empty bounds and indices
// outside 0 to 0xFFFF are refused before anything changes.
bool CTextFormatter::AddPrintRect(FormatDevice *dc, const PixelRect &rect, int index, int firstPage, int lastPage,
                                  uint16_t flags)
{
    if (rect.empty() || index < 0 || index > 0xFFFF)
        return false;
    auto made = std::make_unique<CPrtRect>(rect, index, firstPage, lastPage, flags);
    // The new rectangle inherits colours and attributes from the current one. With neither a
    // rectangle nor a run there is nothing to inherit, and it starts without a saved state.
    if (m_pClipRect || m_line.currRun) {
        if (m_pClipRect) {
            made->frameColour = m_pClipRect->frameColour;
            made->fillColour = m_pClipRect->fillColour;
            if (m_keepState)
                made->attrWord = m_pClipRect->attrWord;
        }
        made->savedStyle = m_style;
        made->m_pParagraph = m_line.currRun ? m_line.currRun->paragraph() : currentAttributes();
        // Entering it starts an empty line at its top-left corner with these attributes.
        made->saved.CurrX = rect.left;
        made->saved.CurrY = rect.top;
        made->hasSavedState = true;
    }
    CPrtRect *previous = m_pClipRect;
    if (CPrtRect *old = rectAt(index)) {
        // The old rectangle is destroyed when its slot is assigned below, so its waiting line has
        // to be written now.
        if (dc)
            writePendingLine(dc, *old);
        if (old == m_pClipRect) {
            // Both pointers would dangle once the slot is assigned.
            m_pClipRect = nullptr;
            previous = nullptr;
        }
    }
    if (size_t(index) >= m_pDocRects.size())
        m_pDocRects.resize(size_t(index) + 1);
    m_pDocRects[size_t(index)] = std::move(made);
    CPrtRect *added = m_pDocRects[size_t(index)].get();
    // Cells with consecutive indices share one table. Cell 4 joins when rectangle 3 belongs to a
    // table ending at 3, whose last then becomes 4; otherwise a new table 4 to 4 begins. The cells
    // of a row must therefore be added in rising order. m_pTables owns the tables, the rectangles
    // only point to them.
    if (flags & kRectTableCell) {
        CPrtRect *before = rectAt(index - 1);
        if (before && before->m_pTable && before->m_pTable->last == index - 1) {
            before->m_pTable->last = index;
            added->m_pTable = before->m_pTable;
        } else {
            m_pTables.push_back(std::make_unique<CTable>(index, index));
            added->m_pTable = m_pTables.back().get();
        }
    }
    // With no rectangle current, SelectRect would not park m_line before RestoreState replaces it.
    if (!m_pClipRect)
        setPageClip(dc);
    GoToPrintRect(index, dc, 1);
    if (previous && previous != m_pDfltClipRect.get() && previous != added)
        SelectRect(dc, previous);
    return true;
}

// Index 0 without a rectangle of its own means the whole page; any other missing index fails. The
// value and page are noted for AdvancePage, which leaves the text where it is after a jump with a
// non-zero value for the page being started.
bool CTextFormatter::GoToPrintRect(int index, FormatDevice *dc, int value)
{
    if (CPrtRect *rect = rectAt(index)) {
        if (!SelectRect(dc, rect))
            return false;
        m_goToValue = value;
        m_goToPage = std::max(m_page, 1);
        return true;
    }
    if (index != 0)
        return false;
    if (m_pClipRect)
        SaveState(*m_pClipRect, m_keepState);
    // Cleared so that SetClipRect falls back to the default rectangle instead of overwriting the
    // bounds of the one being left.
    m_pClipRect = nullptr;
    setPageClip(dc);
    return true;
}

// Returns true without touching the position when the rectangle is already current. A null
// rectangle, or one that does not apply to the page, fails before anything is saved. Page 0,
// before the first page begins, counts as page 1.
bool CTextFormatter::SelectRect(FormatDevice *dc, CPrtRect *rect)
{
    if (rect && rect == m_pClipRect)
        return true;
    if (!rect || !rect->AppliesTo(std::max(m_page, 1), false))
        return false;
    if (m_pClipRect)
        SaveState(*m_pClipRect, m_keepState);
    m_pClipRect = rect;
    const PixelRect bounds = rect->bounds;
    if (m_output)
        m_output->SetPrintClip(dc, &bounds);
    else
        SetClipRect(dc, &bounds);
    // Must follow the clip call: SetClipRect moves the line to the top-left corner, and the parked
    // position has to win over that.
    RestoreState(*rect, dc, m_keepState);
    return true;
}

// A rectIndex of 0xFFFF stays in the current rectangle. The position is set last because entering
// a rectangle brings back its saved one.
bool CTextFormatter::SetTextPos(int x, int y, int rectIndex, FormatDevice *dc)
{
    if (!m_pClipRect || m_pClipRect->bounds.empty())
        setPageClip(dc);
    if (rectIndex != 0xFFFF && !GoToPrintRect(rectIndex, dc, 1))
        return false;
    SetXY(x, y, dc);
    return true;
}

// Empty slots do not count. If all are empty the default rectangle decides, but a single rectangle
// that does not apply is enough to rule the default out.
bool CTextFormatter::someRectApplies(int page, bool asContinuation) const
{
    bool any = false;
    for (const auto &r : m_pDocRects) {
        if (!r)
            continue;
        any = true;
        if (r->AppliesTo(page, asContinuation))
            return true;
    }
    // Without rectangles of its own the text runs on in the page rectangle.
    return !any && m_pDfltClipRect && m_pDfltClipRect->AppliesTo(page, asContinuation);
}

// Moves the unfinished text into the first rectangle from fromIndex on that applies. The text is
// lifted off the line first, so that only the position is parked with the rectangle being left,
// and it is put back whether or not a place was found.
bool CTextFormatter::continueIn(FormatDevice *dc, int fromIndex, int page)
{
    const bool asContinuation = IsPageFull();
    WrapContext text = takeLineText();
    bool found = false;
    for (size_t i = size_t(std::max(fromIndex, 0)); i < m_pDocRects.size(); ++i) {
        CPrtRect *rect = m_pDocRects[i].get();
        if (!rect || !rect->AppliesTo(page, asContinuation))
            continue;
        if (dc)
            writePendingLine(dc, *rect);
        // The value 0 keeps this move from counting as a jump in AdvancePage.
        found = GoToPrintRect(int(i), dc, 0);
        if (found)
            break;
    }
    if (found)
        m_pageFull = false;
    putLineText(std::move(text));
    return found;
}

// Ends the line and steps to the next one, moving to another rectangle when it does not fit. False
// means the text goes on in a rectangle of the next page, and the position is then not set. In a
// rectangle 100 high with lines of 20, Y 60 steps to 80 and just fits; Y 80 gives 100, and 120 is
// too much.
bool CTextFormatter::NextLine(FormatDevice *dc, int minHeight, int &y)
{
    if (!m_pClipRect || m_pClipRect->bounds.empty())
        setPageClip(dc);
    if (!m_pClipRect)
        return false;
    // The line is written before the step is measured, so the separator under a table row
    // (which makes the line taller) pushes the next row down instead of running through it.
    if (dc)
        OutputLine(dc, true);
    if (m_line.lineHeight == 0)
        computeOffsets(dc);
    int lineHeight = m_line.lineHeight;
    int x = 0;
    y = m_line.Y + (m_line.Y < m_pClipRect->bounds.height() ? lineHeight : 0);
    // Each pass moves to another rectangle, and a rectangle is left at most once a line.
    for (size_t passes = 0; y + lineHeight > m_pClipRect->bounds.height(); ++passes) {
        CPrtRect &rect = *m_pClipRect;
        if (!(rect.flags & kRectFlowsOn) || passes > m_pDocRects.size()) {
            // With height 100 and lines of 20 this gives 140, below the bottom edge.
            y = rect.bounds.height() + 2 * lineHeight; // what follows is clipped away
            break;
        }
        if (m_line.wrapped.empty())
            m_pageFull = true;
        const int page = std::max(m_page, 1);
        if (continueIn(dc, rect.index + 1, page) && m_pClipRect != &rect) {
            // The position is the one saved with the new rectangle, which may itself be full, so
            // the loop tests it again.
            y = m_line.Y;
            x = m_line.X;
            if (m_line.lineHeight == 0)
                m_line.lineHeight = minHeight;
            lineHeight = std::max(m_line.lineHeight, minHeight);
            continue;
        }
        if (someRectApplies(page + 1, true))
            return false; // the caller starts a new page
        y = rect.bounds.height() + 2 * lineHeight;
        m_pageFull = false;
        break;
    }
    SetXY(x, y, dc);
    return true;
}

// Parks the overflow, saves the current rectangle, begins the page in each rectangle that applies,
// drops the expired ones, and then brings line and overflow back. The overflow is parked first so
// that it is not saved into, and possibly lost with, a rectangle that expires.
int CTextFormatter::AdvancePage(FormatDevice *dc, int count)
{
    m_page += count;
    parkOverflow();
    CPrtRect *current = m_pClipRect;
    if (current)
        SaveState(*current, m_keepState);
    for (auto &r : m_pDocRects) {
        if (!r)
            continue;
        if (r->AppliesTo(m_page, false)) {
            r->BeginPage(dc);
        } else if (r->IsExpired(m_page)) {
            // Forgotten before the reset, so that m_pClipRect is not set back to a destroyed
            // rectangle.
            if (r.get() == current)
                current = nullptr;
            r.reset();
        }
    }
    if (m_pDfltClipRect)
        m_pDfltClipRect->BeginPage(dc);
    m_pClipRect = current;
    if (current)
        RestoreState(*current, dc, m_keepState);
    unparkOverflow();
    // A jump made while m_page was 0 stored page 1, so advancing to 1 keeps its rectangle. A jump
    // on page 2 stored 2, and on page 3 the text goes to the first rectangle that applies.
    if (!(m_goToValue && m_goToPage == m_page))
        continueIn(dc, 0, m_page);
    if (!m_pClipRect)
        setPageClip(dc);
    // The new page has room: text that follows is no longer held back as overflow (a flush
    // would park it and write nothing).
    m_pageFull = false;
    m_goToValue = 0;
    return m_page;
}

// Writes the waiting lines of all rectangles and returns to the current one. Overflow is set aside
// before and brought back after, so it stays unwritten. The current rectangle is saved like the
// others so that flushOne visits it and deletes its runs too.
void CTextFormatter::Flush(FormatDevice *dc)
{
    parkOverflow();
    OutputLine(dc, true);
    CPrtRect *current = m_pClipRect;
    if (current)
        SaveState(*current, false);
    auto flushOne = [&](CPrtRect *rect) {
        if (!rect || !rect->hasSavedState)
            return;
        m_pClipRect = rect;
        RestoreState(*rect, dc, false);
        OutputLine(dc, true);
        deleteRuns();
        SaveState(*rect, false);
    };
    for (auto &r : m_pDocRects)
        flushOne(r.get());
    flushOne(m_pDfltClipRect.get());
    m_pClipRect = current;
    if (current)
        RestoreState(*current, dc, false);
    unparkOverflow();
}

// Setting kRectTableCell here does not link the rectangle to a table; AddPrintRect does that.
bool CTextFormatter::SetRectAttrs(int index, int lastPage, uint16_t flags)
{
    CPrtRect *rect = rectAt(index);
    if (!rect)
        return false;
    rect->lastPage = lastPage;
    rect->flags = flags;
    return true;
}

// The run must be changed along with the rectangle, because SaveState copies the run's paragraph
// over m_pParagraph, and RestoreState takes the alignment from there.
void CTextFormatter::SetAlignWord(uint16_t word)
{
    if (m_pClipRect) {
        m_pClipRect->attrWord = word;
        m_pClipRect->m_pParagraph.wAlign = word;
    }
    if (m_line.currRun)
        m_line.currRun->paragraph().wAlign = word;
}

void CTextFormatter::SetPageMode(int mode, FormatDevice *dc)
{
    if (mode == m_pageMode)
        return;
    m_pageMode = mode;
    setPageClip(dc);
}

void CTextFormatter::DrawRectFrame(FormatDevice &dc, COLORREF colour)
{
    if (m_pClipRect)
        m_pClipRect->DrawFrame(dc, colour);
}

void CTextFormatter::FillPrintRect(FormatDevice &dc, int mode, COLORREF colour)
{
    if (m_pClipRect)
        m_pClipRect->Fill(dc, mode, colour);
}

// Ends the line of each cell from first to last, the current one left out on request. The busy
// flag makes a nested call for the same table return at once; the loop is left by break, never by
// return, so that the flag is cleared.
void CTextFormatter::writeTable(CTable &table, FormatDevice *dc, bool skipCurrent)
{
    if (table.busy)
        return;
    CPrtRect *home = m_pClipRect;
    // The row advances by its tallest cell, measured before any cell is written.
    m_tableRowHeight = tableRowHeight(dc);
    table.busy = true;
    const int page = m_page;
    for (int i = table.first; i <= table.last; ++i) {
        CPrtRect *cell = rectAt(i);
        if (!cell || (skipCurrent && cell == home))
            continue;
        // The current cell's line lives in m_line, the others' in their saved state.
        const bool pending = cell == m_pClipRect ? !m_line.currLine.empty()
                                                 : cell->hasSavedState && !cell->saved.currLine.empty();
        // A cell without text still gets its separator, and its line grows by the extra height so
        // that the next row clears it.
        if (!pending && dc) {
            int extra = 0;
            LineState &state = cell == m_pClipRect ? m_line : cell->saved;
            cell->DrawSeparator(*dc, state.Y + m_tableRowHeight, m_tableRowHeight, extra);
            state.lineHeight += extra;
        }
        if (!SelectRect(dc, cell))
            continue;
        if (m_output)
            m_output->OnEndRect();
        // A page change while a cell was being ended stops the row here.
        if (m_page != page) {
            SelectRect(dc, home);
            break;
        }
    }
    table.busy = false;
}

int CTextFormatter::OutputTableRow(FormatDevice *dc)
{
    CPrtRect *home = m_pClipRect;
    if (!home || !home->m_pTable)
        return 0;
    writeTable(*home->m_pTable, dc, false);
    if (rectAt(home->index) == home)
        SelectRect(dc, home);
    return 1;
}

// Hands the pieces of text to the table's cells, starting at the current one, then writes the row.
// With ';' and three cells, "a; b" gives "a", "b" and an empty text; pieces beyond the last cell
// are dropped. Outside a table the text goes out whole, separators included.
int CTextFormatter::PrintInRects(FormatDevice *dc, std::string_view text, char separator)
{
    if (text.empty())
        return 1;
    CPrtRect *first = m_pClipRect;
    if (!first || !first->m_pTable || !first->isTableCell()) {
        if (m_output)
            m_output->OnText(text);
        return 1;
    }
    CTable &table = *first->m_pTable;
    std::string_view rest = text;
    bool usedUp = false;
    for (int i = first->index; i <= table.last; ++i) {
        CPrtRect *cell = rectAt(i);
        if (!cell || cell->m_pTable != &table || !SelectRect(dc, cell))
            break;
        if (usedUp) {
            AddText(dc, {});
            continue;
        }
        const size_t cut = rest.find(separator);
        const std::string piece(trimBlanks(rest.substr(0, cut)));
        if (m_output)
            m_output->OnText(piece);
        // No separator left means this was the last piece. A text ending in a separator therefore
        // gives one more, empty piece.
        if (cut == std::string_view::npos)
            usedUp = true;
        else
            rest.remove_prefix(cut + 1);
    }
    const int page = m_page;
    writeTable(table, dc, false);
    // The page is compared first: a page change can destroy the first cell, and its index must not
    // be read then.
    if (m_page == page && rectAt(first->index) == first)
        SelectRect(dc, first);
    return 1;
}

} // namespace terminal
