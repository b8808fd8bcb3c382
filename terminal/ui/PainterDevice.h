// The formatter's drawing device on a QPainter: a printer or PDF page, or a picture. Fonts are
// the installed families the face-name table gives, at pixel sizes of the device; bytes are
// read as ANSI, or as the PC set for fonts with the OEM character set.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <vector>

#include "terminal/FormatDevice.h"

namespace terminal::ui {

inline QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF toColorRef(const QColor &c) { return RGB(c.red(), c.green(), c.blue()); }

class PainterDevice : public FormatDevice {
public:
    explicit PainterDevice(QPainter &painter);

    QPainter &painter() const { return m_painter; }
    // Whether the painter draws on a printer or a PDF writer.
    static bool isPrinterDevice(const QPaintDevice *device);

    int pageWidth() const override { return m_width; }
    int pageHeight() const override { return m_height; }
    int dpiX() const override { return m_dpiX; }
    int dpiY() const override { return m_dpiY; }
    bool isPrinter() const override { return m_printer; }
    TextExtent textExtent(const LogFont &font, std::string_view text) override;
    int descent(const LogFont &font) override;
    int textOut(int x, int y, const TextPaint &paint, std::string_view text, const PixelRect *clip) override;
    void setTextJustification(int extra, int breaks) override;
    void setTextAlign(uint32_t flags) override { m_align = flags; }
    void fillRect(const PixelRect &rect, COLORREF colour) override;
    void frameRect(const PixelRect &rect, int penWidth, COLORREF colour) override;
    void horizontalLine(int left, int right, int y, int penWidth, COLORREF colour) override;

private:
    struct DeviceFont {
        LogFont lf;
        QFont font;
        QFontMetricsF metrics;
    };
    const DeviceFont &deviceFont(const LogFont &lf);

    QPainter &m_painter;
    int m_width, m_height, m_dpiX, m_dpiY;
    bool m_printer;
    uint32_t m_align = TA_BASELINE;
    double m_extraPerBlank = 0;
    std::vector<std::unique_ptr<DeviceFont>> m_fonts; // the last used first
};

QString DeviceText(std::string_view text, bool oem);

} // namespace terminal::ui
