// Windows kept on the screen: the rectangle arithmetic, and a real window larger than the
// screen and partly off it.
#include "support/ScreenFit.h"

#include "QtTestApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, ARectangleIsShrunkAndMovedTheLeastIntoTheArea)
{
    const QRect screen(0, 0, 1280, 1024);
    // The printer test's zoomed window as it stood: wider than the screen, left of its edge.
    EXPECT_EQ(FitIntoArea(QRect(-29, 10, 1339, 1004), screen), QRect(0, 10, 1280, 1004));
    EXPECT_EQ(FitIntoArea(QRect(900, 900, 500, 300), screen), QRect(780, 724, 500, 300));
    EXPECT_EQ(FitIntoArea(QRect(100, 100, 400, 300), screen), QRect(100, 100, 400, 300)) << "inside stays";
    const QRect second(1280, 24, 1024, 744); // a second screen beside the first, below a panel
    EXPECT_EQ(FitIntoArea(QRect(1200, 0, 300, 200), second), QRect(1280, 24, 300, 200));
}

TEST(ScreenFit, AWindowLargerThanTheScreenComesOntoIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(area.width() + 59, area.height() / 2);
    window.move(area.x() - 29, area.y() + 10);
    window.show();
    FitWindowToScreen(window);
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().x() << " "
                                                       << window.frameGeometry().width();
}

} // namespace
