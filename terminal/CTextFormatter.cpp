// The formatter's runs, attributes, positions and the output of one line.
#include "terminal/CTextFormatter.h"

#include <algorithm>

namespace terminal {

namespace {
// Collects text into runs of equal attributes and writes the finished line through a device. Text
// goes into both the line's plain string currLine and the current run: the string says how many
// characters belong to this line, the runs how they look. When added text passes the rectangle's
// right edge, AddText leaves it to be clipped or calls WrapLine. OutputLine later cuts, aligns and
// writes, taking the written characters off the front of the runs. X and Y are relative to the
// current rectangle; CurrX and CurrY include its origin.
std::function<bool()> &wrapMethodQuestion()
{
    // Built at the first call and shared by the formatters, so the question can be set before one
    // exists. The constructor asks it, so setting it later does not reach formatters already made.
    static std::function<bool()> question;
    return question;
}
} // namespace

void CTextFormatter::SetWrapMethodQuestion(std::function<bool()> forward) { wrapMethodQuestion() = std::move(forward); }

CTextFormatter::CTextFormatter(FormatterOutput *outputWindow) : m_output(outputWindow)
{
    SetClipRect(nullptr, nullptr);
    if (const std::function<bool()> &forward = wrapMethodQuestion())
        m_newWrap = forward();
}

CTextFormatter::~CTextFormatter() = default;

CPrtRect *CTextFormatter::usableRect(FormatDevice *dc)
{
    // A missing or empty rectangle is replaced by the page's. The result is tested again because
    // that may not give a usable one either; callers have to expect null, on which AddText drops
    // the text.
    if (!m_pClipRect || m_pClipRect->bounds.empty())
        setPageClip(dc);
    return m_pClipRect && !m_pClipRect->bounds.empty() ? m_pClipRect : nullptr;
}

CParagraph CTextFormatter::currentAttributes() const
{
    CParagraph p;
    p.font = m_font;
    p.fg = m_textColor;
    p.bg = m_bkColor;
    p.bkMode = m_bkMode;
    // The alignment comes from the rectangle's paragraph when there is a rectangle; the other
    // attributes are the formatter's own.
    p.wAlign = m_pClipRect ? m_pClipRect->m_pParagraph.wAlign : m_wAlign;
    p.angle = m_angle;
    return p;
}

bool CTextFormatter::NewRun()
{
    auto &runs = m_line.runs;
    // A current run that got no text is thrown away first, so setting font, colour and angle in a
    // row leaves one new run and not three. currRun dangles from here until it is set to the new
    // run below.
    if (m_line.currRun && m_line.currRun->text().empty())
        std::erase_if(runs, [&](const auto &r) { return r.get() == m_line.currRun; });
    runs.push_back(std::make_unique<CFText>(currentAttributes()));
    m_line.currRun = runs.back().get();
    return true;
}

void CTextFormatter::deleteRuns()
{
    m_line.runs.clear();
    // currRun does not own its run, so it has to be cleared together with the list.
    m_line.currRun = nullptr;
}

void CTextFormatter::AppendToRun(FormatDevice &dc, std::string_view text)
{
    // OutputLine leaves no current run, so the first text after it opens one with the attributes
    // of that moment.
    if (!m_line.currRun)
        NewRun();
    CFText &run = *m_line.currRun;
    run.Append(dc, text);
    m_line.xOffset = std::max(m_line.xOffset, run.xOffset());
    m_line.lineHeight = std::max(m_line.lineHeight, run.yOffset());
}

bool CTextFormatter::SetFont(FormatDevice *, const LogFont &lf, bool newRun)
{
    if (lf == m_font)
        return true;
    m_font = lf;
    if (m_output)
        m_output->AdoptFont(lf);
    // The run copies its attributes when it is made. Without newRun the text that follows still
    // joins the current run in the old font, and the new one waits for the next run. The other
    // attribute setters work the same way.
    return !newRun || NewRun();
}

bool CTextFormatter::SetTextColor(FormatDevice *, COLORREF colour, bool newRun)
{
    if (colour == m_textColor)
        return true;
    m_textColor = colour;
    return !newRun || NewRun();
}

bool CTextFormatter::SetBkColor(FormatDevice *, COLORREF colour, bool newRun)
{
    if (colour == m_bkColor)
        return true;
    m_bkColor = colour;
    return !newRun || NewRun();
}

bool CTextFormatter::SetTextAngle(int16_t angle, bool newRun)
{
    if (angle == m_angle)
        return true;
    m_angle = angle;
    return !newRun || NewRun();
}

bool CTextFormatter::SetBkMode(FormatDevice *, int mode, bool notify, bool newRun)
{
    if (mode == m_bkMode)
        return true;
    m_bkMode = mode;
    if (notify && m_output)
        m_output->OnSetBkMode(mode);
    return !newRun || NewRun();
}

void CTextFormatter::SetTextAlign(uint16_t alignWord, FormatDevice *dc)
{
    // This comes before the new word is stored because OutputLine takes the alignment from
    // m_wAlign when it writes, not when the text was added.
    if (!m_keepState && dc)
        Flush(dc);
    m_wAlign = alignWord;
    // Word 9 is centred and clipped. Word 11 is justified with the clip bit set: m_clipMode goes
    // true here and is put back to false below, while m_wAlign keeps the bit.
    m_clipMode = alignWord & kAlignClip;
    if (dc)
        dc->setTextJustification(0, 0);
    const unsigned alignment = alignWord & kAlignMask;
    // Justified lines are stretched to the edge, which a clipped line cannot be.
    if (alignment == kAlignJustified)
        m_clipMode = false;
    if (m_output)
        m_output->SetHandDrawnSemigr(alignment == kAlignLeft);
}

void CTextFormatter::SetXCoordinate(FormatDevice *dc, int x)
{
    // Text still pending belongs to the old position and is written before X changes. It counts as
    // a last line, so a justified one is not stretched.
    if (dc)
        OutputLine(dc, true);
    m_line.xOffset = 0;
    m_line.X = m_line.CurrX = x;
    if (x == 0)
        m_prevSlanted = false;
    // With a rectangle starting at 50, x = 10 gives X = 10 and CurrX = 60.
    if (m_pClipRect && !m_pClipRect->bounds.empty())
        m_line.CurrX += m_pClipRect->bounds.left;
}

void CTextFormatter::SetYCoordinate(FormatDevice *dc, int y)
{
    if (dc)
        OutputLine(dc, true);
    m_line.Y = m_line.CurrY = y;
    // Y is the top of the line and the height is not known yet; PositionLine adds it later to get
    // the bottom. With Y = 100, a height of 20 and a rectangle top of 30, CurrY becomes 150.
    m_line.lineHeight = 0;
    if (m_pClipRect && !m_pClipRect->bounds.empty())
        m_line.CurrY += m_pClipRect->bounds.top;
}

void CTextFormatter::SetXY(int x, int y, FormatDevice *dc)
{
    // With a device, the first call writes the pending line at its old position; the second then
    // finds currLine empty and writes nothing.
    SetXCoordinate(dc, x);
    SetYCoordinate(dc, y);
}

void CTextFormatter::GetTextPos(int &x, int &y) const
{
    x = m_line.X - m_line.xOffset;
    y = m_line.Y - m_line.lineHeight;
}

void CTextFormatter::GetCurrPos(int &x, int &y) const
{
    x = m_line.CurrX - m_line.xOffset;
    y = m_line.CurrY - m_line.lineHeight;
}

int CTextFormatter::LineHeight(FormatDevice *dc)
{
    if (!dc)
        return 0;
    // A line without text still needs a height, so a single blank is measured in the font the next
    // text would have.
    if (!m_line.currLine.empty())
        return GetLineExtent(dc, false).height;
    const LogFont &font = m_line.currRun ? m_line.currRun->paragraph().font : m_font;
    return MeasureRun(*dc, font, 0, " ").size.height;
}

int CTextFormatter::tableRowHeight(FormatDevice *dc)
{
    CTable *table = m_pClipRect ? m_pClipRect->m_pTable : nullptr;
    if (!table)
        return LineHeight(dc);
    // While a row is being written its cells use one fixed height. Measuring again would miss runs
    // that have already been written and erased.
    if (table->busy)
        return m_tableRowHeight;
    // The current cell's text is in m_line and not in its saved state, so it is measured here and
    // skipped in the loop. Cells of 14, 20 and 16 give a row of 20.
    int height = LineHeight(dc);
    for (int i = table->first; i <= table->last; ++i) {
        const CPrtRect *cell = rectAt(i);
        if (!cell || cell == m_pClipRect)
            continue;
        // A cell that is not current keeps its line; its height is the larger of what it
        // measured and what its runs are.
        int h = cell->saved.lineHeight;
        for (const auto &run : cell->saved.runs)
            h = std::max(h, run->size().height);
        height = std::max(height, h);
    }
    return height;
}

void CTextFormatter::computeOffsets(FormatDevice *dc)
{
    // In a table the height is measured each time and can only grow. Elsewhere a height that is
    // not 0 is kept, so code that wants it measured again sets it to 0 first.
    if (m_pClipRect && m_pClipRect->m_pTable)
        m_line.lineHeight = std::max(m_line.lineHeight, tableRowHeight(dc));
    else if (m_line.lineHeight == 0)
        m_line.lineHeight = LineHeight(dc);
}

int CTextFormatter::AddText(FormatDevice *dc, std::string_view text)
{
    CPrtRect *rect = usableRect(dc);
    if (!rect || !dc)
        return 0;
    if (m_line.currLine.empty())
        dc->setTextJustification(0, 0);

    CFText *before = m_line.currRun && !m_line.currRun->text().empty() ? m_line.currRun : nullptr;
    const int oldWidth = m_line.currRun ? m_line.currRun->size().width : 0;
    CFText *runBefore = m_line.currRun;
    m_line.currLine.append(text);
    AppendToRun(*dc, text);

    int xOffset, height;
    if (before) {
        xOffset = before->xOffset();
        height = before->yOffset();
    } else {
        xOffset = 0;
        height = rect->m_pTable ? tableRowHeight(dc) : LineHeight(dc);
    }
    // Counts only what this call added. A run that grew from 30 to 42 adds 12; a run made by this
    // call adds its whole width.
    const int added = m_line.currRun->size().width - (m_line.currRun == runBefore ? oldWidth : 0);
    const int rightEnd = m_line.CurrX + added + xOffset;
    m_line.lineHeight = std::max(m_line.lineHeight, height);
    m_line.xOffset = std::max(m_line.xOffset, xOffset);

    if (rightEnd > rect->bounds.right) {
        if (m_clipMode) {
            m_line.CurrX = rightEnd; // the line is clipped when it is written
            return 1;
        }
        return WrapLine(dc);
    }
    // A line taller than the whole rectangle can never fit there: it goes on in the next
    // rectangle that takes it (a page coordinate is no measure of that).
    if (m_line.lineHeight > rect->bounds.height() && continueIn(dc, rect->index + 1, std::max(m_page, 1)))
        return 1;
    m_line.CurrX = rightEnd;
    return 1;
}

void CTextFormatter::PositionLine(FormatDevice &dc, int mode)
{
    // A table's line is as tall as its row; a line that went on in another rectangle comes
    // there without a height and is measured again.
    computeOffsets(&dc);
    // Starts again from X, dropping what AddText had advanced: CurrX becomes the place where the
    // first run is written, CurrY the bottom of the line.
    m_line.CurrX = m_line.X + m_line.xOffset;
    m_line.CurrY = m_line.Y + m_line.lineHeight;
    int available = m_pageWidth;
    if (m_pClipRect && !m_pClipRect->bounds.empty()) {
        m_line.CurrX += m_pClipRect->bounds.left;
        m_line.CurrY += m_pClipRect->bounds.top;
        available = m_pClipRect->bounds.width();
    }
    if (mode == 0)
        return;
    m_line.lineExtent = GetLineExtent(&dc, false);
    const int width = m_line.lineExtent.width;
    if (width + m_line.X >= available)
        return;
    // The space left of the line's start (X) is not free: a line starting right of the edge
    // ends at the edge all the same.
    const int free = available - m_line.X - width;
    if (free <= 0)
        return;
    // With 500 available, X = 100 and a text width of 300, free is 100: a right-aligned line moves
    // by 100, a centred one by 50, and a justified one spreads 100 over its breaks. A justified
    // line without breaks stays at the left.
    if (mode == 1)
        m_line.CurrX += free;
    else if (mode == 2)
        m_line.CurrX += free / 2;
    else if (m_line.breakCount != 0)
        dc.setTextJustification(free, m_line.breakCount);
}

int CTextFormatter::OutputLine(FormatDevice *dc, bool last)
{
    // Tested before the device, so an empty line counts as written even without one, while pending
    // text without a device gives 0.
    if (m_line.currLine.empty())
        return 1;
    if (!dc)
        return 0;
    if (m_clipMode && m_pClipRect) {
        const int space = m_pClipRect->bounds.width() - m_line.X;
        if (GetLineExtent(dc, false).width > space) {
            // The longest start of the line that fits; the rest is dropped below.
            size_t fits = 0, over = m_line.currLine.size();
            const std::string whole = m_line.currLine;
            while (over - fits > 1) {
                const size_t mid = (fits + over) / 2;
                m_line.currLine.resize(mid);
                (GetLineExtent(dc, false).width > space ? over : fits) = mid;
            }
            m_line.currLine = whole.substr(0, fits);
            m_line.wrapped = whole.substr(fits) + m_line.wrapped;
            // The height may come from characters just cut off, and computeOffsets would keep it
            // outside a table if it were not 0.
            m_line.lineHeight = 0;
            computeOffsets(dc);
        }
    }
    int result = 0;
    if (!m_line.runs.empty()) {
        int mode = 0;
        switch (m_wAlign & kAlignMask) {
        case kAlignCentered: mode = 2; break;
        case kAlignRight: mode = 1; break;
        // The last line of a justified paragraph stays unstretched; -1 reaches the justifying
        // branch of PositionLine.
        case kAlignJustified: mode = last ? 0 : -1; break;
        default: break;
        }
        PositionLine(*dc, mode);
        result = OutputRuns(*dc);
    }
    m_line.currLine.clear();
    // OutputRuns may have erased the run this points to. When wrapping, runs with text left over
    // stay in the list for the next line; when clipping, they are deleted below with the wrapped
    // text.
    m_line.currRun = nullptr;
    dc->setTextJustification(0, 0);
    if (m_clipMode) {
        deleteRuns();
        m_line.wrapped.clear();
    }
    return result;
}

int CTextFormatter::lineDescent(FormatDevice &dc) const
{
    int descent = 0;
    // Only runs holding characters of this line count. With 10 characters and runs of 6, 8 and 5,
    // the third belongs to what follows and does not lower the baseline.
    size_t left = m_line.currLine.size();
    for (auto run = m_line.runs.begin(); run != m_line.runs.end() && left > 0; ++run) {
        if ((*run)->text().empty())
            continue;
        descent = std::max(descent, dc.descent((*run)->paragraph().font));
        left -= std::min(left, (*run)->text().size());
    }
    return descent;
}

int CTextFormatter::OutputRuns(FormatDevice &dc)
{
    size_t remaining = m_line.currLine.size();
    int extra = 0;
    if (remaining > 0 && m_pClipRect) {
        computeOffsets(&dc);
        m_pClipRect->DrawSeparator(dc, m_line.Y + m_line.lineHeight, m_line.lineHeight, extra);
    }
    auto &runs = m_line.runs;
    // Has to be taken before the loop, which erases the runs it is measured from.
    const int descent = lineDescent(dc);
    for (size_t i = 0; i < runs.size() && remaining > 0;) {
        CFText &run = *runs[i];
        if (!run.text().empty())
            OutputRunPart(dc, run, descent, remaining);
        if (run.text().empty()) {
            // The last run hands its paragraph to the rectangle before it goes, so the formatting
            // outlives the text; currentAttributes reads the alignment from there.
            if (runs.size() == 1 && m_pClipRect)
                m_pClipRect->m_pParagraph = run.paragraph();
            // The next run moves into this index, so i stays as it is.
            runs.erase(runs.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    // Whatever DrawSeparator put into extra is added after the runs are written and does not shift
    // this line's text.
    m_line.lineHeight += extra;
    return remaining == 0 ? 1 : 0;
}

void CTextFormatter::OutputRunPart(FormatDevice &dc, CFText &run, int descent, size_t &remaining)
{
    // A run may reach past the line's end: with 4 characters remaining and a run of 10, 4 are
    // written and 6 stay in the run.
    const size_t length = std::min(remaining, run.text().size());
    std::string_view part = std::string_view(run.text()).substr(0, length);
    const PixelRect *clip = m_clippedOutput && m_pClipRect ? &m_pClipRect->bounds : nullptr;
    if (m_prevSlanted && run.paragraph().bkMode == OPAQUE && run.paragraph().bg == 0xFFFFFF && !part.empty()) {
        // An opaque background would erase the overhang of the slanted run before.
        CFText first = run;
        // Changed on a copy and used for the first character alone; the rest of the run is written
        // with its opaque background.
        first.paragraph().bkMode = TRANSPARENT;
        m_line.CurrX += first.Output(dc, m_line.CurrX, m_line.CurrY - descent, clip, part.substr(0, 1));
        part.remove_prefix(1);
    }
    m_prevSlanted = run.slanted();
    if (!part.empty()) {
        const int advance = run.Output(dc, m_line.CurrX, m_line.CurrY - descent, clip, part);
        // Text at an angle also moves the position vertically, so both steps come from measuring
        // it.
        if (run.paragraph().angle == 0) {
            m_line.CurrX += advance;
        } else {
            const RunMeasure m = run.Measure(dc, part);
            m_line.CurrX += m.size.width;
            m_line.CurrY += m.yShift;
        }
    }
    remaining -= length;
    // Takes off the full length, including a first character written separately. It comes last
    // because part is a view of the run's text.
    run.RemoveLeft(dc, length);
}

} // namespace terminal
