// The main frame on the screen, headless, with the program's terminal view: the view centred
// in what the bars leave, the bar sets and full screen (leaving it puts the placement back),
// the cursor pane, and a grab of the frame with its bars and the view frame.
#include "app/frame/CMainFrame.h"
#include "FrameBars.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameBackground.h"
#include "app/base/FrameSession.h"
#include "app/wiring/TerminalSession.h"

#include "StringTables.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "session/profile/CProfile.h"
#include "session/profile/ProfileShell.h"
#include "terminal/ui/COrvexwsView.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

class FrameScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        InstallTerminalSession(app);
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"})) << "start-up failed";
        frame = app.mainFrame();
        view = dynamic_cast<terminal::ui::COrvexwsView *>(frame->background()->view());
        ASSERT_NE(view, nullptr);
        frame->setGeometry(120, 80, 1000, 700);
        settle();
        if (fixedFont()) {
            // As a profile whose font keeps its size ("FONTADJ=OFF") has it.
            ASSERT_NE(frame->session()->Profile(), nullptr);
            frame->session()->Profile()->m_bFontAdjust = 0;
            platform::sendMessage(frame->id(), wm::WM_PROFILECHANGE, session::profile::change::kFontAdjust);
            settle();
        }
    }
    virtual bool fixedFont() const { return true; }
    // Lets the window system and the bars' layout requests come round.
    static void settle() { platform::pumpUntil([] { return false; }, 150ms); }
    void command(int id) { platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(id)); }
    QToolBar *floatingMenuBar() const { return frame->findChild<QToolBar *>("FloatingMenuBar"); }

    COrvexwsApp app;
    CMainFrame *frame = nullptr;
    terminal::ui::COrvexwsView *view = nullptr;
};

// A new profile's font follows the window: the view fills what the bars leave, and at any size
// every row of the screen, the prompt's and the status line's too, stays inside it.
class FrameFontFitTest : public FrameScreenTest {
protected:
    bool fixedFont() const override { return false; }
};

TEST_F(FrameFontFitTest, TheFontFollowsTheWindowAndEveryRowStaysInside)
{
    ASSERT_TRUE(view->IsAutoFit());
    int lastCellHeight = 0;
    for (const QSize size : {QSize(1000, 700), QSize(560, 380), QSize(400, 260)}) {
        frame->resize(size);
        settle();
        const FrameBackground &bg = *frame->background();
        const QRect inside(QPoint(0, 0), bg.size());
        EXPECT_TRUE(inside.contains(view->geometry())) << size.width() << "x" << size.height();
        EXPECT_EQ(view->size(), bg.size()) << "the view fills the area";
        const int rows = view->buffer().rows();
        EXPECT_LE(rows * view->cellSize().height(), view->height()) << size.width() << "x" << size.height();
        EXPECT_LE(view->buffer().cols() * view->cellSize().width(), view->width());
        EXPECT_NE(view->cellSize().height(), lastCellHeight) << "the font follows the size";
        lastCellHeight = view->cellSize().height();
    }
}

TEST_F(FrameScreenTest, TheViewKeepsItsSizeCentredAndTogglingABarReCentresIt)
{
    const FrameBackground &bg = *frame->background();
    const QSize cells = view->size();
    ASSERT_FALSE(view->IsAutoFit());
    ASSERT_LT(cells.width(), bg.width()) << "the test needs a free area larger than the view";
    auto centred = [&] {
        const QRect r = view->geometry();
        return std::abs(r.left() - (bg.width() - r.right() - 1)) <= 1 && std::abs(r.top() - (bg.height() - r.bottom() - 1)) <= 1;
    };
    EXPECT_TRUE(centred()) << view->geometry().x() << "," << view->geometry().y() << " in " << bg.width() << "x"
                           << bg.height();
    const int heightBefore = bg.height();
    command(cmd::kStatusBar);
    settle();
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(app.m_model.m_bStatusBar) << "the normal bar set keeps the choice";
    EXPECT_GT(bg.height(), heightBefore);
    EXPECT_EQ(view->size(), cells);
    EXPECT_TRUE(centred());
    command(cmd::kStatusBar);
    settle();
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_TRUE(app.m_model.m_bStatusBar);
}

TEST_F(FrameScreenTest, FullScreenUsesItsOwnBarSetAndLeavingItRestoresThePlacement)
{
    const QRect placement = frame->geometry();
    const QSize cellBefore = view->cellSize();
    const auto cellsBefore = view->GetScreenSize();
    command(cmd::kFullScreen);
    settle();
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(frame->isFullScreen());
    EXPECT_EQ(frame->GetFramePlacement(), placement) << "the placement kept while full screen is on";
    // The full-screen set hides the menu bar, the tool bar and the status bar by default.
    EXPECT_FALSE(frame->menuBar()->isVisible());
    EXPECT_FALSE(frame->toolBar()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible());
    // A bar shown in full screen goes into the full-screen set, not the normal one.
    command(cmd::kToolBar);
    EXPECT_TRUE(app.m_model.m_bFullScrToolBar);
    EXPECT_TRUE(app.m_model.m_bToolBar);
    command(cmd::kToolBar);
    settle();

    // The view fills the screen with a larger font and keeps its columns and rows.
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), frame->background()->size()));
    EXPECT_GT(view->cellSize().height(), cellBefore.height());
    EXPECT_EQ(view->GetScreenSize().cols, cellsBefore.cols);
    EXPECT_EQ(view->GetScreenSize().rows, cellsBefore.rows);
    const std::filesystem::path folder = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(frame->grab().save(QString::fromStdString((folder / "main_frame_full_screen.png").string())));

    command(cmd::kFullScreen);
    settle();
    EXPECT_EQ(view->cellSize(), cellBefore) << "the font before full screen is back";
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(frame->isFullScreen());
    EXPECT_EQ(frame->geometry(), placement);
    EXPECT_TRUE(frame->menuBar()->isVisible());
    EXPECT_TRUE(frame->toolBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->isVisible());
}

