// One font as the renderer writes it into character cells: the raw font at its pixel size,
// a horizontal scale for a font given a width, and the glyph of each of the 256 host codes
// in the font's reading (OEM bytes as the PC set, ANSI bytes, or the symbol set).
#pragma once

#include <QRawFont>
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "terminal/LogFont.h"

namespace terminal::ui {

enum class CodeReading : uint8_t {
    Oem,    // a work-station font: the byte is the PC set
    Ansi,   // any other font: the byte converted from OEM to ANSI (the screen path)
    Slot,   // a slot font: its code is already in the font's own set
};

class ScreenFont {
public:
    ScreenFont() = default;
    ScreenFont(const LogFont &lf, CodeReading reading);

    bool valid() const { return m_raw.isValid(); }
    const QRawFont &raw() const { return m_raw; }
    double xScale() const { return m_xScale; }
    quint32 glyph(uint8_t code) const { return m_glyphs[code]; }
    bool hasGlyph(uint8_t code) const { return m_present[code]; }
    // Advances of the codes' glyphs after the scale, in pixels, in the codes' order; one call
    // to the font for all of them.
    std::vector<double> advances(std::span<const uint8_t> codes) const;
    // Line height: ascent + descent + leading, rounded up.
    int lineHeight() const { return m_lineHeight; }
    double ascent() const { return m_raw.ascent(); }
    bool underline() const { return m_underline; }
    bool strikeOut() const { return m_strikeOut; }

private:
    QRawFont m_raw;
    double m_xScale = 1.0;
    int m_lineHeight = 0;
    bool m_underline = false, m_strikeOut = false;
    std::array<quint32, 256> m_glyphs{};
    std::bitset<256> m_present;
};

// The character a code stands for in a reading (and face, for slot fonts).
char32_t codeCharacter(uint8_t code, CodeReading reading, std::string_view face);

} // namespace terminal::ui
