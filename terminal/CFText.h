// One text run of the formatter's current line: its text, the attributes it is written with
// (a paragraph: font, colours, background mode, alignment word and angle) and its measured size.
#pragma once

#include <string>

#include "terminal/FormatDevice.h"

namespace terminal {

struct CParagraph {
    LogFont font; // no face: no font of its own yet
    COLORREF fg = 0, bg = 0xFFFFFF;
    int bkMode = OPAQUE;
    uint16_t wAlign = 0;
    int16_t angle = 0;

    bool operator==(const CParagraph &) const = default;
};

// A size after the rotation: a rotated run is as wide as its text's projection on the x axis
// and as tall as its height plus the projection on the y axis, and moves the pen up by yShift.
struct RunMeasure {
    TextExtent size;
    int yShift = 0;
};
RunMeasure MeasureRun(FormatDevice &dc, const LogFont &font, int angle, std::string_view text);

class CFText {
public:
    explicit CFText(const CParagraph &paragraph) : m_paragraph(paragraph) {}

    const std::string &text() const { return m_text; }
    const CParagraph &paragraph() const { return m_paragraph; }
    CParagraph &paragraph() { return m_paragraph; }
    TextExtent size() const { return m_sSize; }
    int xOffset() const { return 0; }
    int yOffset() const { return m_sSize.height; }
    int blanks() const { return m_blanks; }
    // Whether a run of this font leans into the next (italic, underline, strike-out or a
    // character set of its own), so an opaque background after it must spare the overhang.
    bool slanted() const;

    RunMeasure Measure(FormatDevice &dc, std::string_view text) const;
    void Append(FormatDevice &dc, std::string_view text);
    // Removes the first n characters (all when fewer) and measures again.
    void RemoveLeft(FormatDevice &dc, size_t n);
    // Writes text (the run's own when empty) at x, y; returns the advance.
    int Output(FormatDevice &dc, int x, int y, const PixelRect *clip, std::string_view text) const;

private:
    void remeasure(FormatDevice &dc);

    std::string m_text;
    TextExtent m_sSize;
    int m_blanks = 0;
    CParagraph m_paragraph;
};

int CountBlanks(std::string_view text);

} // namespace terminal
