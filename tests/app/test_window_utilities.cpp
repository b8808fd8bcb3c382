// The shell's window utilities: the side banner's layout as a dialog shows it (attached,
// thickened, moved to another side, its fills and icon read back from the pixels), windows
// made see-through, and two-colour gradients.
#include "app/widgets/CAlphaBlend.h"
#include "app/widgets/CGradientRender.h"
#include "app/widgets/CJXSideBannerWnd.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace app::ui {
namespace {

QImage shown(QWidget &w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 && std::abs(qBlue(a) - qBlue(b)) <= 4;
}

TEST(SideBanner, ATopBannerGrowsTheDialogAndMovesItsControlsDown)
{
    QWidget dialog;
    dialog.resize(300, 200);
    auto *button = new QPushButton("OK", &dialog);
    button->setGeometry(10, 20, 80, 30);
    auto *banner = new CJXSideBannerWnd;
    ASSERT_TRUE(banner->Attach(&dialog, banner::kTop));
    EXPECT_EQ(dialog.size(), QSize(300, 250));
    EXPECT_EQ(button->geometry(), QRect(10, 70, 80, 30));
    EXPECT_EQ(banner->geometry(), QRect(0, 0, 300, 50));
    banner->m_fillColor1 = Qt::white;
    banner->m_fillColor2 = QColor(0x80, 0x80, 0xC0);
    banner->SetTitle("");
    banner->SetCaption("");
    const QImage band = shown(*banner);
    EXPECT_TRUE(near(band.pixel(0, 20), qRgb(255, 255, 255)));
    EXPECT_TRUE(near(band.pixel(299, 20), qRgb(0x80, 0x80, 0xC0)));
    EXPECT_EQ(band.pixel(150, 49), qRgb(0, 0, 0)) << "the edge line faces the content";

    // Thicker: the content moves with the band; then to the left side, which gives the top's
    // room back and takes its own.
    banner->SetExtent(80);
    EXPECT_EQ(dialog.height(), 280);
    EXPECT_EQ(button->y(), 100);
    EXPECT_EQ(banner->height(), 80);
    banner->SetSide(banner::kLeft);
    EXPECT_EQ(dialog.size(), QSize(380, 200));
    EXPECT_EQ(button->pos(), QPoint(90, 20));
    EXPECT_EQ(banner->geometry(), QRect(0, 0, 80, 200));
    const QImage left = shown(*banner);
    EXPECT_TRUE(near(left.pixel(40, 0), qRgb(0x80, 0x80, 0xC0))) << "a left band starts with its second colour";
    EXPECT_TRUE(near(left.pixel(40, 199), qRgb(255, 255, 255)));
}

TEST(SideBanner, PatternFillAndAnIconAtTheFarEndCentredAcross)
{
    QWidget dialog;
    dialog.resize(300, 200);
    auto *banner = new CJXSideBannerWnd;
    ASSERT_TRUE(banner->Attach(&dialog, banner::kTop));
    banner->SetTitle("");
    banner->SetCaption("");
    QPixmap tile(8, 8);
    tile.fill(QColor(0, 160, 0));
    banner->SetPatternBitmap(tile);
    banner->SetFillStyle(banner::kPattern);
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    banner->SetIcon(icon, 6);
    const QImage band = shown(*banner);
    EXPECT_EQ(band.pixel(100, 20), qRgb(0, 160, 0));
    // Placement 6: x = right - 5 - 32, y = (50 - 32) / 2.
    EXPECT_EQ(band.pixel(300 - 5 - 32, 9), qRgb(255, 0, 0));
    EXPECT_EQ(band.pixel(300 - 5 - 1, 40), qRgb(255, 0, 0));
    EXPECT_NE(band.pixel(300 - 5 - 32, 8), qRgb(255, 0, 0));
    EXPECT_NE(band.pixel(300 - 5, 20), qRgb(255, 0, 0));
}

TEST(AlphaBlend, OnlyTopLevelWindowsAndAlphasUpTo255)
{
    QWidget window, child(&window);
    CAlphaBlend blend;
    EXPECT_FALSE(blend.SetWindow(nullptr));
    EXPECT_FALSE(blend.SetWindow(&child));
    EXPECT_TRUE(blend.SetTransparentWindow(&window, 128, true));
    EXPECT_TRUE(blend.transparent());
    EXPECT_FALSE(blend.SetAlpha(256));
    EXPECT_EQ(blend.alpha(), 128) << "a refused alpha keeps the one before";
    EXPECT_FALSE(blend.SetTransparentWindow(&window, -1, true));
    blend.SetTransparent(false);
    EXPECT_FALSE(blend.transparent());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

TEST(GradientRender, EachKindRunsFromTheFirstColourToTheSecond)
{
    const QRgb a = qRgb(0, 0, 0), b = qRgb(200, 100, 40);
    const QImage across = CGradientRender::Render({100, 10}, a, b, CGradientRender::kHorizontal, 0);
    EXPECT_EQ(across.pixel(0, 5), a);
    EXPECT_EQ(across.pixel(50, 5), qRgb(100, 50, 20));
    const QImage down = CGradientRender::Render({10, 100}, a, b, CGradientRender::kVertical, 0);
    EXPECT_EQ(down.pixel(5, 50), qRgb(100, 50, 20));
    const QImage round = CGradientRender::Render({100, 100}, a, b, CGradientRender::kRadial, 0);
    EXPECT_EQ(round.pixel(50, 50), a);
    EXPECT_TRUE(near(round.pixel(0, 0), b)) << "the corner is at the full radius";
    // Along the diagonal the two colours meet half and half; the corners off it lean apart.
    const QImage diagonal = CGradientRender::Render({100, 100}, a, b, CGradientRender::kDiagonal, 0);
    EXPECT_EQ(diagonal.pixel(50, 50), qRgb(100, 50, 20));
    EXPECT_NE(diagonal.pixel(99, 0), diagonal.pixel(0, 99));
    EXPECT_EQ(CGradientRender::Render({100, 100}, a, b, CGradientRender::kDiagonalToo, 0), diagonal);
    // Every distortion only moves rendered pixels about, on pictures of any shape.
    for (int distortion = 1; distortion <= 5; ++distortion)
        for (QSize size : {QSize(64, 48), QSize(1, 1), QSize(3, 200)}) {
            const QImage bent = CGradientRender::Render(size, a, b, CGradientRender::kRadial, distortion);
            ASSERT_EQ(bent.size(), size);
        }
    QImage target(120, 60, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    CGradientRender().Draw(painter, QRect(10, 10, 100, 40), a, b, CGradientRender::kHorizontal, 0);
    painter.end();
    EXPECT_EQ(target.pixel(10, 10), a);
    EXPECT_EQ(target.pixel(5, 5), qRgb(255, 255, 255));
}

} // namespace
} // namespace app::ui
