// Text runs: measuring with rotation, appending, cutting and writing.
#include "terminal/CFText.h"

#include <algorithm>
#include <cmath>

namespace terminal {

int CountBlanks(std::string_view text) { return int(std::count(text.begin(), text.end(), ' ')); }

RunMeasure MeasureRun(FormatDevice &dc, const LogFont &font, int angle, std::string_view text)
{
    if (font.face.empty() || text.empty())
        return {};
    const TextExtent e = dc.textExtent(font, text);
    if (angle == 0)
        return {e, 0};
    const double r = angle * 6.28318530718 / 360;
    const double d = std::sin(r) * e.width;
    return {{int(std::cos(r) * e.width), int(e.height + d)}, int(-d)};
}

bool CFText::slanted() const
{
    const LogFont &f = m_paragraph.font;
    return f.italic || f.underline || f.strikeOut || f.charSet != ANSI_CHARSET;
}

RunMeasure CFText::Measure(FormatDevice &dc, std::string_view text) const
{
    return MeasureRun(dc, m_paragraph.font, m_paragraph.angle, text);
}

void CFText::Append(FormatDevice &dc, std::string_view text)
{
    const RunMeasure m = Measure(dc, text);
    m_blanks += CountBlanks(text);
    m_text.append(text);
    m_sSize.width += m.size.width;
    m_sSize.height = std::max(m_sSize.height, m.size.height);
}

void CFText::remeasure(FormatDevice &dc)
{
    m_blanks = CountBlanks(m_text);
    m_sSize = Measure(dc, m_text).size;
}

void CFText::RemoveLeft(FormatDevice &dc, size_t n)
{
    m_text.erase(0, std::min(n, m_text.size()));
    remeasure(dc);
}

int CFText::Output(FormatDevice &dc, int x, int y, const PixelRect *clip, std::string_view text) const
{
    if (text.empty())
        text = m_text;
    const TextPaint paint{&m_paragraph.font, m_paragraph.angle, m_paragraph.fg, m_paragraph.bg, m_paragraph.bkMode};
    return dc.textOut(x, y, paint, text, clip);
}

} // namespace terminal
