// Glyph tables of the renderer's fonts.
#include "terminal/ui/ScreenFont.h"

#include <cmath>

#include "platform/codepage.h"
#include "terminal/ui/FontNames.h"

namespace terminal::ui {

namespace {

// The symbol font's codes of the characters the map sends there (Greek letters and signs).
struct SymbolCode {
    uint8_t code;
    char32_t character;
};
constexpr SymbolCode kSymbolSet[] = {
    {0x46, U'Φ'}, {0x47, U'Γ'}, {0x57, U'Ω'}, {0x61, U'α'}, {0x62, U'β'}, {0x64, U'δ'},
    {0x65, U'ε'}, {0x67, U'γ'}, {0x68, U'η'}, {0x6D, U'μ'}, {0x70, U'π'}, {0x71, U'θ'},
    {0x73, U'σ'}, {0xA3, U'≤'}, {0xA5, U'∞'}, {0xB0, U'°'}, {0xB1, U'±'}, {0xB3, U'≥'},
    {0xB7, U'•'}, {0xB8, U'÷'}, {0xBA, U'≡'}, {0xBB, U'≈'}, {0xC6, U'∅'}, {0xC7, U'∩'},
    {0xD6, U'√'}, {0xD7, U'⋅'}, {0xE5, U'∑'}, {0xF3, U'⌠'}, {0xF5, U'⌡'},
};

bool isOemFace(std::string_view face) { return face == "Terminal"; }

} // namespace

char32_t codeCharacter(uint8_t code, CodeReading reading, std::string_view face)
{
    switch (reading) {
    case CodeReading::Oem:
        return platform::codepage::oemGlyph(code);
    case CodeReading::Ansi: {
        // The conversion of the screen path: these codes have no ANSI character worth showing.
        if (code == 0x9F)
            return platform::codepage::ansiToUnicode(0x80);
        if (code == 0xB0 || code == 0xB1 || code == 0xB2 || code == 0xDB)
            return U' ';
        const std::string ansi = platform::codepage::oemToAnsi(std::string(1, char(code)));
        return platform::codepage::ansiToUnicode(uint8_t(ansi[0]));
    }
    case CodeReading::Slot:
        if (face == "Symbol") {
            for (const SymbolCode &s : kSymbolSet)
                if (s.code == code)
                    return s.character;
            return platform::codepage::ansiToUnicode(code);
        }
        return isOemFace(face) ? platform::codepage::oemGlyph(code)
                               : platform::codepage::ansiToUnicode(code);
    }
    return U'?';
}

ScreenFont::ScreenFont(const LogFont &lf, CodeReading reading)
    : m_raw(QRawFont::fromFont(qtFont(lf))), m_underline(lf.underline), m_strikeOut(lf.strikeOut)
{
    if (!m_raw.isValid())
        return;
    std::array<char32_t, 256> characters;
    for (unsigned code = 0; code < 256; ++code)
        characters[code] = codeCharacter(uint8_t(code), reading, lf.face);
    // The font maps each character alone (no shaping), so one look-up of all 256 gives each its
    // glyph; a character outside the basic plane would take two places, and is looked up alone.
    const QList<quint32> all = m_raw.glyphIndexesForString(QString::fromUcs4(characters.data(), qsizetype(characters.size())));
    const bool oneEach = all.size() == qsizetype(characters.size());
    for (unsigned code = 0; code < 256; ++code) {
        const char32_t c = characters[code];
        quint32 glyph = 0;
        if (oneEach) {
            glyph = all[code];
        } else {
            const QList<quint32> glyphs = m_raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            glyph = glyphs.isEmpty() ? 0 : glyphs[0];
        }
        m_glyphs[code] = glyph;
        m_present[code] = glyph != 0 || c == U' ';
    }
    if (lf.width > 0) {
        const double natural = m_raw.advancesForGlyphIndexes(QList<quint32>{m_glyphs['M']}).value(0).x();
        if (natural > 0)
            m_xScale = lf.width / natural;
    }
    m_lineHeight = int(std::ceil(m_raw.ascent() + m_raw.descent() + m_raw.leading()));
}

std::vector<double> ScreenFont::advances(std::span<const uint8_t> codes) const
{
    QList<quint32> glyphs;
    glyphs.reserve(qsizetype(codes.size()));
    for (uint8_t code : codes)
        glyphs.append(m_glyphs[code]);
    const QList<QPointF> measured = m_raw.advancesForGlyphIndexes(glyphs);
    std::vector<double> out(codes.size(), 0.0);
    for (size_t i = 0; i < out.size() && qsizetype(i) < measured.size(); ++i)
        out[i] = measured[qsizetype(i)].x() * m_xScale;
    return out;
}

} // namespace terminal::ui
