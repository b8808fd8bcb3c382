// The picture box's drawing, pixel by pixel against pictures the tests draw by hand.
#include <gtest/gtest.h>

#include <functional>

#include "remotegui/pictures/PictSurface.h"

namespace remotegui {
namespace {

// The alpha is full because pixel() returns opaque values for an RGB32 image, so the tests can
// compare its result with these directly.
constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A picture whose every pixel is what the function says.
QImage Expected(QSize size, const std::function<QRgb(int, int)> &pixel)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

::testing::AssertionResult SamePixels(const QImage &got, const QImage &want)
{
    // The sizes are compared first because the loops below run over the wanted size and would read
    // outside a smaller picture.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height();
    long differ = 0;
    std::string first;
    // Alpha is forced to full on both sides, so only the colours count. The increment runs only
    // where the pixels differ, so it counts them and also picks out the first, going row by row.
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if ((got.pixel(x, y) | 0xFF000000) != (want.pixel(x, y) | 0xFF000000) && differ++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                        QColor(got.pixel(x, y)).name().toStdString() + ", not " +
                        QColor(want.pixel(x, y)).name().toStdString();
    if (differ)
        return ::testing::AssertionFailure() << differ << " pixels differ; first " << first;
    return ::testing::AssertionSuccess();
}

// What a new surface looks like, and what one must still look like after a call that draws
// nothing.
QImage White(QSize size) { return Expected(size, [](int, int) { return kWhite; }); }

TEST(PictSurface, HostModesAndPatterns)
{
    // The host's modes 0 to 5 are indexes into this order. The tests below mostly pass 2, which is
    // plain copying, and 4, which is exclusive-or.
    const int codes[] = {R2_BLACK, R2_WHITE, R2_COPYPEN, R2_MASKPEN, R2_XORPEN, R2_MERGEPEN};
    for (int mode = 0; mode < 6; ++mode)
        EXPECT_EQ(RasterCodeOfMode(mode), codes[mode]);
    // R2_NOT is 6, the first value past the host's own modes.
    EXPECT_EQ(RasterCodeOfMode(R2_NOT), R2_NOT) << "other values are raster codes themselves";
    const struct {
        uint16_t pattern;
        std::optional<Qt::PenStyle> style;
    } patterns[] = {{0, std::nullopt},          {0x8888, Qt::DotLine},       {0xCCCC, Qt::DotLine},
                    {0xFCCC, Qt::DashDotDotLine}, {0xFE38, Qt::DashDotLine}, {0xFF00, Qt::DashLine},
                    {0xFFF0, Qt::DashLine},      {0xFFFF, Qt::SolidLine},    {0x1234, Qt::SolidLine}};
    // Pattern 0 has no pen style at all, while a pattern that is not recognised, such as 0x1234,
    // falls back to a solid line.
    for (const auto &p : patterns)
        EXPECT_EQ(PenStyleOfPattern(p.pattern), p.style) << std::hex << p.pattern;
    // The quotient is rounded to the nearest whole number, with halves going away from zero: 5 / 2
    // gives 3 and -5 / 2 gives -3, while 7 / 3 gives 2. A zero divisor gives -1.
    EXPECT_EQ(MulDiv(300, 200, 400), 150);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 1, 3), 2);
    EXPECT_EQ(MulDiv(7, 1, 0), -1);
}

TEST(PictSurface, PointsAndLines)
{
    const QSize size(16, 10);
    PictSurface s(size);
    EXPECT_TRUE(SamePixels(s.work(), White(size)));
    s.DrawPoint(3, 4, Qt::red, 2);
    // The arguments are both end points, the width, the colour, the pattern and the mode. The line
    // covers x 2 to 11.
    s.DrawLine(2, 7, 12, 7, 1, Qt::black, 0xFFFF, 2);
    EXPECT_TRUE(SamePixels(s.work(), Expected(size, [](int x, int y) {
        if (x == 3 && y == 4)
            return kRed;
        // The last point of a line is not drawn.
        return y == 7 && x >= 2 && x < 12 ? kBlack : kWhite;
    })));
    // Drawing reaches only the work picture until Commit carries it over to the committed one.
    EXPECT_TRUE(SamePixels(s.committed(), White(size))) << "the window shows nothing before the redraw";
    s.Commit();
    EXPECT_TRUE(SamePixels(s.committed(), s.work()));

    PictSurface none(size);
    none.DrawLine(0, 1, 15, 1, 1, Qt::black, 0, 2);
    none.DrawLine(0, 2, 15, 2, 0, Qt::black, 0xFFFF, 2);
    EXPECT_TRUE(SamePixels(none.work(), White(size))) << "pattern 0 and width 0 draw nothing";
    // A call that draws nothing still marks the surface as changed, so changed() does not prove
    // that a pixel differs.
    EXPECT_TRUE(none.changed());
}

TEST(PictSurface, DashedLinesHaveGaps)
{
    PictSurface s(QSize(64, 3));
    // 0xFF00 is a dashed pen. The dash lengths are left to Qt, so the bounds only rule out a line
    // that is nearly empty or nearly solid.
    s.DrawLine(0, 1, 64, 1, 1, Qt::black, 0xFF00, 2);
    int black = 0;
    for (int x = 0; x < 64; ++x)
        black += s.work().pixel(x, 1) == kBlack;
    EXPECT_GT(black, 16);
    EXPECT_LT(black, 56);
}

TEST(PictSurface, RasterModes)
{
    const QSize size(8, 4);
    PictSurface s(size);
    // Mode 4 on white gives 0xFF ^ 0x12 = 0xED, 0xFF ^ 0x34 = 0xCB and 0xFF ^ 0x56 = 0xA9. Outline
    // and fill share one colour, so an edge pixel drawn by both would turn white again and fail
    // here.
    s.DrawShape(2, 0, 0, 8, 4, 1, QColor(0x12, 0x34, 0x56), 0xFFFF, 0, QColor(0x12, 0x34, 0x56), 4);
    EXPECT_TRUE(SamePixels(s.work(), Expected(size, [](int, int) { return qRgb(0xED, 0xCB, 0xA9); })));
    s.DrawShape(2, 0, 0, 8, 4, 1, QColor(0x12, 0x34, 0x56), 0xFFFF, 0, QColor(0x12, 0x34, 0x56), 4);
    EXPECT_TRUE(SamePixels(s.work(), White(size))) << "a second exclusive-or takes it back";

    s.DrawPoint(1, 1, Qt::red, 0);
    EXPECT_EQ(s.work().pixel(1, 1), kBlack) << "mode 0 draws black whatever the colour";
    s.DrawPoint(1, 1, Qt::red, 1);
    EXPECT_EQ(s.work().pixel(1, 1), kWhite);
    // Mode 3 is a bitwise and, so over white the pen's own colour remains.
    s.DrawPoint(2, 1, QColor(0x0F, 0xF0, 0x3C), 3);
    EXPECT_EQ(s.work().pixel(2, 1), qRgb(0x0F, 0xF0, 0x3C)) << "mask pen on white";
    // Mode 5 is a bitwise or with the point just drawn: 0x0F | 0xF0 = 0xFF, 0xF0 | 0x00 = 0xF0 and
    // 0x3C | 0x0C = 0x3C.
    s.DrawPoint(2, 1, QColor(0xF0, 0x00, 0x0C), 5);
    EXPECT_EQ(s.work().pixel(2, 1), qRgb(0xFF, 0xF0, 0x3C)) << "merge pen";
    s.DrawPoint(3, 1, Qt::red, R2_NOP);
    EXPECT_EQ(s.work().pixel(3, 1), kWhite);
    // This point sets the mode to black for the next call. The mode outlives a call, so the red
    // point with the unknown code 99 comes out black too.
    s.DrawPoint(4, 1, Qt::red, 0);
    s.DrawPoint(5, 1, Qt::red, 99);
    EXPECT_EQ(s.work().pixel(5, 1), kBlack) << "a code with no operation keeps the mode";
}

TEST(PictSurface, RectanglesWithOutlineFillAndHatch)
{
    const QSize size(14, 10);
    PictSurface s(size);
    // After the corners come line width, line colour, pattern, fill style, fill colour and mode.
    // The right and bottom bounds are exclusive: 2 to 10 covers x 2 to 9.
    s.DrawShape(2, 2, 2, 10, 8, 1, Qt::black, 0xFFFF, 0, Qt::red, 2);
    const auto inBox = [](int x, int y) { return x >= 2 && x <= 9 && y >= 2 && y <= 7; };
    const auto onEdge = [](int x, int y) { return x == 2 || x == 9 || y == 2 || y == 7; };
    EXPECT_TRUE(SamePixels(s.work(), Expected(size, [&](int x, int y) {
        return !inBox(x, y) ? kWhite : onEdge(x, y) ? kBlack : kRed;
    })));

    PictSurface hollow(size);
    hollow.DrawShape(3, 2, 2, 10, 8, 1, Qt::black, 0xFFFF, 1, Qt::red, 2);
    EXPECT_TRUE(SamePixels(hollow.work(), Expected(size, [&](int x, int y) {
        return inBox(x, y) && onEdge(x, y) ? kBlack : kWhite;
    }))) << "fill style 1 is the outline alone";

    PictSurface hatched(QSize(40, 40));
    // Fill style 2 is the horizontal hatch, and line width 0 asks for no outline around it.
    hatched.DrawShape(2, 0, 0, 40, 40, 0, Qt::black, 0xFFFF, 2, Qt::blue, 2);
    int blueRows = 0, whiteRows = 0;
    for (int y = 0; y < 40; ++y) {
        int blue = 0;
        for (int x = 0; x < 40; ++x)
            blue += hatched.work().pixel(x, y) == kBlue;
        // A row counts as a hatch line when at least 30 of its 40 pixels are blue. Counting rows
        // keeps the test free of the exact spacing.
        blueRows += blue >= 30;
        whiteRows += blue == 0;
    }
    EXPECT_GT(blueRows, 2) << "horizontal hatch lines";
    EXPECT_GT(whiteRows, blueRows);
}

TEST(PictSurface, SquaresAndCirclesTakeTheMeanSide)
{
    // The rectangle (0, 20)-(100, 80) gives the circle in (10, 10)-(90, 90): diameter 80.
    PictSurface s(QSize(120, 100));
    // The mean of 100 and 60 is 80, and the circle keeps the rectangle's centre (50, 50).
    s.DrawShape(4, 0, 20, 100, 80, 1, Qt::black, 0xFFFF, 0, Qt::red, 2);
    // The start values lie outside the picture, so the first coloured pixel replaces them all.
    int left = 999, right = -1, top = 999, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            if (s.work().pixel(x, y) != kWhite) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_EQ(left, 10);
    // The bound 90 is exclusive, so the last coloured column is 89.
    EXPECT_EQ(right, 89);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 89);
    EXPECT_EQ(s.work().pixel(50, 50), kRed);

