// The small caption as a user meets it: the caption's parts hit where they are drawn, even on
// a screen left of the first one; the buttons act only when released over them; the menu box
// opens the small system menu (a second click only closes it) and a double click closes the
// window; Alt+Space opens the same menu; a window without a title shows the bar alone.
#include "terminal/ui/CSmallCaptionWnd.h"

#include "UiTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace terminal::ui {
namespace {

using namespace smallcaption;

constexpr uint32_t kFull = kHorizontal | kSysMenu | kMinimizeBox | kMaximizeBox | kThickFrame;

TEST(SmallCaption, PartsHitWhereTheyLieAndTheWindowKeepsRoomForThem)
{
    FrameMetrics m;
    m.captionHeight = 19;
    const int s = CaptionThickness(m);
    ASSERT_EQ(s, 10);
    // A sizable window with the menu box and both buttons: 2 x 9 + 9 + 2 x 10 across its caption.
    EXPECT_EQ(MinimumTrackSize(kFull, s, m)->width(), 47);
    EXPECT_FALSE(MinimumTrackSize(kFull & ~kThickFrame, s, m));
    struct Case {
        QPoint offset;
        Hit hit;
    } cases[] = {{{m.thickFrame + 2, m.thickFrame + 2}, Hit::SysMenu},
                 {{100, m.thickFrame + 2}, Hit::Caption},
                 {{200 - m.thickFrame - 3, m.thickFrame + 2}, Hit::MaxButton},
                 {{200 - m.thickFrame - 13, m.thickFrame + 2}, Hit::MinButton},
                 {{100, m.thickFrame + s + 5}, Hit::Nowhere}};
    for (const QPoint origin : {QPoint(300, 200), QPoint(-1500, 40)}) // the second: a screen left of the first
        for (const Case &c : cases)
            EXPECT_EQ(HitTest(QRect(origin, QSize(200, 120)), kFull, s, m, origin + c.offset), c.hit)
                << origin.x() << " " << c.offset.x() << "," << c.offset.y();
    EXPECT_EQ(SmallCaptionAdjustRect(QRect(10, 10, 100, 50), kFull, s, m),
              QRect(10 - m.thickFrame, 10 - m.thickFrame - s, 100 + 2 * m.thickFrame, 50 + 2 * m.thickFrame + s));
    const SysMenuStates maximized = UpdateSmallSysMenu(kFull, false, true);
    EXPECT_FALSE(maximized.move);
    EXPECT_FALSE(maximized.size);
    EXPECT_TRUE(maximized.restore);
    EXPECT_FALSE(UpdateSmallSysMenu(kHorizontal | kSysMenu, false, false).maximize);
}

TEST(SmallCaption, HorizontalCaptionButtonsFromTheFarEnd)
{
    using namespace smallcaption;
    const FrameMetrics m;
    const int s = CaptionThickness(m);
    EXPECT_EQ(s, 12);
    const QRect window(100, 100, 200, 150);
    const uint32_t style = kHorizontal | kSysMenu | kMinimizeBox | kMaximizeBox | kBorder;
    const QRect caption = *GetSmallCaptionRect(window, style, s, m);
    EXPECT_EQ(caption, QRect(101, 101, 198, 12));
    EXPECT_EQ(*GetSmallSysMenuRect(window, style, s, m), QRect(101, 101, 11, 11));
    // Button 1 (maximise) ends at the caption's right edge (299), button 2 (minimise) before it.
    EXPECT_EQ(*GetSmallMaxButtonRect(window, style, s, m), QRect(299 - 12 + 1, 101, 11, 12));
    EXPECT_EQ(*GetSmallMinButtonRect(window, style, s, m), QRect(299 - 24 + 1, 101, 11, 12));
    EXPECT_EQ(*GetSmallMinButtonRect(window, style & ~kMaximizeBox, s, m),
              *GetSmallMaxButtonRect(window, style, s, m));
    EXPECT_FALSE(GetSmallCaptionRect(window, kSysMenu, s, m));
}

TEST(SmallCaption, VerticalCaptionRunsAlongTheLeftEdge)
{
    using namespace smallcaption;
    const FrameMetrics m;
    const QRect window(0, 0, 100, 300);
    const QRect caption = *GetSmallCaptionRect(window, kVertical | kThickFrame, 12, m);
    EXPECT_EQ(caption, QRect(4, 4, 12, 292));
}

class SmallCaptionWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::ensureApplication(); }
    void SetUp() override
    {
        parent.resize(640, 480);
        window = new CSmallCaptionWnd(kFull, &parent);
        window->setWindowTitle("Host window");
        window->setGeometry(40, 30, 300, 200);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        s = CaptionThickness({});
        f = FrameThickness(kFull, {});
    }
    QPoint maxButton() const { return QPoint(window->width() - f - s / 2, f + s / 2); }
    QPoint menuBox() const { return QPoint(f + s / 2, f + s / 2); }

    QWidget parent;
    CSmallCaptionWnd *window = nullptr;
    int s = 0, f = 0;
};

