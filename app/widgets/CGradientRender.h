// Two-colour gradients rendered pixel by pixel: horizontal, vertical, radial and along either
// diagonal, optionally bent by one of five distortions.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

class QPainter;

namespace app::ui {

class CGradientRender {
public:
    enum Kind { kHorizontal = 0, kVertical = 1, kRadial = 2, kDiagonal = 3, kDiagonalToo = 4, kOtherDiagonal = 5 };

    virtual ~CGradientRender() = default;

    // Renders into a picture of the rectangle's size and copies it to its top-left corner.
    void Draw(QPainter &painter, const QRect &rect, QRgb a, QRgb b, int kind, int distortion);
    // The picture alone (32 bits a pixel); distortion 0 leaves it unbent.
    static QImage Render(QSize size, QRgb a, QRgb b, int kind, int distortion);

private:
    // Replaces every pixel by one of the rendered picture; a source outside it leaves the
    // pixel as it was.
    static void Distort(QImage &picture, int distortion);
};

} // namespace app::ui