    PictSurface square(QSize(20, 20));
    // The square keeps the centre (6, 6) and so reaches above and below the rectangle it was
    // given, which spans only y 4 to 8.
    square.DrawShape(0, 0, 4, 12, 8, 1, Qt::black, 0xFFFF, 0, Qt::black, 2);
    // w 12, h 4: side 8, so x 2..10 and y 2..10.
    EXPECT_TRUE(SamePixels(square.work(), Expected(QSize(20, 20), [](int x, int y) {
        return x >= 2 && x < 10 && y >= 2 && y < 10 ? kBlack : kWhite;
    })));
    PictSurface other(QSize(20, 20));
    other.DrawShape(6, 0, 0, 10, 10, 1, Qt::black, 0xFFFF, 0, Qt::black, 2);
    EXPECT_TRUE(SamePixels(other.work(), White(QSize(20, 20)))) << "type 6 is no shape";
}

TEST(PictSurface, MirrorsInversionAndRotation)
{
    const QSize size(5, 3);
    PictSurface s(size);
    // The point lies off both middle lines, so either mirror has to move it: y 0 to 2, or x 1 to
    // 3.
    s.DrawPoint(1, 0, Qt::red, 2);
    s.Commit();
    s.FlipVertical();
    EXPECT_TRUE(SamePixels(s.work(), Expected(size, [](int x, int y) { return x == 1 && y == 2 ? kRed : kWhite; })));
    // The point is back in row 0 because this flip starts from the committed picture, not from the
    // result of the flip before it.
    s.FlipHorizontal();
    EXPECT_TRUE(SamePixels(s.work(), Expected(size, [](int x, int y) { return x == 3 && y == 0 ? kRed : kWhite; })))
        << "both mirror the committed picture";
    s.Commit();
    // Each colour channel is inverted, so white turns black and red turns to 0x00FFFF. The point
    // is at (3, 0) since the last commit.
    s.InvertPicture();
    EXPECT_TRUE(SamePixels(s.work(), Expected(size, [](int x, int y) { return x == 3 && y == 0 ? 0xFF00FFFF : kBlack; })));

    PictSurface r(QSize(4, 4));
    r.DrawLine(0, 0, 4, 0, 1, Qt::red, 0xFFFF, 2);
    r.Commit();
    // The turn is clockwise, and 0 is the result for success.
    ASSERT_EQ(r.DrawPicture(90), 0);
    // The top row turns into the right column.
    EXPECT_TRUE(SamePixels(r.work(), Expected(QSize(4, 4), [](int x, int) { return x == 3 ? kRed : kWhite; })));
    r.Commit();
    // Another quarter turn takes the committed right column to the bottom row.
    ASSERT_EQ(r.DrawPicture(90), 0);
    EXPECT_TRUE(SamePixels(r.work(), Expected(QSize(4, 4), [](int, int y) { return y == 3 ? kRed : kWhite; })))
        << "an unchanged picture rotates on from where it was";
}

