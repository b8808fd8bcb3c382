// What the text formatter draws and measures on: a page of device pixels (a printer page, a
// PDF page or a picture), and what it tells the window it writes for. The formatter's layout
// never sees a widget; the renderer plugs a painter in, tests may plug a model in.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

#include "terminal/LogFont.h"
#include "terminal/TerminalColors.h"

namespace terminal {

// Left, top, right, bottom in device pixels, as the Windows RECT.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    // A host may place edges anywhere in the int range: a span wider than an int holds is cut.
    int width() const { return span(left, right); }
    int height() const { return span(top, bottom); }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect &) const = default;

private:
    static int span(int from, int to)
    {
        return int(std::clamp<long long>(static_cast<long long>(to) - from, INT_MIN, INT_MAX));
    }
};

struct TextExtent {
    int width = 0, height = 0;
};

// Background modes.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Vertical text alignment flags: the y of a text is its top, its bottom or its baseline.
inline constexpr uint32_t TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24, TA_VERTICAL_MASK = 0x18;

// How one piece of text is written: the run's font, angle (degrees, counter-clockwise) and
// colours.
struct TextPaint {
    const LogFont *font = nullptr;
    int angle = 0;
    COLORREF fg = 0, bg = 0xFFFFFF;
    int bkMode = OPAQUE;
};

class FormatDevice {
public:
    virtual ~FormatDevice() = default;

    // The page in device pixels (HORZRES, VERTRES) and its resolution (LOGPIXELSX/Y).
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual bool isPrinter() const = 0;

    // The unrotated extent of the text in the font (without justification); bytes are ANSI
    // unless the font has the OEM character set.
    virtual TextExtent textExtent(const LogFont &font, std::string_view text) = 0;
    virtual int descent(const LogFont &font) = 0;
    // Writes the text with its reference point (text alignment) at x, y, clipped to clip when
    // given; returns the advance along the text, justification included.
    virtual int textOut(int x, int y, const TextPaint &paint, std::string_view text, const PixelRect *clip) = 0;
    // Spreads extra pixels over the next breaks blanks written; (0, 0) ends it.
    virtual void setTextJustification(int extra, int breaks) = 0;
    virtual void setTextAlign(uint32_t flags) = 0;

    virtual void fillRect(const PixelRect &rect, COLORREF colour) = 0;
    // A closed outline of the rectangle's edges, the pen centred on them.
    virtual void frameRect(const PixelRect &rect, int penWidth, COLORREF colour) = 0;
    virtual void horizontalLine(int left, int right, int y, int penWidth, COLORREF colour) = 0;
};

// The window a formatter writes for (the renderer): the notifications it sends as it lays text
// out, and the clip rectangle, which changes only through that window so both agree on it.
class FormatterOutput {
public:
    virtual ~FormatterOutput() = default;
    virtual void OnNextRow() = 0;                  // WM_FMT_NEXTROW: a wrapped line was written
    virtual void OnSetBkMode(int mode) = 0;        // WM_FMT_SETBKMODE
    virtual void OnEndRect() = 0;                  // WM_FMT_ENDRECT: one cell of a table row
    virtual void OnText(std::string_view text) = 0; // WM_FMT_TEXT: one field of a text in cells
    virtual void AdoptFont(const LogFont &font) = 0;
    virtual void SetHandDrawnSemigr(bool on) = 0;
    // Sets the clip rectangle through the window, which gives it back to SetClipRect; null
    // means the whole page.
    virtual void SetPrintClip(FormatDevice *dc, const PixelRect *rect) = 0;
};

} // namespace terminal
