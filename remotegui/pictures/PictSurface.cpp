/*
 * Keeps two pictures of equal size: the drawing calls change m_work, and Commit copies it to
 * m_committed. Points, lines, shapes and arcs set the raster mode and then go through Paint, which
 * combines a separate layer with the work surface pixel by pixel. Mirrors and rotation start from
 * the committed picture instead, so drawing that has not been committed is missing from their
 * result. m_changed tells DrawPicture to start again from the committed picture rather than turn
 * its last result further. Zoom draws from the image that LoadImage keeps.
 */
#include "remotegui/pictures/PictSurface.h"

#include <QTransform>

#include <functional>

#include <array>
#include <cmath>
#include <cstdlib>

namespace remotegui {

namespace {

// Indexed by host mode, so 0 to 5 never act as raw codes: 1 gives R2_WHITE although R2_BLACK has
// the value 1, while 6 passes through as R2_NOT.
constexpr std::array<int, 6> kHostModes{R2_BLACK, R2_WHITE, R2_COPYPEN, R2_MASKPEN, R2_XORPEN, R2_MERGEPEN};

// One pixel through a raster operation: the pen's colour against the surface's.
QRgb ApplyRaster(int code, QRgb pen, QRgb surface)
{
    // Only the colour bits take part. The complements below also set the high byte, which the
    // return line cuts off and replaces with full alpha. For example, XOR of pen FF0000 with a
    // white surface gives 00FFFF.
    const uint32_t p = pen & 0xFFFFFF, d = surface & 0xFFFFFF;
    uint32_t r = d;
    switch (code) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_COPYPEN: r = p; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: break;
    }
    return 0xFF000000 | (r & 0xFFFFFF);
}

QImage WhiteImage(QSize size)
{
    // Paint reads and writes the surface as 32-bit QRgb values, so the format must stay a 32-bit
    // one.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

int RasterCodeOfMode(int hostMode)
{
    return hostMode >= 0 && hostMode < int(kHostModes.size()) ? kHostModes[size_t(hostMode)] : hostMode;
}

std::optional<Qt::PenStyle> PenStyleOfPattern(uint16_t pattern)
{
    // Only these exact patterns are told apart; another one, such as 0xAAAA, gives a solid line.
    switch (pattern) {
    case 0x0000: return std::nullopt;
    case 0x8888:
    case 0xCCCC: return Qt::DotLine;
    case 0xFCCC: return Qt::DashDotDotLine;
    case 0xFE38: return Qt::DashDotLine;
    case 0xFF00:
    case 0xFFF0: return Qt::DashLine;
    default: return Qt::SolidLine;
    }
}

PictSurface::PictSurface(QSize size) : m_committed(WhiteImage(size)), m_work(WhiteImage(size)) {}

void PictSurface::Recreate(QSize size, const QImage &shown, bool fill)
{
    // Built apart from the members, so shown may be the committed picture itself. A larger shown
    // is cut off at the right and bottom, and a smaller one leaves white there.
    QImage picture = WhiteImage(size);
    if (!fill && !shown.isNull()) {
        QPainter p(&picture);
        p.drawImage(0, 0, shown);
    }
    m_committed = picture;
    m_work = picture;
    m_dib = QImage();
    m_changed = true;
}

void PictSurface::SetRasterMode(int hostMode)
{
    const int code = RasterCodeOfMode(hostMode);
    // A code the platform has no operation for leaves the mode as it was.
    if (code == m_raster || code < R2_BLACK || code > R2_WHITE)
        return;
    m_raster = code;
}

void PictSurface::Paint(const std::function<void(QPainter &)> &draw)
{
    if (m_work.isNull() || m_raster == R2_NOP)
        return;
    // The shape is drawn whole first (its outline over its fill), so that the raster
    // operation meets every pixel once, as on the host's platform.
    QImage layer(m_work.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        // The inner block ends the painter before the layer's pixels are read. Without
        // antialiasing an opaque colour leaves pixels either fully covered or untouched, which the
        // alpha test below relies on; gaps in a hatch or a dashed line leave the surface as it
        // was.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        draw(p);
    }
    for (int y = 0; y < layer.height(); ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        QRgb *to = reinterpret_cast<QRgb *>(m_work.scanLine(y));
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(from[x]) == 255)
                to[x] = ApplyRaster(m_raster, from[x], to[x]);
    }
}

QPen PictSurface::PenOf(int width, QColor colour, uint16_t pattern) const
{
    const std::optional<Qt::PenStyle> style = PenStyleOfPattern(pattern);
    // Qt draws a pen of width 0 as a one-pixel line, so widths of 0 and below have to become NoPen
    // here.
    if (!style || width <= 0)
        return QPen(Qt::NoPen);
    QPen pen(colour, width, *style, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

void PictSurface::DrawPoint(int x, int y, QColor colour, int mode)
{
    SetRasterMode(mode);
    m_changed = true;
    Paint([&](QPainter &p) { p.fillRect(x, y, 1, 1, colour); });
}

void PictSurface::DrawLine(int x1, int y1, int x2, int y2, int width, QColor colour, uint16_t pattern, int mode)
{
    // Mode and change flag are set before the pen is checked, so a line that draws nothing still
    // switches the mode for later calls.
    SetRasterMode(mode);
    m_changed = true;
    const QPen pen = PenOf(width, colour, pattern);
    if (pen.style() == Qt::NoPen)
        return;
    Paint([&](QPainter &p) {
        p.setPen(pen);
        // A flat cap leaves out the last point, as the line of the host's platform does.
        p.drawLine(x1, y1, x2, y2);
    });
}

void PictSurface::DrawShape(int type, int x1, int y1, int x2, int y2, int width, QColor pen, uint16_t pattern,
                            int fillStyle, QColor fill, int mode)
{
    SetRasterMode(mode);
    m_changed = true;
    // Solid fill is the default, used for style 0 and for numbers not listed below.
    QBrush brush(fill, Qt::SolidPattern);
    switch (fillStyle) {
    case 1: brush = Qt::NoBrush; break;
    case 2: brush = QBrush(fill, Qt::HorPattern); break;
    case 3: brush = QBrush(fill, Qt::VerPattern); break;
    case 4: brush = QBrush(fill, Qt::CrossPattern); break;
    case 5: brush = QBrush(fill, Qt::FDiagPattern); break;
    case 6: brush = QBrush(fill, Qt::BDiagPattern); break;
    case 7: brush = QBrush(fill, Qt::DiagCrossPattern); break;
    default: break;
    }
    // These types are made square around the same centre, with the mean of both sides as the new
    // side. A box of 100 by 60 at 0, 0 gives m = 80, so x runs from 10 to 90 and y from -10 to 70.
    if (type == 0 || type == 1 || type == 4) {
        const int w = x2 - x1, h = y2 - y1;
        if (w != h) {
            const int m = (w + h) / 2;
            x1 += (w - m) / 2;
            x2 -= (w - m) / 2;
            y1 += (h - m) / 2;
            y2 -= (h - m) / 2;
        }
    }
    if (type < 0 || type > 5)
        return;
    Paint([&](QPainter &p) {
        p.setPen(PenOf(width, pen, pattern));
        p.setBrush(brush);
        // The shape covers x1 up to x2 - 1 and y1 up to y2 - 1, its outline included.
        const QRectF box(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1);
        if (type <= 3)
            p.drawRect(box);
        else
            p.drawEllipse(box);
    });
}

void PictSurface::DrawArc(QRect box, QPoint start, QPoint end, int width, QColor colour, uint16_t pattern, int mode)
{
    SetRasterMode(mode);
    m_changed = true;
    const QPen pen = PenOf(width, colour, pattern);
    if (pen.style() == Qt::NoPen)
        return;
    // The box covers x1 up to x2 - 1, as a shape's does.
    const QRectF ellipse(box.left() + 0.5, box.top() + 0.5, box.right() - box.left() - 1, box.bottom() - box.top() - 1);
    // Also keeps angleOf from dividing by zero.
    if (ellipse.width() <= 0 || ellipse.height() <= 0)
        return;
    // A ray meets the ellipse at the angle of its own direction scaled by the axes, which is
    // the angle the painter's arcs take (counterclockwise, y upwards).
    const QPointF centre = ellipse.center();
    auto angleOf = [&](QPoint p) {
        // Surface y grows downwards, hence the minus sign. In an ellipse 200 wide and 100 high, a
        // point 100 right of and 50 above the centre gives atan2(0.5, 0.5), or 45 degrees.
        const double a = std::atan2(-(p.y() - centre.y()) / ellipse.height(), (p.x() - centre.x()) / ellipse.width());
        return a * 180.0 / M_PI;
    };
    const double from = angleOf(start);
    double span = angleOf(end) - from;
    // Makes the arc run counterclockwise: from 90 to 0 degrees the difference is -90, which
    // becomes 270. Equal angles become 360, the whole ellipse.
    while (span <= 0)
        span += 360;
    Paint([&](QPainter &p) {
        p.setPen(pen);
        // Qt takes arc angles in sixteenths of a degree, so 270 is passed as 4320.
        p.drawArc(ellipse, int(std::lround(from * 16)), int(std::lround(span * 16)));
    });
}

void PictSurface::FlipVertical()
{
    m_changed = true;
    // The result replaces the work surface. Two flips without a Commit between them therefore do
    // not add up; the second starts from the same committed picture.
    if (!m_work.isNull())
        m_work = m_committed.mirrored(false, true);
}

void PictSurface::FlipHorizontal()
{
    m_changed = true;
    if (!m_work.isNull())
        m_work = m_committed.mirrored(true, false);
}

void PictSurface::InvertPicture()
{
    m_changed = true;
    // Unlike the mirrors, this works on the work surface itself, so uncommitted drawing is
    // inverted too.
    m_work.invertPixels();
}

int PictSurface::DrawPicture(int degrees)
{
    if (m_work.isNull())
        return -1;
    // Without a change in between, m_dib still holds the last rotation and degrees adds to it: 90
    // and then 90 again shows the picture turned by 180.
    if (m_dib.isNull() || m_changed) {
        m_dib = m_committed;
        m_changed = false;
    }
    const QImage rotated = m_dib.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
    if (rotated.isNull())
        return -1;
    m_dib = rotated.convertToFormat(QImage::Format_RGB32);
    QPainter p(&m_work);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Drawn from the top left without clearing. A 200 by 100 picture turned by 90 covers 100 by
    // 200, so the right half of the surface keeps its pixels and the overhang is cut off there but
    // kept in m_dib.
    p.drawImage(0, 0, m_dib);
    return 0;
}

void PictSurface::LoadImage(const QImage &image)
{
    // Kept at its own size for Zoom; a null image drops the earlier one, and Zoom then answers
    // kZoomNotApplied.
    m_image = image;
    m_changed = true;
    if (m_image.isNull() || m_work.isNull())
        return;
    QPainter p(&m_work);
    p.drawImage(QRect(QPoint(0, 0), m_work.size()), m_image);
}

uint16_t PictSurface::Zoom(int xl, int yl, uint16_t flags, std::string &error)
{
    if (m_image.isNull())
        return kZoomNotApplied;
    const int w = m_image.width(), h = m_image.height();
    const bool known = w != 0 && h != 0;
    std::optional<QSize> size;
    // flags is compared as a whole, so a combination such as Z_PECENT with Z_BLUR ends in the
    // error branch.
    if (flags == Z_PECENT) {
        if (xl && yl && known)
            size = QSize(MulDiv(w, xl, 100), MulDiv(h, yl, 100));
    } else if (flags == Z_ASPECT_RATIO) {
        // With both sides given they are used as they are. With one, the other follows the image:
        // 200 by 100 with xl = 50 and yl = 0 gives 50 by 25. known keeps a zero side from becoming
        // the divisor.
        if (xl && yl)
            size = QSize(xl, yl);
        else if (xl && known)
            size = QSize(xl, MulDiv(h, xl, w));
        else if (yl && known)
            size = QSize(MulDiv(w, yl, h), yl);
    } else {
        error = "zoom flags " + std::to_string(flags) + " are not supported";
    }
    m_changed = true;
    if (size && size->width() > 0 && size->height() > 0) {
        QPainter p(&m_work);
        // Scales the loaded image and not the surface, so repeated zooms do not build on each
        // other. What lies outside the new size stays as it was.
        p.drawImage(QRect(QPoint(0, 0), *size), m_image);
    }
    return size ? 0 : kZoomNotApplied;
}

} // namespace remotegui