TEST(PictSurface, LoadedImageAndZoom)
{
    // The picture is 4:3 and the box 5:4, so stretching over the box and keeping the ratio give
    // different results.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QSize size(500, 400);
    PictSurface s(size);
    std::string error;
    // This has to come before LoadImage, as it checks the refusal when there is nothing to zoom.
    EXPECT_EQ(s.Zoom(10, 10, Z_PECENT, error), kZoomNotApplied) << "no image loaded";
    s.LoadImage(picture);
    EXPECT_TRUE(SamePixels(s.work(), Expected(size, [](int, int) { return kRed; }))) << "stretched over the box";

    // A zoomed picture sits in the top left corner and leaves the rest of the box white.
    const auto redUpTo = [&](int w, int h) {
        return Expected(size, [=](int x, int y) { return x < w && y < h ? kRed : kWhite; });
    };
    // With Z_ASPECT_RATIO a zero side follows from the other: width 200 gives 300 * 200 / 400 =
    // 150. Two given sides are used as they are, even 120 by 80. Z_PECENT scales each side, 33
    // giving 132 by 99, and is refused if one value is 0.
    const struct {
        int xl, yl;
        uint16_t flags;
        uint16_t result;
        int w, h;
    } zooms[] = {
        {200, 0, Z_ASPECT_RATIO, 0, 200, 150},  {0, 150, Z_ASPECT_RATIO, 0, 200, 150},
        {120, 80, Z_ASPECT_RATIO, 0, 120, 80},  {50, 50, Z_PECENT, 0, 200, 150},
        {33, 33, Z_PECENT, 0, 132, 99},         {50, 0, Z_PECENT, kZoomNotApplied, 0, 0},
        {0, 0, Z_ASPECT_RATIO, kZoomNotApplied, 0, 0},
    };
    for (const auto &z : zooms) {
        // This clears the drawing but keeps the loaded image, since the zooms after it still find
        // one. A refused zoom must therefore leave the box white, as the 0 by 0 cases expect.
        s.Recreate(size, QImage(), true);
        error.clear();
        EXPECT_EQ(s.Zoom(z.xl, z.yl, z.flags, error), z.result) << z.xl << " " << z.yl;
        // Unusable measures are refused without a message, unlike the flags below, whose number
        // appears in the error text.
        EXPECT_TRUE(error.empty());
        EXPECT_TRUE(SamePixels(s.work(), redUpTo(z.w, z.h))) << z.xl << " " << z.yl << " " << z.flags;
    }
    // The two working flags are refused when they are combined, just like the flags that are not
    // supported.
    for (const uint16_t flags : {Z_NO_RESIZE, Z_BLUR, uint16_t(Z_PECENT | Z_ASPECT_RATIO)}) {
        error.clear();
        EXPECT_EQ(s.Zoom(100, 100, flags, error), kZoomNotApplied);
        EXPECT_NE(error.find(std::to_string(flags)), std::string::npos) << error;
    }
}

} // namespace
} // namespace remotegui
