// The renderer's printer half: positions in units and cells, fonts chosen by attribute word at
// the device's resolution, text handed to the formatter, and the formatter's front operations
// and notifications.
#include <algorithm>

#include "platform/codepage.h"
#include "terminal/ui/CFontMapper.h"

namespace terminal::ui {

// The formatter exists only in print mode or when asked for, and it gets this object as its
// output, so its notifications come back to the On... methods at the end. Without it, the methods
// below work from m_curr and m_clip themselves or do nothing.
CFontMapper::CFontMapper(FontMapperOwner *owner, bool printMode, bool wantFormatter, bool /*reusePen*/)
    : m_owner(owner), m_printMode(printMode)
{
    BuildCharMap(m_map);
    if (printMode || wantFormatter)
        m_formatter = std::make_unique<CTextFormatter>(static_cast<FormatterOutput *>(this));
    // Comes after the formatter is made, because ClipTo passes the empty clip on to it.
    SetClipRect(0, 0, 0, 0, nullptr);
    if (m_formatter)
        m_formatter->SetTextAlign(0, nullptr);
}

// Afterwards m_device is null. unitDevice then returns a default UnitDevice, and SelFont and
// selectAttrFontInPixels return before measuring, so a caller has to go through SetDC before it
// needs sizes.
void CFontMapper::FreeResources()
{
    m_slotFonts.clear();
    m_slots.fill(nullptr);
    m_slotWidth = m_slotHeight = 0;
    m_device.reset(); // its fonts; the next SetDC makes it again
}

UnitDevice CFontMapper::unitDevice() const
{
    UnitDevice d;
    if (!m_device)
        return d;
    d.width = m_device->pageWidth();
    d.height = m_device->pageHeight();
    d.dpiX = m_device->dpiX();
    d.dpiY = m_device->dpiY();
    // Cells of a page are the grid's; on screen they are the renderer's own cell.
    if (!m_device->isPrinter()) {
        d.cellWidth = m_dx;
        d.cellHeight = m_dy;
    } else if (m_unitColumns > 0 && m_unitRows > 0) {
        // Whole pixels per cell, the remainder dropped: a page 4800 wide with 80 columns gives 60.
        // Until both counts are positive the cell keeps the size UnitDevice starts with.
        d.cellWidth = d.width / m_unitColumns;
        d.cellHeight = d.height / m_unitRows;
    }
    return d;
}

// A unit code of 0 stands for the current unit in m_unitWord. Pointers to values the caller does
// not need are passed as null, as SetCellPos and SetFontSpec do.
void CFontMapper::ConvertUnits(uint32_t unitWord, int *x, int *y, int *width, int *height) const
{
    uint32_t unit = unitWord & kUnitCodeMask;
    if (unit == 0)
        unit = m_unitWord & kUnitCodeMask;
    terminal::ConvertUnits(unitDevice(), unit, x, y, width, height);
}

void CFontMapper::AngleToDegrees(uint32_t unitWord, int16_t &angle) const
{
    terminal::AngleToDegrees(unitWord, m_unitWord, angle);
}

void CFontMapper::SetColsRows(int columns, int rows)
{
    m_unitColumns = columns;
    m_unitRows = rows;
}

void CFontMapper::SetUnits(uint32_t unitWord, int columns, int rows)
{
    // The test below reads the merged word, not the argument, so the grid changes only if cells
    // are the unit that results. The casts keep the low 16 bits: 65616 columns become 80.
    m_unitWord = MergeUnitWord(m_unitWord, unitWord);
    if ((m_unitWord & kUnitCodeMask) == kUnitCells)
        SetColsRows(uint16_t(columns), uint16_t(rows));
}

void CFontMapper::SetClipRect(int x, int y, int width, int height, QPainter *dc)
{
    ClipTo({x, y, terminal::FarEdge(x, width), terminal::FarEdge(y, height)}, dc);
}

// dc is only tested for null: when it is set, the current m_dc is kept as the painter, otherwise
// ClipTo runs without one. A null rect removes the clip.
void CFontMapper::SetPrintClip(FormatDevice *dc, const PixelRect *rect)
{
    ClipTo(rect ? *rect : PixelRect{}, dc ? m_dc : nullptr);
}

// The rectangle is taken by its edges: the host's coordinates may lie anywhere in the int range,
// where a width worked out from them would not fit.
void CFontMapper::ClipTo(const PixelRect &rect, QPainter *dc)
{
    SetDC(dc);
    // The position returns to the page's origin, not to the corner of the new clip; SelFont later
    // moves it inside.
    m_curr = QPoint(0, 0);
    // Only a rectangle with both sides zero means "no clip". One with a single zero side is stored
    // as it came.
    const bool none = rect.right == rect.left && rect.bottom == rect.top;
    m_clip = none ? PixelRect{} : rect;
    if (m_formatter)
        m_formatter->SetClipRect(dc ? device() : nullptr, m_clip.empty() ? nullptr : &m_clip);
}

// The position is stored whatever the result; the return value only reports whether it can be
// used. With a clip set the answer is true without a test, and with neither clip nor device it is
// false. For top-aligned text on a page 1000 high with m_dy 20, y 979 is accepted and 980 is not.
bool CFontMapper::SetPixelCoordinates(int x, int y, bool toFormatter)
{
    bool limitsRead = false;
    int width = 0, height = 0;
    if (m_device) {
        limitsRead = true;
        // The last cell must fit: below the baseline for text on it, else the whole row.
        width = std::max(m_device->pageWidth() - ((m_textAlign & TA_VERTICAL_MASK) ? m_dx : 0), 0);
        height = std::max(m_device->pageHeight() - ((m_textAlign & TA_VERTICAL_MASK) ? 0 : m_dy), 0);
        if (m_printMode)
            m_device->setTextAlign(m_textAlign);
    }
    if (m_formatter)
        m_formatter->SetBkMode(device(), m_bkMode, false, true);
    m_curr = QPoint(x, y);
    // The formatter is given the position one row higher than m_curr. NextRow adds m_dy beforehand
    // to cancel this: a formatter y of 300 with m_dy 20 is stored here as 320 and handed back as
    // 300.
    if (toFormatter && m_formatter)
        m_formatter->SetXY(x, y - m_dy, device());
    return !m_clip.empty() || (limitsRead && x < width && y < height);
}

bool CFontMapper::SetCellPos(int x, int y, bool inUnits, bool toFormatter)
{
    if (inUnits) {
        ConvertUnits(m_positionUnit, &x, &y, nullptr, nullptr);
    } else {
        x *= m_dx;
        // With vertical alignment bits set, y names the lower edge of the row, otherwise its top:
        // row 2 with m_dy 16 gives 48 or 32.
        y = (m_textAlign & TA_VERTICAL_MASK) ? (y + 1) * m_dy : y * m_dy;
    }
    // Positions bound for the formatter stay relative, since ClipTo has already given it the clip.
    // All others are shifted here to the clip's corner.
    if (!m_clip.empty() && (!m_formatter || !toFormatter)) {
        x += m_clip.left;
        y += m_clip.top;
    }
    return SetPixelCoordinates(x, y, toFormatter);
}

void CFontMapper::CarriageReturn()
{
    m_curr.setX(0);
    if (m_formatter)
        m_formatter->SetXCoordinate(nullptr, 0);
}

bool CFontMapper::NextRow(int x, int &y)
{
    if (m_formatter) {
        if (!m_formatter->NextLine(device(), m_dy, y))
            return false;
        SetPixelCoordinates(x, m_dy + y, true);
        return true;
    }
    ++y;
    SetCellPos(x, y, false, false);
    return true;
}

// The formatter's position takes precedence and is copied to m_curr, so later moves such as
// OnNextRow start from where the text really ended.
void CFontMapper::GetTextPos(int &x, int &y)
{
    if (m_formatter) {
        m_formatter->GetTextPos(x, y);
        m_curr = QPoint(x, y);
    }
    x = m_curr.x();
    y = m_curr.y();
}

void CFontMapper::SetBkMode(int mode)
{
    // Kept here as well as sent, because SetPixelCoordinates repeats the mode to the formatter at
    // every move.
    m_bkMode = mode;
    if (m_formatter)
        m_formatter->SetBkMode(device(), mode, false, true);
}

// ---- Fonts.

void CFontMapper::StyleToLogFont(uint16_t style, LogFont &lf)
{
    // Remembered for GetStyle without a formatter, for ResetFontSize, and for SetAttrFont, which
    // must know whether the previous font was scaled.
    m_style = style;
    lf.italic = style & kStyleItalic;
    lf.weight = (style & kStyleBold) ? 800 : 400;
    lf.underline = style & kStyleUnderline;
    lf.strikeOut = style & kStyleStrikeOut;
}

uint16_t CFontMapper::GetStyle() const { return m_formatter ? m_formatter->GetStyle() : m_style; }

// Turns the size in lf into device pixels according to its unit, measures the font, updates the
// cell and gives the result to the formatter. m_logFont ends up holding the converted font, not
// the one passed in. With useUnit false the size is used as it stands.
void CFontMapper::SelFont(LogFont lf, QPainter *dc, bool useUnit, uint32_t unitWord, uint16_t style, int size)
{
    uint32_t unit = m_fontUnit;
    if (useUnit) {
        // A size style arrives with its size already worked out in pixels. m_fontUnit is left
        // alone, so the next font without such a style is still read in its own unit.
        if (style & kStyleSizeBits) {
            unit = kUnitPixels;
        } else {
            unit = unitWord & kUnitCodeMask;
            m_fontUnit = unit;
        }
    }
    SetDC(dc);
    if (!m_device)
        return;
    m_device->setTextAlign(m_textAlign);
    if (useUnit) {
        // Sizes in tenths of a point (from millimetres and inches too) become device pixels.
        int tenths = 0, tenthsWidth = 0;
        // Size 0 means lf needs no conversion. This matters because m_logFont may already hold
        // pixels from an earlier call, and converting it again would shrink or enlarge the font.
        bool pointFont = size != 0;
        switch (unit) {
        case kUnitCells:
            SetFontSize(lf, m_unitCellWidth, m_unitCellHeight, 0, false);
            pointFont = false;
            break;
        case kUnitMillimetres:
            // An inch is 254 tenths of a millimetre and 720 tenths of a point, so a height of 254
            // becomes 720.
            tenths = lf.height * 720 / 254;
            tenthsWidth = lf.width * 720 / 254;
            break;
        case kUnitInches:
            tenths = lf.height * 720;
            tenthsWidth = lf.width * 720;
            break;
        case kUnitTenthPoints:
            tenths = lf.height;
            tenthsWidth = lf.width;
            break;
        default:
            pointFont = false;
            break;
        }
        if (pointFont) {
            // The height is made negative and the width positive whatever their signs were. Twelve
            // points are 120 tenths, which at 600 dpi give a height of -100.
            lf.height = -std::abs(tenths) * m_device->dpiY() / 720;
            lf.width = std::abs(tenthsWidth) * m_device->dpiX() / 720;
        }
    }
    const FontMeasure m = MeasureFont(lf, 0);
    if (m.width > 0)
        m_dx = m.width;
    // Only a font with no style bits sets the row height. Any attribute, even bold alone, may
    // change m_dx but leaves the line spacing as it was.
    if (style == 0 && m.height > 0)
        m_dy = m.height;
    SetCellFont(m_dx, m_dy, lf);
    m_logFont = lf;
    if (m_formatter)
        m_formatter->SetFont(device(), lf, true);
    // Moves the position right or down into the clip, never back. Text with vertical alignment
    // bits needs one row more: with the clip's top at 100 and m_dy 20, y becomes at least 120.
    const int top = m_clip.top + ((m_textAlign & TA_VERTICAL_MASK) ? m_dy : 0);
    m_curr = QPoint(std::max(m_curr.x(), m_clip.left), std::max(m_curr.y(), top));
}

void CFontMapper::selectAttrFontInPixels(uint16_t style, int columns, int rows)
{
    // The counts are kept as requested, zeros included, so that ChangeAttrFont can repeat them on
    // another page and have them derived afresh.
    m_columns = columns;
    m_rows = rows;
    if (!m_device)
        return;
    if (m_logFont.face.empty()) {
        m_logFont = LogFont{};
        m_logFont.face = "Courier New";
    }
    const int w = m_device->pageWidth(), h = m_device->pageHeight();
    // A missing count is derived from the other so that cells are about as wide as they are high:
    // on a page of 4800 by 6000, 60 rows give 48 columns. The 64-bit product avoids overflow on
    // large pages.
    if (columns == 0)
        columns = rows == 0 ? 80 : int(int64_t(w) * rows / std::max(h, 1));
    // Tests the requested m_columns, because the local columns has been filled in by now. With
    // both counts zero the grid is therefore 80 by 58.
    if (rows == 0)
        rows = m_columns == 0 ? 58 : int(int64_t(h) * m_columns / std::max(w, 1));
    int cellWidth = w / std::max(columns, 1), cellHeight = h / std::max(rows, 1);
    // Compressed wins over semi-compressed, and both over the double sizes. Here both directions
    // shrink, while SetAttrFont narrows only the width. A cell of 60 by 103 becomes 37 by 64.
    if (style & kStyleCompressed) {
        cellWidth = cellWidth * 5 / 8;
        cellHeight = cellHeight * 5 / 8;
    } else if (style & kStyleSemiCompressed) {
        cellWidth = int(cellWidth * 6.7 / 8);
        cellHeight = int(cellHeight * 6.7 / 8);
    } else {
        if (style & kStyleDoubleWidth)
            cellWidth *= 2;
        if (style & kStyleDoubleHeight)
            cellHeight *= 2;
    }
    LogFont lf = m_logFont;
    StyleToLogFont(style, lf);
    SetFontSize(lf, cellWidth, cellHeight, 0, false);
    SelFont(lf, m_dc, true, kUnitPixels, style, 1);
}

void CFontMapper::SetAttrFont(uint16_t style, QPainter *dc, int columns, int rows, int size)
{
    SetDC(dc);
    if (m_fontUnit == kUnitPixels) {
        selectAttrFontInPixels(style, columns, rows);
        return;
    }
    if (!m_device)
        return;
    LogFont lf = m_logFont;
    // Has to run before StyleToLogFont overwrites m_style. After a size style m_logFont holds the
    // scaled font, so scaling must start again from the base font, or each change would build on
    // the last.
    if (m_baseLogFont && ((m_style | style) & kStyleSizeBits)) {
        lf = *m_baseLogFont;
        m_logFont = lf;
    }
    StyleToLogFont(style, lf);
    if (style & kStyleSizeBits) {
        // The font at its point size, measured on the device; only its cell is scaled.
        LogFont atSize = lf;
        atSize.height = -std::abs(lf.height) * m_device->dpiY() / 720;
        atSize.width = std::abs(lf.width) * m_device->dpiX() / 720;
        const FontMeasure m = MeasureFont(atSize, 0);
        int cellWidth = m.width, cellHeight = m.height;
        if (style & kStyleCompressed) {
            cellWidth = cellWidth * 5 / 8;
        } else if (style & kStyleSemiCompressed) {
            cellWidth = int(cellWidth * 6.7 / 8);
        } else {
            if (style & kStyleDoubleWidth)
                cellWidth *= 2;
            if (style & kStyleDoubleHeight)
                cellHeight *= 2;
        }
        lf = atSize;
        SetFontSize(lf, cellWidth, cellHeight, 0, false);
    }
    SelFont(lf, dc, true, m_fontUnit, style, size);
}

void CFontMapper::ResetFontSize(QPainter *dc, int columns, int rows)
{
    SetDC(dc);
    // Without size bits SelFont also stores pixels as m_fontUnit, so later SetAttrFont calls take
    // the pixel path until another unit is selected.
    selectAttrFontInPixels(uint16_t(m_style & ~kStyleSizeBits), columns, rows);
}

void CFontMapper::ChangeAttrFont(uint16_t style, QPainter *dc, int size)
{
    SetAttrFont(style, dc, m_columns, m_rows, size);
}

// In the cell unit, layout holds the unit word, rows, columns, the unit of the area, then its
// width and height; a zero width or height means the whole page. Counts below 1 are refused before
// the grid or font changes.
bool CFontMapper::SetFontSpec(const LogFont &lf, QPainter *dc, const std::array<int32_t, 6> &layout, uint16_t style)
{
    SetDC(dc);
    const uint32_t unit = uint32_t(layout[0]) & kUnitCodeMask;
    if (unit == kUnitCells) {
        const int rows = layout[1], columns = layout[2];
        if (rows < 1 || columns < 1)
            return false;
        m_unitColumns = columns;
        m_unitRows = rows;
        int width = layout[4], height = layout[5];
        if (m_device) {
            if (width == 0)
                width = m_device->pageWidth();
            else
                ConvertUnits(uint32_t(layout[3]), nullptr, nullptr, &width, nullptr);
            if (height == 0)
                height = m_device->pageHeight();
            else
                ConvertUnits(uint32_t(layout[3]), nullptr, nullptr, nullptr, &height);
        }
        // The cell that SelFont uses for kUnitCells: an area 4800 wide with 80 columns gives 60.
        m_unitCellWidth = width / columns;
        m_unitCellHeight = height / rows;
    }
    SelFont(lf, dc, true, uint32_t(layout[0]), style, 1);
    return true;
}

void CFontMapper::AdoptFont(const LogFont &font) { m_logFont = font; }

// ---- Text.

std::string CFontMapper::OemToAnsiAppend(std::string out, std::span<const uint8_t> text)
{
    // Built once, on the first call, by converting each byte value as a one-character string;
    // later calls only look up.
    static const std::array<char, 256> kAnsi = [] {
        std::array<char, 256> table{};
        for (unsigned c = 0; c < 256; ++c)
            table[c] = platform::codepage::oemToAnsi(std::string(1, char(c)))[0];
        // As the screen shows them: 0x9F as 0x80, the shades and the full block as blanks.
        table[0x9F] = char(0x80);
        for (uint8_t blank : {0xB0, 0xB1, 0xB2, 0xDB})
            table[blank] = ' ';
        return table;
    }();
    out.reserve(out.size() + text.size());
    for (uint8_t c : text)
        out.push_back(kAnsi[c]);
    return out;
}

void CFontMapper::OutText(std::span<const uint8_t> text, QPainter *dc)
{
    SetDC(dc);
    if (text.empty())
        return;
    const bool asIs = IsOemFont(m_logFont);
    if (m_formatter) {
        // Under a formatter every byte is text of the current font: box characters print as
        // the font's own glyphs (an OEM font has them), never drawn into cells.
        const std::string bytes = asIs ? std::string(text.begin(), text.end()) : OemToAnsiAppend({}, text);
        m_formatter->AddText(device(), bytes);
        return;
    }
    if (!m_device)
        return;
    if (!m_printMode) {
        // The screen path passes the bytes on unconverted, unlike the formatter path above.
        TextOutAt(m_curr.x(), m_curr.y(), text);
        return;
    }
    const std::string bytes = asIs ? std::string(text.begin(), text.end()) : OemToAnsiAppend({}, text);
    const TextPaint paint{&m_logFont, 0, m_textColor, m_bkColor, m_bkMode};
    m_curr.rx() += m_device->textOut(m_curr.x(), m_curr.y(), paint, bytes, m_clip.empty() ? nullptr : &m_clip);
}

// ---- Formatter front.

bool CFontMapper::SetTextPos(int x, int y, int rectIndex)
{
    return m_formatter && m_formatter->SetTextPos(x, y, rectIndex, device());
}

int CFontMapper::PrintInRects(QPainter *dc, std::string_view text, char separator)
{
    SetDC(dc);
    return m_formatter ? m_formatter->PrintInRects(device(), text, separator) : 0;
}

void CFontMapper::SetTextAngle(int16_t angle)
{
    if (m_formatter)
        m_formatter->SetTextAngle(angle, true);
}

int16_t CFontMapper::GetTextAngle() const { return m_formatter ? m_formatter->GetTextAngle() : 0; }

void CFontMapper::FlushFormatter(QPainter *dc)
{
    SetDC(dc);
    if (m_formatter)
        m_formatter->Flush(device());
}

void CFontMapper::FlushPage() { FlushFormatter(nullptr); }

int CFontMapper::FlushLine(bool last) { return m_formatter ? m_formatter->OutputLine(device(), last) : 0; }

// Without a formatter the clip serves as the print rectangle.
PixelRect CFontMapper::GetPrintRect() const { return m_formatter ? m_formatter->GetCurrRectBounds() : m_clip; }

int CFontMapper::GetFormatterState() const { return m_formatter ? m_formatter->GetPageNumber() : 0; }

bool CFontMapper::SetRectAttrs(int index, int lastPage, uint16_t flags)
{
    return m_formatter && m_formatter->SetRectAttrs(index, lastPage, flags);
}

void CFontMapper::DrawRectFrame()
{
    if (m_formatter && m_device)
        m_formatter->DrawRectFrame(*m_device, m_textColor);
}

void CFontMapper::FillPrintRect(int mode)
{
    if (m_formatter && m_device)
        m_formatter->FillPrintRect(*m_device, mode, m_bkColor);
}

CPrtRect *CFontMapper::GetCurrPrintRect() const { return m_formatter ? m_formatter->GetCurrRect() : nullptr; }

bool CFontMapper::SelectPrintRect(QPainter *dc, CPrtRect *rect)
{
    SetDC(dc);
    return m_formatter && m_formatter->SelectRect(device(), rect);
}

void CFontMapper::SetFormatterStyle(uint16_t style)
{
    if (m_formatter)
        m_formatter->SetStyle(style);
}

void CFontMapper::SetPageMode(int mode, QPainter *dc)
{
    SetDC(dc);
    if (m_formatter)
        m_formatter->SetPageMode(mode, device());
}

void CFontMapper::SetAlignWord(uint16_t word)
{
    if (m_formatter)
        m_formatter->SetAlignWord(word);
}

bool CFontMapper::IsPageFull() const { return m_formatter && m_formatter->IsPageFull(); }

void CFontMapper::SetFormatterFlag(bool keepState)
{
    if (m_formatter)
        m_formatter->SetKeepStateFlag(keepState);
}

// The row may leave the position anywhere, so x returns to 0 even if nothing was written.
int CFontMapper::FlushPrintTable()
{
    const int written = m_formatter ? m_formatter->OutputTableRow(device()) : 0;
    m_curr.setX(0);
    return written;
}

// Reaches the formatter only; m_textAlign, which SetCellPos and SelFont read, is not changed here.
void CFontMapper::SetTextAlign(uint16_t alignWord, QPainter *dc)
{
    SetDC(dc);
    if (m_formatter)
        m_formatter->SetTextAlign(alignWord, dc ? device() : nullptr);
}

int CFontMapper::AdvancePrintRect(int count, QPainter *dc)
{
    SetDC(dc);
    return m_formatter ? m_formatter->AdvancePage(device(), count) : 0;
}

bool CFontMapper::AddPrintRect(QPainter *dc, const PixelRect &rect, int index, int firstPage, int lastPage,
                               uint16_t flags)
{
    SetDC(dc);
    return m_formatter && m_formatter->AddPrintRect(device(), rect, index, firstPage, lastPage, flags);
}

bool CFontMapper::GoToPrintRect(int index, QPainter *dc)
{
    SetDC(dc);
    // Cleared even if the formatter is missing or refuses the rectangle, so false does not mean
    // that the position was kept.
    m_curr = QPoint(0, 0);
    return m_formatter && m_formatter->GoToPrintRect(index, device(), 1);
}

// ---- Notifications of the formatter.

void CFontMapper::OnNextRow()
{
    // An owner takes over the line change completely. Otherwise the mapper returns to x 0 and
    // advances itself, reading y only after CarriageReturn.
    if (m_owner) {
        m_owner->OnFormatterNextRow();
        return;
    }
    CarriageReturn();
    int y = m_curr.y();
    NextRow(0, y);
}

void CFontMapper::OnEndRect()
{
    if (m_owner) {
        m_owner->OnFormatterEndRect();
        return;
    }
    CarriageReturn();
    int y = m_curr.y();
    NextRow(0, y);
}

// The mode goes back into the formatter through SetBkMode, so that m_bkMode and the formatter
// agree.
void CFontMapper::OnSetBkMode(int mode) { SetBkMode(mode); }

// Without an owner the text is dropped.
void CFontMapper::OnText(std::string_view text)
{
    if (m_owner)
        m_owner->OnFormatterText(text);
}

void CFontMapper::SetHandDrawnSemigr(bool on) { terminal::SetHandDrawnSemigr(m_map, on); }

} // namespace terminal::ui
