// The headless terminal window driven through the engine: wrapping, line feeds with and without
// scrolling, cursor addressing, erasing, insert and delete, monitor display and colours.
#include "terminal/CWSWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TerminalTestSupport.h"
#include "terminal/ScreenTarget.h"
#include "terminal/WSWndDisplay.h"

using namespace terminal;
using namespace terminal::test;

namespace {

struct Screen {
    TestHost host;
    WSWndShared shared;
    uint32_t genFlags = 0; // the owner's flags, as the window reads them
    CWSWnd window;
    ScreenTarget target{window};
    EmuClass engine;

    explicit Screen(uint16_t cols = 80, uint16_t rows = 25)
        : window(cols, rows, 0, shared, {[this] { return genFlags; }, [this] { return &engine; }}),
          engine(wy99gtTable(), host)
    {
        window.SetBufferWidthMode(true);
    }
    void feed(std::string_view s) { engine.Emulate(bytesOf(s), &target); }
    std::string row(uint16_t r) const
    {
        std::string out;
        for (uint16_t c = 0; c < window.buffer().cols(); ++c)
            out.push_back(char(window.buffer().GetCell(c, r)));
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }
    uint16_t col() const { return window.GetCursorPos().col; }
    uint16_t rowAt() const { return window.GetCursorPos().row; }
};

std::string dca(int col, int row) { return {char(0x1B), '=', char(row + 32), char(col + 32)}; }

} // namespace

TEST(Window, EightyOneCharactersWrapOnTheEightyFirst)
{
    Screen s;
    s.feed(std::string(80, 'a'));
    EXPECT_EQ(s.window.buffer().GetCell(79, 0) & 0xFF, 'a');
    EXPECT_EQ(s.rowAt(), 0);
    EXPECT_EQ(s.col(), 79) << "readers clamp the cursor";
    s.feed("b");
    EXPECT_EQ(s.row(1), "b");
    EXPECT_EQ(s.col(), 1);
}

TEST(Window, LineFeedOnTheLastRowScrollsUnlessNoScrollIsSet)
{
    Screen s(10, 3);
    s.feed("one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(s.row(0), "two");
    EXPECT_EQ(s.row(2), "four");

    Screen n(10, 3);
    n.window.SetAttr(CWSWnd::kAttrNoScroll);
    n.feed("one\r\ntwo\r\nthree\n");
    EXPECT_EQ(n.rowAt(), 0);
    EXPECT_EQ(n.row(0), "one");
    n.window.SetAttr(0);
    n.feed("\r\n\r\n\r\nx");
    EXPECT_EQ(n.row(2), "x");
    EXPECT_EQ(n.row(0), "two");
}

TEST(Window, CursorAddressOutsideTheScreen)
{
    Screen s;
    s.feed(dca(200, 5) + "x");
    EXPECT_EQ(s.row(5), "x") << "column 200 becomes column 0";
    s.feed(dca(3, 90) + "y");
    EXPECT_EQ(s.row(24), "   y") << "a row beyond the screen is the last row";
}

TEST(Window, EraseToEndOfScreenSparesTheStatusRow)
{
    Screen s;
    for (int r = 0; r < 25; ++r)
        s.feed(dca(0, r) + std::string(80, '#'));
    s.feed(dca(5, 10) + "\x1by");
    EXPECT_EQ(s.row(9), std::string(80, '#'));
    EXPECT_EQ(s.row(10), "#####");
    EXPECT_EQ(s.row(23), "");
    EXPECT_EQ(s.row(24), std::string(80, '#'));
}

// The cells a window asks its display to draw again.
struct RepaintLog : WSWndDisplay {
    void invalidate(CellRect cells) override { asked.push_back(cells); }
    std::vector<CellRect> asked;
};

bool sameCells(const std::vector<CellRect> &a, const std::vector<CellRect> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CellRect &x, const CellRect &y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    });
}

TEST(Window, AClearOrAThawDrawsAgainOnlyWhatItChanges)
{
    Screen s(10, 4);
    RepaintLog log;
    s.window.setDisplay(&log);
    s.feed(dca(2, 1) + "ab" + dca(0, 3) + "c");
    log.asked.clear();
    s.window.ClearRect(nullptr);
    EXPECT_TRUE(sameCells(log.asked, {{2, 1, 3, 1}, {0, 3, 0, 3}})) << "the written cells only";
    EXPECT_EQ(s.row(1), "");
    log.asked.clear();
    s.window.ClearRect(nullptr);
    EXPECT_TRUE(log.asked.empty()) << "a blank screen cleared again looks the same";

    s.window.EnableUpdate(true);
    EXPECT_TRUE(log.asked.empty()) << "a live screen shows its cells already";
    s.window.EnableUpdate(false);
    s.feed("x");
    log.asked.clear();
    s.window.EnableUpdate(true);
    EXPECT_TRUE(sameCells(log.asked, {{0, 0, 9, 3}})) << "the screen showed the copy taken when it froze";
    s.window.setDisplay(nullptr);
}