TEST_F(SmallCaptionWindow, TheMaximiseButtonActsOnlyWhenReleasedOverIt)
{
    QTest::mousePress(window, Qt::LeftButton, {}, maxButton());
    QTest::mouseMove(window, QPoint(150, 100));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(window->geometry(), QRect(40, 30, 300, 200)) << "released off the button";
    QTest::mousePress(window, Qt::LeftButton, {}, maxButton());
    QTest::mouseMove(window, QPoint(150, 100));
    QTest::mouseMove(window, maxButton());
    QTest::mouseRelease(window, Qt::LeftButton, {}, maxButton());
    EXPECT_EQ(window->geometry(), parent.rect());
    // Maximised, the same button restores.
    QTest::mouseClick(window, Qt::LeftButton, {}, maxButton());
    EXPECT_EQ(window->geometry(), QRect(40, 30, 300, 200));
}

TEST_F(SmallCaptionWindow, TheMenuBoxOpensTheMenuAndADoubleClickCloses)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, menuBox());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the small system menu opens";
    const auto actions = menu->actions();
    auto command = [&](int id) {
        return *std::find_if(actions.begin(), actions.end(), [id](QAction *a) { return a->data().toInt() == id; });
    };
    EXPECT_FALSE(command(CSmallCaptionWnd::kScRestore)->isEnabled()) << "not maximised";
    EXPECT_TRUE(command(CSmallCaptionWnd::kScMaximize)->isEnabled());
    menu->hide();
    // Right after the menu was shown, a click on the box only closes it.
    QTest::mouseClick(window, Qt::LeftButton, {}, menuBox());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Alt+Space opens the small menu too.
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Space, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    menu->hide();
    QTest::mouseDClick(window, Qt::LeftButton, {}, menuBox());
    EXPECT_FALSE(window->isVisible()) << "a double click on the menu box closes the window";
}

TEST_F(SmallCaptionWindow, AWindowWithoutATitleShowsTheBarAlone)
{
    const QColor face(0xC0, 0xC0, 0xC0);
    QImage titled = window->grab().toImage();
    EXPECT_EQ(QColor(titled.pixel(f + 1, f + 1)), face) << "the menu box";
    EXPECT_EQ(QColor(titled.pixel(maxButton().x(), f + 1)), face) << "the maximise button";
    window->setWindowTitle("");
    const QImage bare = window->grab().toImage();
    EXPECT_NE(QColor(bare.pixel(f + 1, f + 1)), face);
    EXPECT_NE(QColor(bare.pixel(maxButton().x(), f + 1)), face);
}

TEST_F(SmallCaptionWindow, AVerticalCaptionRunsDownTheLeftEdgeWithItsTitle)
{
    auto *vertical = new CSmallCaptionWnd(kVertical | kSysMenu | kThickFrame, &parent);
    vertical->setWindowTitle("Vertical");
    vertical->setGeometry(350, 30, 200, 300);
    vertical->show();
    EXPECT_EQ(vertical->contentsMargins().left(), f + s);
    EXPECT_EQ(vertical->contentsMargins().top(), f);
    // The title changes the bar below the menu box, and only there across the caption.
    vertical->setCaptionActive(true);
    const QImage titled = vertical->grab().toImage();
    vertical->setWindowTitle("");
    const QImage bare = vertical->grab().toImage();
    int written = 0;
    for (int y = f + s; y < 300 - f; ++y)
        for (int x = f; x < f + s - 1; ++x)
            written += titled.pixel(x, y) != bare.pixel(x, y);
    EXPECT_GT(written, 0) << "no title in the bar";
}

} // namespace
} // namespace terminal::ui
