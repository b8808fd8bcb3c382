// Where an image window puts its picture: the host's option word, the rectangle a picture is
// opened at, the layout inside an area (natural size, fit to width or height, centred) and the
// rescaling that follows the terminal's cell size. Plain arithmetic, so every rule is tested
// without a window.
#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>

namespace print {

struct ImgOptions {
    // The option word's bits.
    static constexpr uint32_t kTypeMask = 0xFF, kVideoNoWait = 0x10, kVideoLoop = 0x20, kVideoFull = 0x40,
                              kFitWidth = 0x100, kFitHeight = 0x200, kCentreH = 0x400, kCentreV = 0x800,
                              kNaturalSize = 0x1000, kInlineData = 0x10000000;
    static constexpr uint8_t kTypeBmp = 1, kTypeJpeg = 2;

    bool fitWidth = true, centreH = true, fitHeight = true, centreV = true, natural = false;
    uint8_t typeHint = 0;
    uint32_t mediaFlags = 0; // of a video (4, 1 and 0x100 from 0x10, 0x20 and 0x40)

    // Centring counts only where the same direction is not fitted.
    static ImgOptions Decode(uint32_t word);
    bool AnyFit() const { return fitWidth || fitHeight; }
};

// What a layout asks of the window that shows the picture.
struct ImgLayout {
    QRect image;           // where the picture is drawn
    QSize windowClient;    // the client size the window must take; empty: leave it
};

// The image rectangle of a picture of `picture` size opened at (x, y) with width and height
// (0: none given), and the size it keeps.
struct ImgPlacement {
    QRect rect;
    QSize size;
};
ImgPlacement PlaceImage(const ImgOptions &options, int x, int y, int width, int height, QSize picture);

// The layout of a picture of size `picture` in `area` (the window's client rectangle, or with
// keepPosition the image rectangle itself, as on a printer page), starting from `current`.
ImgLayout LayOutImage(const ImgOptions &options, QSize picture, QRect area, QRect current, bool resize,
                      bool keepPosition);

// A rectangle scaled from one cell size to another; unchanged when either is empty or equal.
QRect RescaleRect(QRect rect, QSize from, QSize to);

} // namespace print
