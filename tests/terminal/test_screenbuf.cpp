// The screen buffer's cell rules: blank reading of zero cells, runs that wrap, edits at the
// edges, resizing with a status line, the size limit, attribute swaps and scrolling.
#include "terminal/CScreenBuf.h"

#include <gtest/gtest.h>

#include <string_view>

#include "TerminalTestSupport.h"

using namespace terminal;
using terminal::test::bytesOf;

TEST(ScreenBuf, UnwrittenCellsReadBlankOrTheGivenDefault)
{
    CScreenBuf b(80, 25);
    EXPECT_EQ(b.GetCell(3, 4), kBlankCell);
    EXPECT_EQ(b.GetCellOr(0x1234, 3, 4), 0x1234);
    EXPECT_EQ(b.GetCell(80, 0), kBlankCell);
    EXPECT_EQ(b.GetCellOr(0x1234, 0, 25), 0x1234);
}

TEST(ScreenBuf, WriteCharsContinuesOnTheNextRowAndStopsAtTheLastCell)
{
    CScreenBuf b(4, 2);
    b.WriteChars(3, 0, 0x0700, bytesOf("ab"));
    EXPECT_EQ(b.GetCell(3, 0), 0x0761);
    EXPECT_EQ(b.GetCell(0, 1), 0x0762);
    b.WriteChars(2, 1, 0x0700, bytesOf("xyzzy"));
    EXPECT_EQ(b.GetCell(3, 1), 0x0779);
    EXPECT_EQ(b.GetCell(0, 0), kBlankCell);
}

TEST(ScreenBuf, InsertAndDeleteInTheLastColumnReplaceTheLastCell)
{
    for (bool insert : {true, false}) {
        CScreenBuf b(3, 1);
        b.WriteChars(0, 0, 0x0700, bytesOf("abc"));
        b.InsertDeleteChar(0x0720, insert, 2, 0);
        EXPECT_EQ(b.GetCell(0, 0), 0x0761);
        EXPECT_EQ(b.GetCell(1, 0), 0x0762);
        EXPECT_EQ(b.GetCell(2, 0), 0x0720) << insert;
    }
    CScreenBuf b(3, 1);
    b.WriteChars(0, 0, 0x0700, bytesOf("abc"));
    b.InsertDeleteChar(0x0720, false, 0, 0);
    EXPECT_EQ(b.GetCell(0, 0), 0x0762);
    EXPECT_EQ(b.GetCell(2, 0), 0x0720);
}

TEST(ScreenBuf, ResizeKeepsCellsAndTheStatusLine)
{
    CScreenBuf b(80, 25);
    for (uint16_t r = 0; r < 25; ++r)
        b.PutCell(0, r, Cell(0x0700 | ('A' + r)));
    EXPECT_TRUE(b.Resize(80, 25, 0x1F20, false));
    EXPECT_EQ(b.GetCell(1, 1), kBlankCell) << "same size changes nothing";

    EXPECT_TRUE(b.Resize(90, 30, 0x1F20, false));
    EXPECT_EQ(b.GetCell(0, 24), 0x0700 | ('A' + 24));
    EXPECT_EQ(b.GetCell(1, 0), kBlankCell) << "old zero cells come over as blanks";
    EXPECT_EQ(b.GetCell(85, 3), 0x1F20);
    EXPECT_EQ(b.GetCell(0, 29), 0x1F20);

    CScreenBuf s(80, 25);
    for (uint16_t r = 0; r < 25; ++r)
        s.PutCell(0, r, Cell(0x0700 | ('A' + r)));
    EXPECT_TRUE(s.Resize(80, 20, 0x1F20, true));
    EXPECT_EQ(s.GetCell(0, 18), 0x0700 | ('A' + 18));
    EXPECT_EQ(s.GetCell(0, 19), 0x0700 | ('A' + 24)) << "status line stays last";
}

TEST(ScreenBuf, RowsAreLimitedSoTheCellsFitIn64K)
{
    struct Case {
        uint16_t cols, rows, expected;
    };
    for (auto c : {Case{80, 1000, 409}, Case{1, 20000, 16383}, Case{80, 25, 25}, Case{200, 200, 163}}) {
        EXPECT_EQ(clampScreenRows(c.cols, c.rows), c.expected) << c.cols << "x" << c.rows;
        CScreenBuf b(c.cols, c.rows);
        EXPECT_EQ(b.rows(), c.expected);
    }
}

TEST(ScreenBuf, SwapAndInvertTwiceGivesTheCellsBack)
{
    CScreenBuf b(2, 2);
    b.PutCell(0, 0, 0x9A41);
    b.SwapInvertAttrs(3, false);
    EXPECT_EQ(b.GetCell(0, 0), 0xA141) << "colours swapped, intensity toggled";
    b.SwapInvertAttrs(3, false);
    EXPECT_EQ(b.GetCell(0, 0), 0x9A41);
    EXPECT_EQ(*b.CellPtr(1), kBlankCell) << "zero cells became explicit blanks";
}

TEST(ScreenBuf, ScrollWithTheStatusRowExcludedNeverTouchesIt)
{
    for (bool del : {true, false}) {
        CScreenBuf b(2, 4);
        for (uint16_t r = 0; r < 4; ++r)
            b.PutCell(0, r, Cell('0' + r));
        b.ScrollLines(0x0720, del, 0, true);
        EXPECT_EQ(b.GetCell(0, 3), '3');
        EXPECT_EQ(b.GetCell(0, del ? 2 : 0), 0x0720);
        EXPECT_EQ(b.GetCell(0, del ? 0 : 1), del ? '1' : '0');
    }
}

TEST(ScreenBuf, ClearToEndFillsFromTheColumnAndTheRowsBelow)
{
    CScreenBuf b(4, 4);
    b.ClearToEnd(2, 1, true, 0x0741);
    EXPECT_EQ(b.GetCell(1, 1), kBlankCell);
    EXPECT_EQ(b.GetCell(2, 1), 0x0741);
    EXPECT_EQ(b.GetCell(0, 2), 0x0741);
    EXPECT_EQ(b.GetCell(0, 3), kBlankCell);
}

TEST(ScreenBuf, RectanglesAreClippedToTheBuffer)
{
    CScreenBuf b(4, 3);
    const Cell block[] = {1, 2, 3, 4, 5, 6};
    b.PutRect(block, {2, 1, 4, 2}); // three wide, clipped to two
    EXPECT_EQ(b.GetCell(2, 1), 1);
    EXPECT_EQ(b.GetCell(3, 1), 2);
    EXPECT_EQ(b.GetCell(2, 2), 3) << "the clipped width is the source's row length";
    Cell out[4]{};
    EXPECT_EQ(b.GetRect(out, {2, 1, 3, 2}), out);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(b.GetRect(out, {5, 0, 6, 1}), nullptr);
}
