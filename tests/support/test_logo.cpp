// The start-up logo and the picture window: a JPEG made by picvert shown centred, text that
// survives a repaint, removal by time and by click, none in a second instance, and the
// JPEG helpers.
#include "support/AppLogo.h"
#include "support/CAuxDib.h"
#include "support/CAuxImgWnd.h"

#include "picvert/picvert.h"
#include "platform/bytes.h"
#include "platform/namedlock.h"
#include "platform/paths.h"
#include "QtTestApp.h"

#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 24-bit bottom-up BMP file image: a dark blue field with a light band across its middle.
std::vector<uint8_t> makeBmp(int width, int height)
{
    // Rows in a BMP are padded to a multiple of 4 bytes: 33 pixels need 99 bytes, and (99 + 3) &
    // ~3 gives 100.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    // The pixels start after 54 bytes: 14 of file header and 40 of info header.
    const uint32_t size = 54 + stride * uint32_t(height);
    std::vector<uint8_t> bmp;
    platform::LeWriter w(bmp);
    w.u16(0x4D42);
    w.u32(size);
    w.u32(0);
    w.u32(54);
    w.u32(40);
    w.u32(uint32_t(width));
    // A positive height means the rows are stored from the bottom up.
    w.u32(uint32_t(height));
    w.u16(1);
    w.u16(24);
    w.zeros(24); // no compression, sizes and colour counts left to the reader
    for (int y = 0; y < height; ++y) {
        // For a height of 160 the band covers rows 54 to 105. It lies in the middle, so the
        // picture looks almost the same whichever way up it is read.
        const bool band = y > height / 3 && y < 2 * height / 3;
        for (int x = 0; x < width; ++x) {
            w.u8(band ? 240 : 120); // blue, green, red
            w.u8(band ? 220 : 40);
            w.u8(band ? 200 : 20);
        }
        // Fills the row up to the stride; without it every following row would be shifted.
        w.zeros(stride - uint32_t(width) * 3);
    }
    return bmp;
}

std::string makeJpeg(const std::string &name, int width, int height)
{
    const std::vector<uint8_t> bmp = makeBmp(width, height);
    const std::string path = (platform::paths::runtimeDir() / name).string();
    int32_t written = 0;
    // Zero means success; otherwise the converter's own error text is added to the failure.
    EXPECT_EQ(Bmp2Jpg(nullptr, bmp.data(), int32_t(bmp.size()), 90, path.c_str(), nullptr, 0, &written), 0)
        << PicvertLastError();
    return path;
}

// The logo windows on screen: the one a user sees, or none.
QWidget *shownLogo()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<CAuxImgWnd *>(w) && w->isVisible())
            return w;
    return nullptr;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    // Polls in steps of 10 ms. qWait runs the event loop, which the logo's timer and closing
    // depend on. The last call of done() catches a condition met during the final step.
    for (int i = 0; i < ms / 10 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

} // namespace

TEST(Logo, JpegHelpers)
{
    // An odd width on purpose, so that the rows of the decoded image need padding.
    const std::string jpeg = makeJpeg("helper.jpg", 33, 17);
    uint8_t *image = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(CAuxImgWnd::JPEG_2_Mem(jpeg, &image, &size));
    EXPECT_EQ(size, 54u + 100u * 17u); // 33 x 3 = 99 bytes a row, padded to 100
    // Offsets 18 and 22 hold width and height in the BMP headers.
    EXPECT_EQ(platform::loadLe32(image + 18), 33u);
    EXPECT_EQ(platform::loadLe32(image + 22), 17u);
    CAuxDib dib;
    EXPECT_TRUE(dib.Attach(image, size));
    EXPECT_EQ(dib.m_nBitCount, 24);
    EXPECT_EQ(dib.Picture().size(), QSize(33, 17));

    EXPECT_FALSE(CAuxImgWnd::JPEG_2_Mem(jpeg, nullptr, &size));
    EXPECT_FALSE(CAuxImgWnd::JPEG_2_Mem("no-such-logo.jpg", &image, &size));
    // Starts with the JPEG start marker but holds no picture, so looking at the first bytes is not
    // enough to refuse it.
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
    EXPECT_FALSE(CAuxImgWnd::JPEG_2_Mem(junk, sizeof junk, &image, &size));

}

