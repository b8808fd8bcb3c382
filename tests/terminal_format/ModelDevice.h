// A drawing device for the formatter's layout tests: a monospace model (every character 10
// pixels wide, lines 20 high) that records what is written where, so the layout arithmetic is
// checked without fonts; and an output window that moves rows and starts pages as the print
// renderer does.
#pragma once

#include <string>
#include <vector>

#include "terminal/CTextFormatter.h"

namespace fmttest {

using namespace terminal;

inline constexpr int kCharWidth = 10, kLineHeight = 20, kDescent = 4;

struct Written {
    int x, y;
    std::string text;
    int page;
    int angle;
    int bkMode;
    int advance;
};

class ModelDevice : public FormatDevice {
public:
    int width = 2000, height = 3000;
    int page = 1;
    std::vector<Written> written;
    std::vector<PixelRect> fills, frames;
    std::vector<std::pair<int, int>> separators; // y, width

    int pageWidth() const override { return width; }
    int pageHeight() const override { return height; }
    int dpiX() const override { return 300; }
    int dpiY() const override { return 300; }
    bool isPrinter() const override { return true; }
    TextExtent textExtent(const LogFont &, std::string_view text) override
    {
        return {int(text.size()) * kCharWidth, kLineHeight};
    }
    int descent(const LogFont &) override { return kDescent; }
    int textOut(int x, int y, const TextPaint &paint, std::string_view text, const PixelRect *) override
    {
        int extra = 0;
        for (char c : text)
            if (c == ' ' && breaks > 0) {
                // Spread as the printer does: the remainder goes to the first blanks.
                extra += justify / breaks + (used < justify % breaks ? 1 : 0);
                ++used;
            }
        const int advance = int(text.size()) * kCharWidth + extra;
        written.push_back({x, y, std::string(text), page, paint.angle, paint.bkMode, advance});
        return advance;
    }
    void setTextJustification(int extra, int count) override
    {
        justify = extra;
        breaks = count;
        used = 0;
    }
    void setTextAlign(uint32_t) override {}
    void fillRect(const PixelRect &r, COLORREF) override { fills.push_back(r); }
    void frameRect(const PixelRect &r, int, COLORREF) override { frames.push_back(r); }
    void horizontalLine(int, int, int y, int w, COLORREF) override { separators.emplace_back(y, w); }

    // The lines as written: texts joined per y on each page, in order of y.
    std::vector<std::string> lines() const;
    int justify = 0, breaks = 0, used = 0;
};

// Moves to the next row on each notification and starts a page when no row is left.
class PageWindow : public FormatterOutput {
public:
    explicit PageWindow(ModelDevice &dc) : device(dc), formatter(this) {}

    ModelDevice &device;
    CTextFormatter formatter;
    int rows = 0, endRects = 0;
    std::vector<std::string> texts;

    void OnNextRow() override { moveDown(); }
    void OnSetBkMode(int) override {}
    void OnEndRect() override
    {
        ++endRects;
        moveDown();
    }
    void OnText(std::string_view text) override
    {
        texts.emplace_back(text);
        formatter.AddText(&device, text);
    }
    void AdoptFont(const LogFont &) override {}
    void SetHandDrawnSemigr(bool) override {}
    void SetPrintClip(FormatDevice *dc, const PixelRect *rect) override { formatter.SetClipRect(dc, rect); }

    // A line feed: the line is written, then the position moves to the next row.
    void nextRow()
    {
        formatter.OutputLine(&device, true);
        moveDown();
    }
    void moveDown()
    {
        ++rows;
        formatter.SetXCoordinate(nullptr, 0);
        int y = 0;
        if (!formatter.NextLine(&device, kLineHeight, y))
            newPage();
    }
    void newPage()
    {
        ++device.page;
        formatter.AdvancePage(&device, 1);
    }
    // Starts page 1 with a font.
    void begin()
    {
        LogFont lf;
        lf.face = "Courier New";
        formatter.SetClipRect(&device, nullptr);
        formatter.SetFont(&device, lf, true);
        formatter.AdvancePage(&device, 1);
    }
    void text(std::string_view t) { formatter.AddText(&device, t); }
};

} // namespace fmttest
