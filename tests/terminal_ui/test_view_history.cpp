// The view's history of rows lost at the top of its screen (scrolled off or cleared), looked at
// with Shift+Page Up/Down and the wheel, searched, left with any key; and a font that follows
// the window, which keeps every row inside it at any size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "UiTestSupport.h"
#include "terminal/EmuClass.h"
#include "terminal/ScreenSelection.h"
#include "terminal/ui/COrvexwsView.h"

using namespace terminal;
using namespace terminal::ui;

namespace {

// Builds the row's text from the low byte of each cell and drops trailing spaces. For a blank row
// find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is "" rather than an
// exception.
std::string rowText(const CScreenBuf &b, int row)
{
    std::string s;
    for (uint16_t c = 0; c < b.cols(); ++c)
        s.push_back(char(uint8_t(b.GetCellOr(kBlankCell, c, uint16_t(row)))));
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// sendEvent delivers each event before it returns, so callers can check the view at once. The
// events carry no native scan code, which leaves the view only the Qt key to go by.
void key(QWidget &w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods);
    QApplication::sendEvent(&w, &release);
}

class ViewHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::ensureApplication();
        view = std::make_unique<COrvexwsView>(host);
        engine = std::make_unique<EmuClass>(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
        view->SetEmulator(engine.get());
    }
    void TearDown() override
    {
        // Detached while the view and the engine both still exist.
        view->SetEmulator(nullptr);
        // The selection is one object for the whole process: a mark left by a search would still
        // be there in the next test.
        ScreenSelection::process().end();
    }
    void play(std::string_view bytes)
    {
        // The engine interprets the bytes and writes to the view as its screen. The flush comes
        // after it, so the checks that follow see the finished output.
        engine->Emulate({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()}, view.get());
        view->FlushOutput(true);
    }
    // Lines "line 1" ... "line n", each ended by CR LF: the first ones scroll off the top.
    void lines(int n)
    {
        std::string text;
        for (int i = 1; i <= n; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        play(text);
    }

    // The screen shows the live rows, not the history's.
    bool showsLiveScreen() const
    {
        // Compares text only, so a test must fill the screen with rows that differ. Numbered lines
        // do: scrolled by even one row, they no longer match.
        for (int row = 0; row < view->buffer().rows(); ++row)
            if (rowText(view->displayed(), row) != rowText(view->buffer(), row))
                return false;
        return true;
    }

    // Members are destroyed in reverse order: the view goes first, while the host it refers to and
    // the engine still exist.
    uitest::RecordingHost host;
    EmuHost emuHost;
    std::unique_ptr<EmuClass> engine;
    std::unique_ptr<COrvexwsView> view;
};

TEST_F(ViewHistory, RowsScrolledOffTheTopAreKeptAndShownWithShiftPageUp)
{
    lines(30); // 24 rows of screen: "line 1" to "line 7" leave it
    ASSERT_EQ(view->history().size(), 7u);
    EXPECT_EQ(rowText(view->displayed(), 0), "line 8");
    key(*view, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(rowText(view->displayed(), 0), "line 1") << "a page back, no further than the history";
    EXPECT_EQ(rowText(view->displayed(), 7), "line 8") << "the live screen goes on below";
    EXPECT_EQ(rowText(view->displayed(), 24), "") << "the status line stays the live one";
    EXPECT_TRUE(host.sent.empty()) << "the history keys are not the host's";
    const auto *bar = view->findChild<QScrollBar *>("HistoryScrollBar");
    ASSERT_NE(bar, nullptr);
    // The fixture never shows the view, so isVisible() would be false whatever the bar's state;
    // isVisibleTo asks whether the bar would appear along with the view.
    EXPECT_TRUE(bar->isVisibleTo(view.get()));
    EXPECT_EQ(bar->value(), 0);

    // Output while looking back keeps the rows in place.
    lines(1);
    EXPECT_EQ(rowText(view->displayed(), 0), "line 1");
    key(*view, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_TRUE(showsLiveScreen());
    EXPECT_FALSE(bar->isVisibleTo(view.get()));
}

TEST_F(ViewHistory, AnyKeyTypedGoesBackToTheLiveScreenAndOnToTheHost)
{
    lines(30);
    key(*view, Qt::Key_PageUp, Qt::ShiftModifier);
    ASSERT_FALSE(showsLiveScreen());
    key(*view, Qt::Key_Shift); // a modifier alone stays
    EXPECT_FALSE(showsLiveScreen());
    key(*view, Qt::Key_A);
    EXPECT_TRUE(showsLiveScreen());
    EXPECT_FALSE(host.sent.empty()) << "the key itself went to the host";
}

TEST_F(ViewHistory, AClearedScreenGoesIntoTheHistoryAndItsSizeIsKept)
{
    view->SetHistoryLines(5);
    // The '+' ends the hex escape; a hex digit right after \x1b would be read as part of it.
    play("\x1b+first page\r\nsecond row");
    play("\x1b+"); // cleared: both rows go into the history, not the blank ones below
    EXPECT_EQ(view->history().size(), 2u);
    lines(40);
    // The 40 lines push out at least 17 rows on top of the 2 already kept, and 5 remain.
    EXPECT_EQ(view->history().size(), 5u) << "the oldest go once the history is full";
    view->SetHistoryLines(0);
    EXPECT_TRUE(view->history().empty());
    lines(40);
    EXPECT_TRUE(view->history().empty());
}

TEST_F(ViewHistory, FindShowsAndMarksTheNearestLineEitherWay)
{
    play("apple pie\r\n");
    lines(30);
    play("more apple\r\n");
    EXPECT_TRUE(view->FindInHistory("APPLE")) << "letters match in any case";
    EXPECT_TRUE(showsLiveScreen()) << "the line is on the live screen";
    // A reference to the shared selection, so after each search the same name reads the new mark.
    const ScreenSelection &sel = ScreenSelection::process();
    ASSERT_TRUE(sel.markedBy(view.get()));
    EXPECT_EQ(sel.text(view->displayed(), false), "apple\r\n");
    // "more " takes columns 0 to 4, so the match starts at column 5.
    EXPECT_EQ(sel.rect()->left, 5);
    EXPECT_TRUE(view->FindInHistory("apple")) << "the search goes on further back";
    // 32 lines and the cursor's row make 33, so 9 rows are in the history and "apple pie" is the
    // oldest of them.
    EXPECT_EQ(rowText(view->displayed(), 0), "apple pie");
    EXPECT_EQ(sel.rect()->top, 0);
    EXPECT_EQ(sel.rect()->left, 0);
    EXPECT_FALSE(view->FindInHistory("apple"));
    // Neither failed search moves the starting point: the search down below starts from "apple
    // pie" and finds the later line.
    EXPECT_FALSE(view->FindInHistory("pear"));
    // And down again: the later line comes back into view, marked; past it nothing.
    EXPECT_TRUE(view->FindInHistory("APPLE", false));
    EXPECT_EQ(rowText(view->displayed(), sel.rect()->top), "more apple") << "the line is shown";
    EXPECT_EQ(sel.text(view->displayed(), false), "apple\r\n");
    EXPECT_EQ(sel.rect()->left, 5);
    EXPECT_FALSE(view->FindInHistory("apple", false));
}

TEST_F(ViewHistory, TheWheelScrollsTheHistoryUnlessTheHostTakesTheMouse)
{
    const auto wheel = [&](int delta) {
        // The angle delta is in eighths of a degree: 120 is one notch of a common wheel, positive
        // when turned away from the user.
        QWheelEvent event(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
    };
    wheel(120); // no history yet: Page Up to the host
    // Page Up's make code E0 49, then its break, the same code with the top bit set: 0x49 + 0x80 =
    // 0xC9.
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0xE0, 0x49, 0xE0, 0xC9}));
    host.sent.clear();
    lines(30);
    wheel(120);
    EXPECT_EQ(rowText(view->displayed(), 0), "line 5") << "three rows back";
    EXPECT_TRUE(host.sent.empty());
    wheel(-120);
    EXPECT_TRUE(showsLiveScreen());
    view->MouseOn();
    wheel(120);
    // Seven rows of history are there to scroll, yet with the mouse on the notch goes to the host.
    EXPECT_TRUE(showsLiveScreen());
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0xE0, 0x49, 0xE0, 0xC9}));
}

