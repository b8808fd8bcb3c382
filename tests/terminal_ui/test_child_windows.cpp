// Windows the host opens on the view: a child terminal driven by a stream (its picture saved as
// <build>/grabs/child_terminal.png), its scroll bars answering with control keys, the window
// commands on real widgets, and a host text window that keeps its text across a repaint and a
// resize (<build>/grabs/text_window.png), and the small caption a child's style word asks for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTest>

#include <cstring>
#include <tuple>

#include "UiTestSupport.h"
#include "platform/bytes.h"
#include "terminal/EmuClass.h"
#include "terminal/ScreenTarget.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CSmallCaptionWnd.h"
#include "terminal/ui/CSonWnd.h"
#include "terminal/ui/CWSWndEx.h"

using namespace terminal;
using namespace terminal::ui;

namespace {

std::string rowText(const CScreenBuf &b, int row, int from, int count)
{
    std::string s;
    for (int c = from; c < from + count; ++c)
        s.push_back(char(b.GetCellOr(kBlankCell, uint16_t(c), uint16_t(row))));
    return s;
}

// Pixels of the text windows' green text (antialiased edges count when mostly green).
int countGreen(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qGreen(p) > 96 && qGreen(p) > qRed(p) + 64 && qGreen(p) > qBlue(p) + 64;
        }
    return n;
}

std::vector<uint8_t> command(std::initializer_list<int> params)
{
    std::vector<uint8_t> p(40, 0);
    size_t at = 16;
    for (int v : params) {
        platform::storeLe16(p.data() + at, uint16_t(v));
        at += 2;
    }
    return p;
}

class ChildWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::ensureApplication(); }
    CSonWnd *openChild(int32_t number, int16_t cols, int16_t rows)
    {
        const int32_t opened = view.windows().OpenChild({number, 4, 2, cols, rows, wCLASS_GENERIC, 0, -1});
        EXPECT_EQ(opened, number);
        return uitest::childTerminal(view, number);
    }
    uitest::RecordingHost host;
    COrvexwsView view{host};
};

TEST_F(ChildWindows, ChildTerminalDrivenByAStream)
{
    CSonWnd *child = openChild(1, 30, 6);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->size(), QSize(30 * view.cellSize().width(), 6 * view.cellSize().height()));

    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    ScreenTarget target(*child);
    const std::string_view stream = "Child window 1\r\n\xC9\xCD\xCD\xCD\xCD\xBB\r\n\xBA ok \xBA\r\n"
                                    "\xC8\xCD\xCD\xCD\xCD\xBC\r\nrow 5";
    engine.Emulate({reinterpret_cast<const uint8_t *>(stream.data()), stream.size()}, &target);
    child->FlushOutput(true);
    EXPECT_EQ(rowText(child->buffer(), 0, 0, 14), "Child window 1");
    EXPECT_EQ(rowText(child->buffer(), 2, 0, 6), "\xBA ok \xBA");
    EXPECT_EQ(rowText(child->buffer(), 4, 0, 5), "row 5");
    // The view's own screen is left alone.
    EXPECT_EQ(rowText(view.buffer(), 0, 0, 5), "     ");

    const QImage grab = child->grab().toImage();
    uitest::saveGrab(grab, "child_terminal");
    // A child terminal shows black text on the light background of colour 7.
    const QRgb background = grab.pixel(grab.width() - 2, grab.height() - 2);
    EXPECT_GT(qGray(background), 150);
    int dark = 0;
    for (int y = 0; y < view.cellSize().height(); ++y)
        for (int x = 0; x < 14 * view.cellSize().width(); ++x)
            dark += qGray(grab.pixel(x, y)) < 80;
    EXPECT_GT(dark, 40); // the first row's text

    // Keys typed in the child reach the host as the view's would.
    host.sent.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 30 + 8, 'a', 0, "a");
    QCoreApplication::sendEvent(&view, &press);
    const std::vector<uint8_t> fromView = host.sent;
    host.sent.clear();
    QCoreApplication::sendEvent(child, &press);
    EXPECT_FALSE(fromView.empty());
    EXPECT_EQ(host.sent, fromView);

    // The host's size: buffer and window follow it.
    auto packet = command({1, 0, 0, 40, 8});
    EXPECT_EQ(view.RunWindowCommand(cwSize, packet), 0);
    EXPECT_EQ(child->buffer().cols(), 40);
    EXPECT_EQ(child->buffer().rows(), 8);
    EXPECT_EQ(child->size(), QSize(40 * view.cellSize().width(), 8 * view.cellSize().height()));

    packet = command({1});
    EXPECT_EQ(view.RunWindowCommand(cwClose, packet), 0);
    EXPECT_EQ(view.windows().size(), 1u);
}