TEST(Window, EraseUnprotectedKeepsHalfIntensityCells)
{
    Screen s;
    s.feed("bright\x1bGpdim");
    s.window.PutChar(0x1C);
    EXPECT_EQ(s.row(0), "      dim");
}

TEST(Window, InsertAndDeleteLinesAndCharacters)
{
    Screen s(10, 4);
    s.feed("aaa\r\nbbb\r\nccc\r\nddd");
    s.feed(dca(1, 1) + "\x1b" "E");
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(2), "bbb");
    EXPECT_EQ(s.row(3), "ccc");
    s.feed("\x1bR");
    EXPECT_EQ(s.row(1), "bbb");
    EXPECT_EQ(s.row(3), "");
    s.feed(dca(0, 0) + "\x1bQ");
    EXPECT_EQ(s.row(0), " aaa");
    s.feed("\x1bW\x1bW");
    EXPECT_EQ(s.row(0), "aa");
    s.feed(dca(1, 2) + "\x1bt");
    EXPECT_EQ(s.row(2), "c");
}

TEST(Window, MonitorDisplayShowsControlBytes)
{
    Screen s;
    s.feed("ab\x1bx\r");
    EXPECT_EQ(s.row(0), "abx");
    EXPECT_EQ(s.col(), 0) << "after MOFF the CR returns";
    EXPECT_TRUE(!s.shared.monitorDisplay);

    Screen m;
    EmuData d;
    m.window.ExecCommand(MON, d);
    m.feed("a\rb");
    EXPECT_EQ(m.row(0), "a\rb");
    EXPECT_EQ(m.col(), 3);
}

TEST(Window, FillCharacterOfAShadeGivesTheShadeBlank)
{
    Screen s;
    s.window.SetFillChar(177, true);
    EXPECT_EQ(s.window.buffer().GetCell(4, 4), 0xFF20);
}

TEST(Window, AttributesReachTheCells)
{
    Screen s;
    s.feed("n\x1bG4r\x1bGpd\x1bG8u\x1bG0n");
    const auto &b = s.window.buffer();
    const auto &map = s.window.attrMap();
    EXPECT_EQ(b.GetCell(0, 0) >> 8, map[0]);
    EXPECT_EQ(b.GetCell(1, 0) >> 8, map[CWSWnd::kAttrReverse]);
    EXPECT_EQ(b.GetCell(2, 0) >> 8, map[CWSWnd::kAttrHalf]);
    EXPECT_EQ(b.GetCell(3, 0) >> 8, map[CWSWnd::kAttrUnderline]);
    EXPECT_EQ(b.GetCell(4, 0) >> 8, map[0]);
    EXPECT_EQ(map[0], 0x0F);
    EXPECT_EQ(map[CWSWnd::kAttrHalf], 0x07);
}

TEST(Window, ColourCommandRebuildsTheAttributeMap)
{
    Screen s;
    EmuData d;
    d[0] = 7, d[1] = 1, d[2] = 7, d[3] = 4;
    s.window.ExecCommand(ALFA_COLOR, d);
    EXPECT_EQ(s.window.attrMap()[0], 0x1F);
    EXPECT_EQ(s.window.attrMap()[CWSWnd::kAttrReverse], 0x4F);

    s.genFlags = kGenFlagColorByAttrMap;
    d[0] = 7, d[1] = 4;
    s.window.ExecCommand(c90_COLOR, d);
    EXPECT_EQ(s.window.attrState(), CWSWnd::kAttrReverse) << "the entry whose colours match";
}

TEST(Window, HostCursorOffAndOnOfTheTable)
{
    Screen s;
    s.feed("a\x1b`0");
    EXPECT_FALSE(s.window.cursorOn());
    s.feed("\x1b`1b");
    EXPECT_TRUE(s.window.cursorOn());
    EXPECT_EQ(s.row(0), "ab") << "nothing of the sequences shows";
}

TEST(Window, BackspaceAndUpStopAtTheEdges)
{
    Screen s(10, 3);
    s.feed("\x08\x0b");
    EXPECT_EQ(s.col(), 0);
    EXPECT_EQ(s.rowAt(), 0);
    s.feed("\r\nx\x08\x08");
    EXPECT_EQ(s.col(), 9);
    EXPECT_EQ(s.rowAt(), 0);
}
