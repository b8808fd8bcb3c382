// Text, fills and lines of the formatter through QPainter.
#include "terminal/ui/PainterDevice.h"

#include <QPagedPaintDevice>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/codepage.h"
#include "terminal/ui/FontNames.h"

namespace terminal::ui {

namespace {

struct ByteReadings {
    std::array<char16_t, 256> ansi{}, oem{};
    ByteReadings()
    {
        for (unsigned b = 0; b < 256; ++b) {
            ansi[b] = char16_t(platform::codepage::ansiToUnicode(uint8_t(b)));
            oem[b] = char16_t(platform::codepage::oemGlyph(uint8_t(b)));
        }
    }
};

// The font a device font is made from: a positive height is a cell height (the family's
// ascent plus descent), a negative one the character height; a width stretches the glyphs.
QFont makeFont(const LogFont &lf)
{
    QFont font = qtFont(lf);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::ForceOutline));
    font.setKerning(false);
    if (lf.width > 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(int(std::lround(lf.width * 100.0 / natural)), 1, 4000));
    }
    return font;
}

} // namespace

QString DeviceText(std::string_view text, bool oem)
{
    static const ByteReadings readings;
    const auto &table = oem ? readings.oem : readings.ansi;
    QString s(qsizetype(text.size()), Qt::Uninitialized);
    QChar *out = s.data();
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = QChar(table[uint8_t(text[i])]);
    return s;
}

bool PainterDevice::isPrinterDevice(const QPaintDevice *device)
{
    return dynamic_cast<const QPagedPaintDevice *>(device) != nullptr;
}

PainterDevice::PainterDevice(QPainter &painter)
    : m_painter(painter), m_width(0), m_height(0), m_dpiX(96), m_dpiY(96), m_printer(isPrinterDevice(painter.device()))
{
    // A painter not yet begun has no device: a page of no size.
    if (const QPaintDevice *d = painter.device()) {
        m_width = d->width();
        m_height = d->height();
        m_dpiX = d->logicalDpiX();
        m_dpiY = d->logicalDpiY();
    }
}

const PainterDevice::DeviceFont &PainterDevice::deviceFont(const LogFont &lf)
{
    auto at = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const auto &f) { return f->lf == lf; });
    if (at == m_fonts.end()) {
        const QFont font = makeFont(lf);
        m_fonts.insert(m_fonts.begin(),
                       std::make_unique<DeviceFont>(DeviceFont{lf, font, QFontMetricsF(font, m_painter.device())}));
        if (m_fonts.size() > 32)
            m_fonts.pop_back();
    } else if (at != m_fonts.begin()) {
        std::rotate(m_fonts.begin(), at, at + 1);
    }
    return *m_fonts.front();
}

TextExtent PainterDevice::textExtent(const LogFont &font, std::string_view text)
{
    const DeviceFont &f = deviceFont(font);
    const QString s = DeviceText(text, font.charSet == OEM_CHARSET);
    return {int(std::lround(f.metrics.horizontalAdvance(s))), int(std::ceil(f.metrics.height()))};
}

int PainterDevice::descent(const LogFont &font) { return int(std::lround(deviceFont(font).metrics.descent())); }

void PainterDevice::setTextJustification(int extra, int breaks)
{
    m_extraPerBlank = breaks > 0 ? double(extra) / breaks : 0;
}

int PainterDevice::textOut(int x, int y, const TextPaint &paint, std::string_view text, const PixelRect *clip)
{
    if (!paint.font || text.empty())
        return 0;
    const DeviceFont &f = deviceFont(*paint.font);
    const QString s = DeviceText(text, paint.font->charSet == OEM_CHARSET);
    const double spacing = m_extraPerBlank * double(std::count(text.begin(), text.end(), ' '));
    const double advance = f.metrics.horizontalAdvance(s) + spacing;
    const double ascent = f.metrics.ascent(), descent = f.metrics.descent();
    double baseline = 0;
    if ((m_align & TA_VERTICAL_MASK) == TA_BASELINE)
        baseline = 0;
    else if (m_align & TA_BOTTOM)
        baseline = -descent;
    else
        baseline = ascent;

    QFont font = f.font;
    if (m_extraPerBlank != 0)
        font.setWordSpacing(m_extraPerBlank);
    const bool rotated = paint.angle != 0;
    const QRectF box(x, y + baseline - ascent, advance, ascent + descent);
    const bool clipped = clip && (rotated || box.left() < clip->left || box.top() < clip->top ||
                                  box.right() > clip->right || box.bottom() > clip->bottom);
    const bool saved = rotated || clipped;
    if (saved) {
        m_painter.save();
        if (clipped)
            m_painter.setClipRect(QRect(clip->left, clip->top, clip->width(), clip->height()));
        if (rotated) {
            m_painter.translate(x, y);
            m_painter.rotate(-paint.angle);
        }
    }
    const QPointF origin = rotated ? QPointF(0, baseline) : QPointF(x, y + baseline);
    if (paint.bkMode == OPAQUE)
        m_painter.fillRect(QRectF(origin.x(), origin.y() - ascent, advance, ascent + descent), toQColor(paint.bg));
    if (m_painter.font() != font)
        m_painter.setFont(font);
    m_painter.setPen(toQColor(paint.fg));
    m_painter.drawText(origin, s);
    if (saved)
        m_painter.restore();
    return int(std::lround(advance));
}

void PainterDevice::fillRect(const PixelRect &rect, COLORREF colour)
{
    m_painter.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), toQColor(colour));
}

void PainterDevice::frameRect(const PixelRect &rect, int penWidth, COLORREF colour)
{
    m_painter.save();
    QPen pen(toQColor(colour), penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(rect.left, rect.top, rect.width(), rect.height()));
    m_painter.restore();
}

void PainterDevice::horizontalLine(int left, int right, int y, int penWidth, COLORREF colour)
{
    m_painter.fillRect(QRectF(left, y - penWidth / 2.0, right - left, penWidth), toQColor(colour));
}

} // namespace terminal::ui