TEST_F(ChildWindows, TheSelectedChildTakesTheHostsOutput)
{
    CSonWnd *child = openChild(3, 20, 3);
    ASSERT_NE(child, nullptr);
    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    auto play = [&](std::string_view bytes) {
        engine.Emulate({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()}, &view);
        view.FlushOutput(true);
    };
    play("to the view");
    auto packet = command({3, 1});
    EXPECT_EQ(view.RunWindowCommand(cwSelect, packet), 0);
    EXPECT_EQ(&view.outputWindow(), child);
    EXPECT_EQ(view.RunWindowCommand(cwGetWindow, packet), 4);
    // cwGetTerminal: the low word of the work station's address as it travels (10.1.2.3).
    const uint8_t address[4] = {10, 1, 2, 3};
    std::memcpy(&host.address, address, sizeof address);
    EXPECT_EQ(view.RunWindowCommand(cwGetTerminal, packet), 0x010A);
    play("\x1B=\x21\x22to the child"); // cursor to row 1, column 2
    EXPECT_EQ(rowText(child->buffer(), 1, 2, 12), "to the child");
    EXPECT_EQ(rowText(view.buffer(), 0, 0, 11), "to the view");
    EXPECT_EQ(rowText(view.buffer(), 1, 0, 6), "      ");
    // The status line is the view's even while a child takes the output.
    view.StatusLineOn();
    play("status");
    view.StatusLineOff();
    EXPECT_EQ(rowText(view.buffer(), view.buffer().rows() - 1, 0, 6), "status");
    EXPECT_EQ(rowText(child->buffer(), 1, 14, 6), "      ");

    packet = command({0, 1});
    EXPECT_EQ(view.RunWindowCommand(cwSelect, packet), 0);
    EXPECT_EQ(&view.outputWindow(), static_cast<CWSWnd *>(&view));
    play(" again");
    EXPECT_EQ(rowText(view.buffer(), 0, 0, 17), "to the view again");
}

// A reset of the screen (a session's start or end) closes the host's windows and ends its
// mouse reports.
TEST_F(ChildWindows, AScreenResetClosesTheHostsWindowsAndEndsItsMouseReports)
{
    ASSERT_NE(openChild(2, 10, 3), nullptr);
    view.MouseOn();
    ASSERT_EQ(view.windows().size(), 2u);
    view.ResetScreen(0);
    EXPECT_EQ(view.windows().size(), 1u);
    EXPECT_EQ(uitest::childTerminal(view, 2), nullptr);
    EXPECT_FALSE(view.mouse().on());
}

// The child's scroll bar of that direction, as the user finds it.
QScrollBar *scrollBar(CSonWnd &child, Qt::Orientation orientation)
{
    for (QScrollBar *bar : child.findChildren<QScrollBar *>())
        if (bar->orientation() == orientation)
            return bar;
    return nullptr;
}

TEST_F(ChildWindows, ScrollBarsTalkToTheHost)
{
    CSonWnd *child = openChild(2, 20, 4);
    ASSERT_NE(child, nullptr);
    const QSize before = child->size();
    const int extent = child->style()->pixelMetric(QStyle::PM_ScrollBarExtent);

    auto packet = command({2, 10, 0, 100, 0, 0, 50}); // 18 h position, 22 h total, 24 v position, 28 v total
    EXPECT_EQ(view.RunWindowCommand(cwScroll, packet), 0);
    QScrollBar *horizontal = scrollBar(*child, Qt::Horizontal), *vertical = scrollBar(*child, Qt::Vertical);
    ASSERT_TRUE(horizontal && vertical);
    EXPECT_TRUE(horizontal->isVisibleTo(child));
    EXPECT_TRUE(vertical->isVisibleTo(child));
    EXPECT_EQ(child->size(), before + QSize(extent, extent));
    EXPECT_EQ(horizontal->value(), 10 * horizontal->maximum() / 100);

    host.sent.clear();
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0x1D, 0x19, 0x99, 0x9D})); // Ctrl+P
    host.sent.clear();
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0x1D, 0x23, 0xA3, 0x9D})); // Ctrl+H

    // Both totals 0: the bars go and the window is as tall as before.
    packet = command({2, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(view.RunWindowCommand(cwScroll, packet), 0);
    EXPECT_FALSE(horizontal->isVisibleTo(child));
    EXPECT_EQ(child->size(), before);
}

TEST_F(ChildWindows, ControlsOpenInsideTheirParent)
{
    ASSERT_NE(openChild(1, 40, 10), nullptr);
    EXPECT_EQ(view.windows().OpenChild({5, 2, 2, 10, 1, wCLASS_BUTTON, 0, 1}), 5);
    CWMObj *button = view.windows().FindChild(5, WindowRegistry::FindMode::Quiet);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->windowKind(), WindowKind::PushButton);
    EXPECT_EQ(button->GetParentNumber(), 1);
    auto *frame = static_cast<QtObjWindow *>(view.windows().FindChild(1, WindowRegistry::FindMode::Quiet)->GetWnd());
    auto *widget = static_cast<QtObjWindow *>(button->GetWnd())->widget();
    EXPECT_EQ(widget->window(), frame->widget());
    // Closing everything takes the button with its frame.
    view.windows().KillChildren(false);
    EXPECT_EQ(view.windows().size(), 1u);
}