TEST(Logo, ShownCentredWithTextThatSurvivesARepaint)
{
    const std::string jpeg = makeJpeg("logo.jpg", 320, 160);
    CAuxImgWnd *logo = App_Logo("LOGOSHOWN", jpeg, 0, true);
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(shownLogo(), logo);
    EXPECT_EQ(logo->size(), QSize(320, 160));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(logo->geometry().center(), screen.center());
    EXPECT_TRUE(logo->windowFlags() & Qt::WindowStaysOnTopHint);

    logo->SetTextColor(Qt::yellow);
    QFont font = logo->font();
    font.setPointSize(16);
    font.setBold(true);
    logo->SelectObject(font);
    logo->TextOutA(12, 10, "ORVEX work station");
    // Painted again after the text was set: text drawn just once onto the window would be gone
    // now.
    logo->repaint();
    const QImage shown = logo->grab().toImage();
    EXPECT_TRUE(shown.save(grabPath("logo.png")));
    // Only the order of the channels is compared, as JPEG does not keep exact colours. The corner
    // lies outside the band, where blue is 120 and red 20.
    EXPECT_EQ(shown.pixelColor(5, 5).blue() > shown.pixelColor(5, 5).red(), true) << "the picture is there";
    int yellow = 0;
    // Scans the area right and below the text's origin. The colour limits are loose because
    // smoothed letter edges mix with the picture.
    for (int y = 10; y < 40; ++y)
        for (int x = 12; x < 200; ++x) {
            const QColor c = shown.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellow, 20) << "the text survives the repaint";

    Set_LOGO_ZOrder(LogoZOrder::NoTopMost);
    EXPECT_FALSE(logo->windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing window flags in Qt can hide a window until it is shown again, so visibility is
    // checked as well.
    EXPECT_TRUE(logo->isVisible());
    Set_LOGO_ZOrder(LogoZOrder::TopMost);
    EXPECT_TRUE(logo->windowFlags() & Qt::WindowStaysOnTopHint);

    // A second logo replaces the first: one window at most.
    CAuxImgWnd *second = App_Logo("LOGOSHOWN", makeJpeg("wide.jpg", 4000, 60), 0, false);
    ASSERT_NE(second, nullptr);
    // Centring puts the left edge at a negative position: on a screen 1920 wide, at about -1040.
    EXPECT_LT(second->geometry().left(), 0) << "wider than the screen, still centred";
    EXPECT_EQ(second->geometry().center().x(), screen.center().x());
    int logos = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        logos += dynamic_cast<CAuxImgWnd *>(w) && w->isVisible();
    EXPECT_EQ(logos, 1);

    // An empty picture name takes the logo away and gives no object back.
    EXPECT_EQ(App_Logo("LOGOSHOWN", "", 0, false), nullptr);
    EXPECT_EQ(shownLogo(), nullptr);
}

TEST(Logo, GoesByTimeAndByClick)
{
    const std::string jpeg = makeJpeg("timed.jpg", 64, 64);
    ASSERT_NE(App_Logo("LOGOTIMED", jpeg, 200, true), nullptr);
    EXPECT_NE(shownLogo(), nullptr);
    // The logo has 200 ms to live; 3 seconds are just the limit for a slow machine.
    EXPECT_TRUE(waitFor([] { return shownLogo() == nullptr; }, 3000));

    CAuxImgWnd *logo = App_Logo("LOGOTIMED", jpeg, 0, true);
    ASSERT_NE(logo, nullptr);
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_TRUE(waitFor([] { return shownLogo() == nullptr; }, 3000));
}

TEST(Logo, MissingPictureGivesAnObjectWithoutWindow)
{
    CAuxImgWnd *logo = App_Logo("LOGOMISSING", "/no/such/logo.jpg", 0, true);
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->isVisible());
    EXPECT_EQ(shownLogo(), nullptr);
    // The object exists although no window does, so it is removed like a shown logo before the
    // next test.
    App_Logo("LOGOMISSING", "", 0, false);
}

TEST(Logo, SecondInstanceShowsNothing)
{
    // The lock's name is the application name in capitals with _First added, while the call below
    // passes mixed case. The lock is held until the end of the test.
    platform::NamedLock first("LOGOSECOND_First"); // another instance came first
    ASSERT_TRUE(first.tryLock());
    EXPECT_EQ(App_Logo("LogoSecond", makeJpeg("second.jpg", 16, 16), 0, true), nullptr);
    EXPECT_EQ(shownLogo(), nullptr);
}
