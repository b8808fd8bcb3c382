// The picture box's contents without its window: a committed picture that the window paints
// and a work surface the host draws on (points, lines, shapes with pens, brushes and raster
// operations, mirrors, inversion, rotation, a loaded image and its zoom). Commit copies the
// work surface into the committed picture, as the box's redraw does.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/MulDiv.h"

namespace remotegui {

// Windows raster-operation codes (R2_...) that the host's modes stand for.
enum RasterCode : int {
    R2_BLACK = 1, R2_NOTMERGEPEN, R2_MASKNOTPEN, R2_NOTCOPYPEN, R2_MASKPENNOT, R2_NOT, R2_XORPEN, R2_NOTMASKPEN,
    R2_MASKPEN, R2_NOTXORPEN, R2_NOP, R2_MERGENOTPEN, R2_COPYPEN, R2_MERGEPENNOT, R2_MERGEPEN, R2_WHITE,
};

// Zoom flags.
inline constexpr uint16_t Z_BLUR = 1, Z_PECENT = 2, Z_ASPECT_RATIO = 4, Z_NO_RESIZE = 8;
inline constexpr uint16_t kZoomNotApplied = 0xFFFF;

// Host mode 0 to 5, else the code itself.
int RasterCodeOfMode(int hostMode);
// The pen style of a host line pattern; none: the pattern draws no line.
std::optional<Qt::PenStyle> PenStyleOfPattern(uint16_t pattern);
using platform::MulDiv;

class PictSurface {
public:
    explicit PictSurface(QSize size);

    // Makes both pictures anew at size from what the window shows (white when fill is set).
    void Recreate(QSize size, const QImage &shown, bool fill);
    void Commit() { m_committed = m_work; }
    const QImage &committed() const { return m_committed; }
    const QImage &work() const { return m_work; }
    QSize size() const { return m_work.size(); }
    bool changed() const { return m_changed; }

    void DrawPoint(int x, int y, QColor colour, int mode);
    void DrawLine(int x1, int y1, int x2, int y2, int width, QColor colour, uint16_t pattern, int mode);
    void DrawShape(int type, int x1, int y1, int x2, int y2, int width, QColor pen, uint16_t pattern, int fillStyle,
                   QColor fill, int mode);
    // The part of the ellipse in box (its edges as a shape's) from the ray of the centre
    // through start counterclockwise to the ray through end; the whole ellipse when the rays
    // are one.
    void DrawArc(QRect box, QPoint start, QPoint end, int width, QColor colour, uint16_t pattern, int mode);
    // Top to bottom and left to right mirrors of the committed picture.
    void FlipVertical();
    void FlipHorizontal();
    void InvertPicture();
    // 0, or -1 when the picture cannot be rotated (it stays as it was).
    int DrawPicture(int degrees);

    // A loaded image, drawn stretched over the whole surface.
    void LoadImage(const QImage &image);
    // The loaded image drawn at a new size; error set for flags that cannot be done.
    uint16_t Zoom(int xl, int yl, uint16_t flags, std::string &error);

private:
    // Each drawing operation sets its host mode; a code with no operation keeps the mode.
    void SetRasterMode(int hostMode);
    // What draw paints goes onto the work surface through the raster mode.
    void Paint(const std::function<void(QPainter &)> &draw);
    QPen PenOf(int width, QColor colour, uint16_t pattern) const;

    QImage m_committed, m_work;
    int m_raster = R2_COPYPEN;
    // Made from the committed picture for rotation, again after a change.
    QImage m_dib;
    bool m_changed = false;
    QImage m_image;
};

} // namespace remotegui
