// The print command BarCodes: the host's text in the symbology its barcode font names, the
// bars painted at the current position as tall as the font's cells, one character cell per
// data character.
#include "print/winprt/CWinPrt.h"

#include "platform/bytes.h"
#include "print/winprt/Barcodes.h"

namespace print::winprt {

namespace {

constexpr const char *kDefaultBarcodeFont = "3 of 9 Barcode";
// The offsets of the block.
constexpr size_t kFontAt = 12, kFontSize = 32, kTextAt = 44;
// Encoded texts of the barcode fonts have at most 511 bytes.
constexpr size_t kMaxBarcodeText = 511;

std::string zeroTerminated(std::span<const uint8_t> d, size_t at, size_t size)
{
    std::string s;
    for (size_t i = at; i < d.size() && i < at + size && d[i]; ++i)
        s.push_back(char(d[i]));
    return s;
}

} // namespace

bool CWinPrt::BarCodes(std::span<const uint8_t> d)
{
    const std::string text = zeroTerminated(d, kTextAt, d.size());
    if (text.empty()) {
        m_strCommandError = "no barcode text";
        return false;
    }
    if (text.size() > kMaxBarcodeText) {
        m_strCommandError = "a barcode text of more than 511 bytes";
        return false;
    }
    std::string font = zeroTerminated(d, kFontAt, kFontSize);
    if (font.empty())
        font = kDefaultBarcodeFont;
    const bool encode = font[0] != '#';
    if (!encode)
        font.erase(0, 1);
    const Symbology symbology = encode ? SymbologyOfFont(font) : Symbology::None;
    std::optional<std::vector<uint8_t>> bars;
    if (symbology != Symbology::None) {
        bars = BarWidths(symbology, text, m_strCommandError);
        if (!bars)
            return false;
    }

    const terminal::LogFont saved = m_mapper.GetLogFont();
    OpenPage();
    SelectFace(saved, font);
    std::array<uint8_t, 12> size{};
    std::copy(d.begin(), d.begin() + 12, size.begin());
    SetFontSize(size);
    if (!bars) {
        PrintData(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()), false);
        m_mapper.SelFont(saved, DC(), false, 0, 0, 0);
        return true;
    }
    PaintBars(*bars, ModulesPerCharacter(symbology));
    m_mapper.SelFont(saved, DC(), false, 0, 0, 0);
    return true;
}

void CWinPrt::PaintBars(const std::vector<uint8_t> &widths, int modulesPerCell)
{
    terminal::CTextFormatter *formatter = m_mapper.GetTextFormatter();
    m_mapper.FlushLine(true);
    int x = 0, y = 0;
    formatter->GetCurrPos(x, y);
    // The barcode takes its cells in the line as a barcode font's glyphs would, so the line is
    // as tall as the bars and what follows stands beside and below them.
    int modules = 0;
    for (const uint8_t w : widths)
        modules += w;
    const std::vector<uint8_t> cells(size_t((modules + modulesPerCell - 1) / modulesPerCell), ' ');
    PrintChars(cells);
    m_mapper.FlushLine(true);
    const double module = double(m_mapper.cellDx()) / modulesPerCell;
    const double height = m_mapper.cellDy();
    const QColor ink = terminal::ui::toQColor(m_mapper.textColor());
    double at = x;
    bool bar = true;
    for (const uint8_t w : widths) {
        if (bar)
            DC()->fillRect(QRectF(at, y, w * module, height), ink);
        at += w * module;
        bar = !bar;
    }
}

} // namespace print::winprt
