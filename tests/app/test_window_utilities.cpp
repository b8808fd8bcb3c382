// The side banner's layout as a dialog shows it (attached at the top or the left, its fills and
// icon read back from the pixels).
#include "app/widgets/CJXSideBannerWnd.h"

#include <QImage>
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
}

TEST(SideBanner, ALeftBannerWidensTheDialogAndRunsItsGradientUpwards)
{
    QWidget dialog;
    dialog.resize(300, 200);
    auto *button = new QPushButton("OK", &dialog);
    button->setGeometry(10, 20, 80, 30);
    auto *banner = new CJXSideBannerWnd;
    ASSERT_TRUE(banner->Attach(&dialog, banner::kLeft));
    EXPECT_EQ(dialog.size(), QSize(350, 200));
    EXPECT_EQ(button->pos(), QPoint(60, 20));
    EXPECT_EQ(banner->geometry(), QRect(0, 0, 50, 200));
    banner->m_fillColor1 = Qt::white;
    banner->m_fillColor2 = QColor(0x80, 0x80, 0xC0);
    banner->SetTitle("");
    banner->SetCaption("");
    const QImage left = shown(*banner);
    EXPECT_TRUE(near(left.pixel(25, 0), qRgb(0x80, 0x80, 0xC0))) << "a left band starts with its second colour";
    EXPECT_TRUE(near(left.pixel(25, 199), qRgb(255, 255, 255)));
}

TEST(SideBanner, APlainFillAndAnIconAtTheFarEndCentredAcross)
{
    QWidget dialog;
    dialog.resize(300, 200);
    auto *banner = new CJXSideBannerWnd;
    ASSERT_TRUE(banner->Attach(&dialog, banner::kTop));
    banner->SetTitle("");
    banner->SetCaption("");
    banner->m_fillColor1 = QColor(0, 160, 0);
    banner->SetFillStyle(banner::kPlain);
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

// The box around the pixels darker than mid grey.
QRect ink(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// A side band starts its title the end margin (3) from the band's end, where the text begins,
// and the outer margin (5) from its edge across; a top band the other way round.
TEST(SideBanner, ASideBandTurnsTheTitlesMarginsRound)
{
    const auto titleInk = [](int side) {
        QWidget dialog;
        dialog.resize(300, 200);
        auto *banner = new CJXSideBannerWnd;
        banner->Attach(&dialog, side);
        banner->m_fillColor1 = Qt::white;
        banner->m_edgeColor = Qt::white;
        banner->SetFillStyle(banner::kPlain);
        banner->SetCaption("");
        banner->SetTitle("H");
        return ink(shown(*banner));
    };
    const QRect top = titleInk(banner::kTop), left = titleInk(banner::kLeft);
    ASSERT_FALSE(top.isEmpty());
    ASSERT_FALSE(left.isEmpty());
    // The left band's text runs upwards: across is x, along is up from the bottom row 199.
    EXPECT_NEAR(left.left(), top.top() + 2, 1) << "across: 5 in place of 3";
    EXPECT_NEAR(199 - left.bottom(), top.left() - 2, 1) << "along: 3 in place of 5";
}

} // namespace
} // namespace app::ui