TEST(ViewFontFit, AFontThatFollowsTheWindowKeepsEveryRowInsideAtAnySize)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    LogFont font;
    font.face = "DejaVu Sans Mono";
    font.height = -14;
    view.ApplyFont(font, true);
    ASSERT_TRUE(view.IsAutoFit());
    view.show();
    int lastHeight = 0;
    // The sizes grow and shrink in turn, so the font has to follow in both directions.
    for (const QSize size : {QSize(560, 300), QSize(1200, 800), QSize(300, 160), QSize(560, 380)}) {
        view.resize(size);
        // Lets pending resize and layout events run before the cell size is read.
        QApplication::processEvents();
        const QSize cell = view.cellSize();
        const int rows = view.buffer().rows(), cols = view.buffer().cols();
        // With 25 rows and a height of 160, this and the three-quarters check below allow a cell 5
        // or 6 pixels high: 25 * 5 = 125 is above 120, and 25 * 7 = 175 no longer fits.
        EXPECT_LE(rows * cell.height(), size.height()) << size.width() << "x" << size.height();
        EXPECT_LE(cols * cell.width(), size.width()) << size.width() << "x" << size.height();
        // Filled, not a small picture in a large window.
        EXPECT_GT(rows * cell.height(), size.height() * 3 / 4) << size.width() << "x" << size.height();
        // Only neighbouring sizes are compared; the initial 0 lets the first one pass.
        EXPECT_NE(cell.height(), lastHeight);
        lastHeight = cell.height();
    }
    view.ApplyFont(font, false);
    view.resize(300, 160);
    QApplication::processEvents();
    EXPECT_GT(view.buffer().rows() * view.cellSize().height(), 160) << "a fixed font keeps its size";
}

} // namespace
