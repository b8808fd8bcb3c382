// Print commands for fonts, colours, areas and positions. Each reads its argument block
// (padded with zeros to its minimum size) and hands units, fonts and rectangles on to the font
// mapper and its formatter.
#include "print/winprt/CWinPrt.h"

#include "platform/bytes.h"
#include "platform/MulDiv.h"
#include "terminal/CTextFormatter.h"
#include "terminal/Units.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace print::winprt {

using platform::loadLe16;
using platform::loadLe32;
using platform::MulDiv;
using terminal::COLORREF;

namespace {

constexpr uint8_t OUT_TT_PRECIS = 4;
// A Windows face name less its terminator.
constexpr size_t kFaceNameMax = 31;

int32_t le32s(std::span<const uint8_t> d, size_t at) { return int32_t(loadLe32(&d[at])); }

std::string textAt(std::span<const uint8_t> d, size_t at, size_t size)
{
    // Ends at the first zero, after size bytes or at the end of the block, so a name that fills
    // its whole field needs no terminator.
    std::string s;
    for (size_t i = at; i < at + size && i < d.size() && d[i]; ++i)
        s.push_back(char(d[i]));
    return s;
}

// A font size the host gives, cut to what a page can hold in that unit (two thousand points
// at most), so that converting it to device pixels cannot overflow.
int32_t pageSizedFont(uint32_t unitWord, int32_t v)
{
    int32_t limit = 100000; // pixels and anything else
    switch (unitWord & terminal::kUnitCodeMask) {
    case terminal::kUnitMillimetres: limit = 700; break;
    case terminal::kUnitInches: limit = 28; break;
    case terminal::kUnitTenthPoints: limit = 20000; break;
    }
    // The sign survives the cut: in inches, 50 becomes 28 and -50 becomes -28.
    return std::clamp(v, -limit, limit);
}

// SetFontColor's 0x00RRGGBB as a COLORREF (red in the low byte).
COLORREF fromRgb(uint32_t rgb) { return terminal::RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

} // namespace

void CWinPrt::OpenPage()
{
    if (!m_bPageOpen)
        StartPage();
}

void CWinPrt::SelectFace(terminal::LogFont lf, const std::string &face)
{
    // Only the face and the output precision change; size, weight and the rest come from the font
    // passed in, so callers pass the mapper's current one.
    lf.face = face.substr(0, kFaceNameMax);
    lf.outPrecision = OUT_TT_PRECIS;
    m_mapper.SelFont(lf, DC(), false, 0, 0, 0);
}

bool CWinPrt::ChangeFont(std::span<const uint8_t> d)
{
    const uint32_t flags = loadLe32(&d[0]);
    terminal::LogFont lf = m_mapper.GetLogFont();
    // Without a face no font has been chosen yet, so the attribute font is selected first to give
    // the flags below something to modify.
    if (lf.face.empty()) {
        m_mapper.SetAttrFont(m_wCurrAttr, DC(), m_columns, m_lines, 0);
        lf = m_mapper.GetLogFont();
    }
    if (flags & 0x4000000) {
        lf.face = textAt(d, 38, 32).substr(0, kFaceNameMax);
        lf.outPrecision = OUT_TT_PRECIS;
    }
    if (flags & 0x2000000) {
        // Six values from byte 4 on: the unit, the height and the width, then three that go to the
        // mapper as they are.
        const std::array<int32_t, 6> size = {le32s(d, 4),  le32s(d, 8),  le32s(d, 12),
                                             le32s(d, 16), le32s(d, 20), le32s(d, 24)};
        lf.height = pageSizedFont(uint32_t(size[0]), size[1]);
        lf.width = pageSizedFont(uint32_t(size[0]), size[2]);
        m_mapper.SetFontSpec(lf, DC(), size, 0);
    } else {
        m_mapper.SelFont(lf, DC(), false, 0, 0, 0);
    }
    // Only the low byte is an attribute word. Bit 0x100, which is kAttrSemiCompressed elsewhere,
    // chooses the transparent background further down.
    if (flags & 0x1000000)
        ChangeAttr(uint16_t(flags & 0xFF));
    if (flags & 0x8000000)
        m_mapper.SetTextColor(loadLe32(&d[30]));
    if (flags & 0x10000000)
        m_mapper.SetBkColor(loadLe32(&d[34]));
    m_mapper.SetBkMode((flags & 0x100) ? terminal::TRANSPARENT : terminal::OPAQUE);
    return true;
}

bool CWinPrt::SetDCA(std::span<const uint8_t> d)
{
    const uint32_t flags = loadLe32(&d[0]), unit = loadLe32(&d[4]);
    int x = le32s(d, 8), y = le32s(d, 12), width = le32s(d, 16), height = le32s(d, 20);
    bool turned = true;
    // Bit 0x10000 asks for an orientation, and bit 0x100 says whether it is landscape. Bit 0x20000
    // asks for a new page, which adds no second break after a turn that has already closed the
    // page.
    if (flags & 0x10000)
        turned = ChangeOrientation(flags & 0x100);
    if ((flags & 0x20000) && turned)
        NewPage(false);
    // The grid must be known before ConvertUnits, which needs it to turn cells into device units.
    if ((unit & terminal::kUnitCodeMask) == terminal::kUnitCells)
        m_mapper.SetColsRows(le32s(d, 26), le32s(d, 30));
    m_mapper.ConvertUnits(unit, &x, &y, &width, &height);
    m_mapper.SetClipRect(x, y, width, height, DC());
    if (flags & 0x20) {
        OpenPage();
        m_mapper.DrawRectFrame();
        // Counted so that a document holding nothing but a frame still has output and is printed
        // by _StopPrtJob.
        CountOutput();
    }
    // Bit 0x08 keeps the area's lines from wrapping: the formatter clips them at its edge.
    m_mapper.SetTextAlign(uint16_t(flags & (terminal::kAlignMask | terminal::kAlignClip)), DC());
    m_nCurrCol = m_nCurrRow = 0;
    return true;
}

bool CWinPrt::PrtWindow(std::span<const uint8_t> d)
{
    const int window = loadLe16(&d[0]);
    const int page = loadLe16(&d[2]) ? loadLe16(&d[2]) : 1;
    int x = le32s(d, 4), y = le32s(d, 8), width = le32s(d, 12), height = le32s(d, 16);
    const uint32_t unit = loadLe32(&d[20]);
    m_mapper.ConvertUnits(unit, &x, &y, &width, &height);
    // The unit word serves twice: ConvertUnits reads its unit, and bits 0x7E0 are the area's
    // attributes, the same bits that PrtChangeArea sets later. Sizes become far edges because the
    // rectangle is given by its corners.
    return m_mapper.AddPrintRect(DC(), {x, y, terminal::FarEdge(x, width), terminal::FarEdge(y, height)}, window, page, 0, uint16_t(unit & 0x7E0));
}

bool CWinPrt::SetFontName(std::span<const uint8_t> d)
{
    SelectFace(m_mapper.GetLogFont(), textAt(d, 0, 32));
    return true;
}

bool CWinPrt::SetFontSize(std::span<const uint8_t> d)
{
    // Signs are ignored; INT_MIN has none to drop.
    int width = int(std::min<int64_t>(std::abs(int64_t(le32s(d, 0))), INT32_MAX));
    int height = int(std::min<int64_t>(std::abs(int64_t(le32s(d, 4))), INT32_MAX));
    const uint32_t unit = loadLe32(&d[8]);
    if (unit == 1) {
        FitFontToGrid(width, height);
        return true;
    }
    // 10 characters per inch become a pitch of 120, and 6 lines per inch become 200.
    if (unit == 2) {
        // Characters and lines per inch become pitches in 1/1200 inch.
        if (width)
            width = MulDiv(1200, 1, width);
        if (height)
            height = MulDiv(1200, 1, height);
    }
    // Pitches go back to cells per inch and then to cells per page, with the page size in
    // millimetres: a width of 120 gives 10 per inch, and a page 254 mm wide gives 2540 * 10 / 254
    // = 100 columns.
    if (width && height) {
        // A pitch too fine for the page still leaves one cell.
        const int columns = std::max(MulDiv(m_dc.HorzSize() * 10, MulDiv(1200, 1, std::abs(width)), 254), 1);
        const int rows = std::max(MulDiv(m_dc.VertSize() * 10, MulDiv(1200, 1, std::abs(height)), 254), 1);
        FitFontToGrid(columns, rows);
        return true;
    }
    const int tenths = pageSizedFont(terminal::kUnitTenthPoints, height ? height : width);
    terminal::LogFont lf = m_mapper.GetLogFont();
    // With only one of the two given, it counts as tenths of a point: 120 is 12 points. Nothing
    // goes below 10, one point, which is also the result when both are zero.
    lf.height = -std::max(tenths, 10);
    lf.width = 0;
    m_mapper.SelFont(lf, DC(), true, terminal::kUnitTenthPoints, 0, 1);
    return true;
}

void CWinPrt::FitFontToGrid(int columns, int rows)
{
    // A grid finer than the device's pixels has no font.
    constexpr int kMaxGrid = 2000;
    m_mapper.ResetFontSize(DC(), std::clamp(columns, 1, kMaxGrid), std::clamp(rows, 1, kMaxGrid));
    // The grid's font has no size attributes.
    constexpr uint16_t kSizeBits = kAttrCompressed | kAttrDoubleWidth | kAttrDoubleHeight | kAttrSemiCompressed;
    // For example 0x12, bold and double width, becomes 0x02, so the style handed to the formatter
    // keeps bold and no longer asks for a wider font.
    m_wCurrAttr = uint16_t(m_wCurrAttr & ~kSizeBits);
    m_mapper.SetFormatterStyle(m_wCurrAttr);
}

bool CWinPrt::SetFontStyle(std::span<const uint8_t> d)
{
    const uint16_t attr = loadLe16(&d[0]);
    const bool changed = ChangeAttr(attr);
    m_mapper.SetFormatterStyle(attr);
    m_mapper.SetBkMode((attr & kAttrSemiCompressed) ? terminal::TRANSPARENT : terminal::OPAQUE);
    return changed;
}

bool CWinPrt::SetFontColor(std::span<const uint8_t> d)
{
    // SetFontColor's 0x00FF8000 becomes the COLORREF 0x000080FF. ChangeFont does no such swap: its
    // colours already arrive as COLORREFs.
    m_mapper.SetTextColor(fromRgb(loadLe32(&d[0])));
    m_mapper.SetBkColor(fromRgb(loadLe32(&d[4])));
    return true;
}

bool CWinPrt::SetFontAlign(std::span<const uint8_t> d)
{
    const uint16_t word = loadLe16(&d[0]);
    m_mapper.SetAlignWord(word);
    if (word & 0x20) {
        OpenPage();
        m_mapper.DrawRectFrame();
        CountOutput();
    }
    // Above 63 means that bit 0x40 or 0x80 is set, and these two bits choose the fill. A word of
    // 0x20 draws the frame alone.
    if ((word & 0xFF) > 63) {
        OpenPage();
        m_mapper.FillPrintRect(word & 0xC0);
        CountOutput();
    }
    m_mapper.SetTextAlign(word, DC());
    return true;
}

bool CWinPrt::SetPrtMode(std::span<const uint8_t> d)
{
    const uint16_t mode = loadLe16(&d[0]);
    const bool turned = ChangeOrientation(mode & 0x100);
    m_mapper.SetFormatterFlag(mode & 0x400);
    return turned;
}

bool CWinPrt::PrtSelectArea(std::span<const uint8_t> d)
{
    // Opened before the area is chosen, because StartPage itself moves the mapper to a print
    // rectangle and could undo the choice.
    OpenPage();
    const bool selected = m_mapper.GoToPrintRect(loadLe16(&d[0]), DC());
    // If the area cannot be selected, column and row keep their old values.
    if (selected)
        m_mapper.GetTextPos(m_nCurrCol, m_nCurrRow);
    return selected;
}

bool CWinPrt::PrtChangeArea(std::span<const uint8_t> d)
{
    return m_mapper.SetRectAttrs(loadLe16(&d[0]), loadLe16(&d[4]), uint16_t(loadLe32(&d[8]) & 0x7E0));
}

bool CWinPrt::SetRotation(std::span<const uint8_t> d)
{
    OpenPage();
    // The angle is signed, so 0xFFA6 is -90. AngleToDegrees then converts it in place from the
    // unit that follows it in the block.
    int16_t angle = int16_t(loadLe16(&d[0]));
    m_mapper.AngleToDegrees(loadLe32(&d[2]), angle);
    m_mapper.SetTextAngle(angle);
    return true;
}

bool CWinPrt::SetDfltUnits(std::span<const uint8_t> d)
{
    m_mapper.SetUnits(loadLe32(&d[0]), loadLe16(&d[4]), loadLe16(&d[6]));
    return true;
}

bool CWinPrt::SetPos(std::span<const uint8_t> d)
{
    // StartPage sets the position to the first cell, so a page opened after SetTextPos would lose
    // the position asked for here.
    OpenPage();
    int x = le32s(d, 0), y = le32s(d, 4);
    m_mapper.ConvertUnits(loadLe32(&d[8]), &x, &y, nullptr, nullptr);
    m_mapper.SetTextPos(x, y, loadLe16(&d[12]));
    return true;
}

} // namespace print::winprt
