// Gradient rendering; see CGradientRender.h.
#include "app/widgets/CGradientRender.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app::ui {

namespace {

// A * (1 - t) + B * t per channel, truncated.
QRgb mix(QRgb a, QRgb b, double t)
{
    // With a channel going from 0 to 200 over a width of 4, t runs 0, 0.25, 0.5, 0.75 and gives 0,
    // 50, 100, 150: the last column stops short of the second colour.
    auto channel = [t](int x, int y) { return int(x * (1 - t) + y * t); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

// A * wa + B * wb per channel, truncated.
QRgb weigh(QRgb a, double wa, QRgb b, double wb)
{
    auto channel = [&](int x, int y) { return std::clamp(int(x * wa + y * wb), 0, 255); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

} // namespace

QImage CGradientRender::Render(QSize size, QRgb a, QRgb b, int kind, int distortion)
{
    QImage picture(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    // An empty size has to leave here, before the divisions by w and d.
    if (picture.isNull() || w <= 0 || h <= 0)
        return picture;
    const double halfW = w / 2.0, halfH = h / 2.0, d = std::sqrt(halfW * halfW + halfH * halfH);
    if (kind == kDiagonalToo)
        kind = kDiagonal;
    // Only kOtherDiagonal tilts the other way; a kind not listed in the switch is drawn like
    // kDiagonal.
    const double slope = kind == kOtherDiagonal ? -double(h) / w : double(h) / w;
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 stores 32 bits per pixel, which is what allows the row to be written as
        // QRgb values.
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double dx = x - halfW, dy = y - halfH;
            switch (kind) {
            case kHorizontal: line[x] = mix(a, b, double(x) / w); break;
            case kVertical: line[x] = mix(a, b, double(y) / h); break;
            case kRadial: {
                const double t = std::sqrt((dx / d) * (dx / d) + (dy / d) * (dy / d));
                // A 6 by 8 picture has d = 5, so its top left pixel, 3 and 4 from the centre, gets
                // t = 1; rounding can push that slightly higher, and the second colour is then
                // used directly.
                line[x] = t > 1 ? b : mix(a, b, t);
                break;
            }
            default: {
                // The distance from the diagonal through the centre, over twice the half diagonal.
                const double s = std::abs(slope * dx - dy) / std::sqrt(slope * slope + 1) / (2 * d);
                // On the diagonal s is 0 and the colours mix evenly. Below it the first colour
                // gains: s = 0.25 gives 0.75 of a and 0.25 of b, and above it the shares swap.
                line[x] = slope * dx < dy ? weigh(a, 0.5 + s, b, 0.5 - s) : weigh(a, 0.5 - s, b, 0.5 + s);
                break;
            }
            }
        }
    }
    if (distortion)
        Distort(picture, distortion);
    return picture;
}

void CGradientRender::Distort(QImage &picture, int distortion)
{
    // Pixels are read from a copy because the picture is overwritten row by row.
    const QImage source = picture.copy();
    const int w = picture.width(), h = picture.height();
    const double quarterW = w / 4, quarterH = h / 4;
    const double bigR = std::sqrt(quarterW * quarterW + quarterH * quarterH);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double dx = x - w / 2, dy = y - h / 2;
            const double r = std::sqrt(dx * dx + dy * dy), angle = std::atan2(dy, dx);
            // -1 means no source pixel; whatever fails the range test below keeps its rendered
            // colour.
            long sx = -1, sy = -1;
            switch (distortion) {
            case 1: {
                // A 400 by 300 picture has bigR = 125, so at r = 10 the source distance is
                // sqrt(2500) = 50. The result counts from the top left corner, and a negative sx
                // leaves the pixel alone.
                const double rho = std::sqrt(2 * bigR * r);
                sx = long(rho * std::cos(angle));
                sy = std::labs(long(rho * std::sin(angle)));
                break;
            }
            case 2:
                // bigR is 0 when both sides are under 4 pixels, and the division is then skipped.
                if (bigR > 0) {
                    sx = long(r * r / bigR * std::cos(angle));
                    sy = std::labs(long(r * r / bigR * std::sin(angle))) % h;
                }
                break;
            case 3: {
                // The angle turns by one more radian every 8 pixels from the centre.
                const double bent = angle + r / 8;
                sx = std::labs(long(r * std::cos(bent)));
                sy = std::labs(long(r * std::sin(bent)));
                break;
            }
            case 4:
                sy = y;
                // With dx = 20 and dy = 0 the shift is 2, so sx = 2 + 20 - 8 = 14.
                sx = std::labs((long(angle + r / 10) % 32) + long(dx) - 8);
                break;
            case 5:
                sx = std::labs(long(r * std::cos(angle)));
                sy = std::labs(long(r * std::sin(angle)));
                break;
            // An unknown distortion leaves at the first pixel, with the picture unchanged.
            default: return;
            }
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                line[x] = source.pixel(int(sx), int(sy));
        }
    }
}

void CGradientRender::Draw(QPainter &painter, const QRect &rect, QRgb a, QRgb b, int kind, int distortion)
{
    // The gradient is rendered anew at each call, in the rectangle's own size, so nothing is
    // scaled.
    painter.drawImage(rect.topLeft(), Render(rect.size(), a, b, kind, distortion));
}

} // namespace app::ui
