// The wait state's window: a control pressed when the wait began is let go at its end, with a
// release marked as the wait's, and a window gone meanwhile is left alone.
#include "app/widgets/CWaitWnd.h"

#include "platform/waitrelease.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace app::ui {
namespace {

// A push button that keeps what the releases it got said.
class WatchedButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    struct Release {
        QPointF at;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
    };
    std::vector<Release> releases;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        releases.push_back({event->position(), event->button(), event->buttons()});
        QPushButton::mouseReleaseEvent(event);
    }
};

// A window partly left of the screen with its button focused and held down.
struct PressedButton {
    QWidget window;
    WatchedButton *button = new WatchedButton("Stop", &window);
    PressedButton()
    {
        window.setGeometry(-30, 100, 200, 100);
        button->setGeometry(10, 10, 80, 30);
        window.show();
        window.activateWindow();
        button->setFocus();
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 15));
    }
};

TEST(WaitWindow, AButtonHeldWhenTheWaitBeganIsLetGoAtItsFirstPointOnTheScreen)
{
    PressedButton pressed;
    if (!QTest::qWaitForWindowActive(&pressed.window) || QApplication::focusWidget() != pressed.button)
        GTEST_SKIP() << "the window could not take the focus on this display";
    ASSERT_TRUE(pressed.button->isDown());
    BeginWaitWnd(0);
    BeginWaitWnd(0);
    EXPECT_TRUE(IsWaitActive());
    EXPECT_TRUE(pressed.button->releases.empty()) << "the button's own release went to the wait";
    EndWaitWnd(0);
    EXPECT_FALSE(IsWaitActive()) << "one end ends however many starts";
    EXPECT_FALSE(pressed.button->isDown());
    ASSERT_EQ(pressed.button->releases.size(), 1u);
    const WatchedButton::Release &release = pressed.button->releases.front();
    EXPECT_TRUE(platform::IsWaitEndRelease(release.button, release.buttons));
    // The button begins left of the screen: it is let go at the screen's edge, on its top row.
    const QPoint corner = pressed.button->mapToGlobal(QPoint(0, 0));
    ASSERT_LT(corner.x(), 0);
    EXPECT_EQ(pressed.button->mapToGlobal(release.at.toPoint()), QPoint(0, corner.y()));
    // A real release never looks like the wait's.
    EXPECT_FALSE(platform::IsWaitEndRelease(Qt::LeftButton, Qt::NoButton));
    EXPECT_FALSE(platform::IsWaitEndRelease(Qt::LeftButton, Qt::RightButton));
}

TEST(WaitWindow, AFocusWindowClosedDuringTheWaitIsLeftAlone)
{
    auto *pressed = new PressedButton;
    if (!QTest::qWaitForWindowActive(&pressed->window))
        GTEST_SKIP() << "the window could not take the focus on this display";
    BeginWaitWnd(0);
    delete pressed;
    EXPECT_EQ(EndWaitWnd(0), 0);
    EXPECT_FALSE(IsWaitActive());
}

} // namespace
} // namespace app::ui