TEST(TextWindow, KeepsItsTextAcrossRepaintAndResize)
{
    uitest::ensureApplication();
    CWSWndEx window(QRect(0, 0, 360, 160), nullptr);
    const std::string text = "The host writes this text into its window, wrapped and justified "
                             "across the lines of the window's width.";
    EXPECT_EQ(window.WriteText(text), 1);
    const int written = countGreen(window.grab().toImage());
    EXPECT_GT(written, 200);

    window.repaint();
    EXPECT_EQ(countGreen(window.grab().toImage()), written);

    window.resize(480, 240);
    QApplication::processEvents();
    const QImage larger = window.grab().toImage();
    EXPECT_EQ(larger.size(), QSize(480, 240));
    EXPECT_EQ(countGreen(larger), written);

    // Smaller and back: what was cut off shows again.
    window.resize(120, 60);
    QApplication::processEvents();
    window.resize(360, 160);
    QApplication::processEvents();
    const QImage back = window.grab().toImage();
    EXPECT_EQ(countGreen(back), written);
    uitest::saveGrab(back, "text_window");

    // Closing asks the owner to remove it.
    bool removed = false;
    window.SetClosedHandler([&](CWSWndEx *w) { removed = w == &window; });
    window.close();
    QApplication::processEvents();
    EXPECT_TRUE(window.closing());
    EXPECT_TRUE(removed);
}

// The host's style word gives a child terminal the small caption along the top (0x4000) or
// down the left edge (0x8000); the caption carries the window's title, its menu box (and
// Alt+Space) opens the small system menu, its maximise button acts on the window's frame,
// and only the view's output window shows the active colour.
TEST_F(ChildWindows, AStyledChildHasTheSmallCaptionActiveWhileItIsTheOutputWindow)
{
    using namespace smallcaption;
    ASSERT_EQ(view.windows().OpenChild({1, 4, 2, 30, 5, wCLASS_GENERIC, uint16_t(kHorizontal), -1}), 1);
    ASSERT_EQ(view.windows().OpenChild({2, 4, 10, 30, 5, wCLASS_GENERIC, uint16_t(kVertical), -1}), 2);
    ASSERT_EQ(view.windows().OpenChild({3, 40, 2, 20, 3, wCLASS_GENERIC, 0, -1}), 3);
    auto *top = uitest::childTerminal(view, 1);
    auto *left = uitest::childTerminal(view, 2);
    auto *plain = uitest::childTerminal(view, 3);
    ASSERT_TRUE(top && left && plain);
    ASSERT_TRUE(top->caption() && left->caption());
    EXPECT_EQ(plain->caption(), nullptr) << "no caption bit, no small caption";
    // As the remote GUI's caption property titles a terminal window.
    top->SetTitle("Host window 1");
    left->SetTitle("Host window 2");
    EXPECT_EQ(top->caption()->windowTitle(), "Host window 1");

    // The cells sit below (or right of) the caption, the frame's border around both.
    const int s = CaptionThickness({}), f = FrameThickness(kBorder, {});
    EXPECT_EQ(top->geometry().topLeft(), QPoint(f, f + s));
    EXPECT_EQ(left->geometry().topLeft(), QPoint(f + s, f));
    EXPECT_EQ(top->caption()->size(), top->size() + QSize(2 * f, 2 * f + s));

    // The bar just past the menu box, clear of the centred title.
    auto barColour = [&](CSonWnd *son) {
        const QImage image = son->caption()->grab().toImage();
        const bool vertical = son == left;
        return image.pixel(vertical ? f + 1 : f + s + 3, vertical ? f + s + 3 : f + 1);
    };
    const QRgb active = SystemCaptionColours().activeCaption.rgb(), inactive = SystemCaptionColours().inactiveCaption.rgb();
    ASSERT_NE(active, inactive);
    EXPECT_EQ(barColour(top), inactive) << "the view is the output window";
    for (const auto &[selected, output, other] : {std::tuple{1, top, left}, std::tuple{2, left, top}}) {
        ASSERT_EQ(view.windows().SelectChild(selected, true), 0);
        EXPECT_EQ(barColour(output), active) << selected;
        EXPECT_EQ(barColour(other), inactive) << selected;
    }
    view.windows().DeleteChild(2);
    EXPECT_EQ(barColour(top), inactive);
    ASSERT_EQ(view.windows().SelectChild(1, true), 0);

    // The menu box opens the small system menu; the maximise button maximises the frame.
    CSmallCaptionWnd *caption = top->caption();
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(f + s / 2, f + s / 2));
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr) << "the menu box opens the system menu";
    menu->hide();
    // Alt+Space on the child terminal opens it too; other keys go on to the host.
    QTest::keyClick(top, Qt::Key_Space, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    menu->hide();
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() - f - s / 2, f + s / 2));
    EXPECT_TRUE(caption->window()->isMaximized());
}

} // namespace