TEST_F(FrameScreenTest, FullScreenThatTheWindowManagerTogglesIsTheFramesFullScreen)
{
    const QRect placement = frame->geometry();
    const QSize cellBefore = view->cellSize();
    // As a window manager's full-screen key does it: the window state alone.
    frame->setWindowState(frame->windowState() | Qt::WindowFullScreen);
    settle();
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(frame->toolBar()->isVisible()) << "the full-screen set of bars";
    frame->setWindowState(frame->windowState() & ~Qt::WindowFullScreen);
    settle();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(frame->toolBar()->isVisible());
    EXPECT_EQ(view->cellSize(), cellBefore);
    EXPECT_EQ(frame->geometry(), placement);
    // Either way in, either way out.
    frame->setWindowState(frame->windowState() | Qt::WindowFullScreen);
    settle();
    command(cmd::kFullScreen);
    settle();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(frame->isFullScreen());
    command(cmd::kFullScreen);
    settle();
    EXPECT_TRUE(frame->IsFullScreen());
    frame->setWindowState(frame->windowState() & ~Qt::WindowFullScreen);
    settle();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(frame->geometry(), placement);
}

TEST_F(FrameScreenTest, TheMenuBarOptionHidesAndShowsTheMenuBar)
{
    command(cmd::kMenuBar);
    EXPECT_FALSE(frame->menuBar()->isVisible());
    EXPECT_TRUE(app.m_model.m_bHideMenu);
    // The placement code's form: the value says whether the bar is shown.
    frame->SetBarVisible(cmd::kMenuBar, true);
    EXPECT_TRUE(frame->menuBar()->isVisible());
    EXPECT_FALSE(app.m_model.m_bHideMenu);
}

TEST_F(FrameScreenTest, AHiddenMenuBarLeavesAFloatingMenuButtonInsideTheFrame)
{
    app.m_dwGenOptions |= 0x4000; // "FullScrOFFButton"
    app.m_model.m_nFullScrButtonX = app.m_model.m_nFullScrButtonY = 100000;
    command(cmd::kMenuBar);
    QToolBar *floating = floatingMenuBar();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->windowTitle(), "Menu");
    const QPoint client = frame->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(floating->pos(), client + QPoint(frame->width() - 50, frame->height() - 50));
    const QPoint kept = floating->pos();
    command(cmd::kMenuBar);
    EXPECT_EQ(floatingMenuBar(), nullptr);
    EXPECT_EQ(QPoint(app.m_model.m_nFullScrButtonX, app.m_model.m_nFullScrButtonY), kept);

    // At the frame's corner it would cover the tool bar's first button: it stays below the bars.
    app.m_model.m_nFullScrButtonX = app.m_model.m_nFullScrButtonY = 0;
    command(cmd::kMenuBar);
    ASSERT_NE(floatingMenuBar(), nullptr);
    const QRect button(floatingMenuBar()->pos(), floatingMenuBar()->size());
    const QRect toolBar(frame->toolBar()->mapToGlobal(QPoint(0, 0)), frame->toolBar()->size());
    ASSERT_TRUE(frame->toolBar()->isVisible());
    EXPECT_FALSE(button.intersects(toolBar)) << "the button covers the tool bar";
}

TEST_F(FrameScreenTest, TheCursorPaneShowsWhereTheViewsCursorIs)
{
    frame->UpdatePanes();
    EXPECT_EQ(framebars::paneText(*frame, pane::kCursor), "[000,000]");
    view->SetCursorPos(12, 7);
    frame->UpdatePanes();
    EXPECT_EQ(framebars::paneText(*frame, pane::kCursor), "[012,007]");
}

TEST_F(FrameScreenTest, GrabOfTheFrameWithItsBarsAndTheViewFrame)
{
    command(cmd::kViewFrame);
    EXPECT_EQ(frame->background()->viewFrame(), app.m_model.m_bViewFrame);
    if (!frame->background()->viewFrame())
        command(cmd::kViewFrame);
    ASSERT_TRUE(frame->background()->viewFrame());
    settle();
    const std::filesystem::path folder = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(folder);
    const QImage picture = frame->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / "main_frame_layout.png").string())));
    // The black outer ring of the view frame lies 11 pixels left of the view.
    const QPoint ring = frame->background()->mapTo(frame, view->geometry().topLeft() + QPoint(-11, 20));
    EXPECT_EQ(picture.pixelColor(ring), QColor(Qt::black));
}

} // namespace
} // namespace app::ui
