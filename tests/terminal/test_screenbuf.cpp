// The screen buffer's cell rules: blank reading of zero cells, runs that wrap, edits at the
// edges, resizing with a status line, the size limit, attribute swaps and scrolling.
#include "terminal/CScreenBuf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "TerminalTestSupport.h"

using namespace terminal;
using terminal::test::bytesOf;

// Cells never written and positions outside the buffer read alike: as a blank, or as the caller's
// default. Column 80 and row 25 are the first ones outside, since both count from 0.
TEST(ScreenBuf, UnwrittenCellsReadBlankOrTheGivenDefault)
{
    CScreenBuf b(80, 25);
    EXPECT_EQ(b.GetCell(3, 4), kBlankCell);
    EXPECT_EQ(b.GetCellOr(0x1234, 3, 4), 0x1234);
    EXPECT_EQ(b.GetCell(80, 0), kBlankCell);
    EXPECT_EQ(b.GetCellOr(0x1234, 0, 25), 0x1234);
}

// From column 3 of 4, 'a' fills the row and 'b' starts the next. Of "xyzzy" only 'x' and 'y' fit
// before the end; the rest is dropped and must not come round to the top left cell.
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

// At the last column there is nothing to the right to shift, so insert and delete both leave "ab"
// and the fill cell. Deleting at column 0 shows the normal case: "abc" becomes "bc" and the fill
// cell.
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
    // Cell (1,1) was never written. Had the call rebuilt the buffer with its fill, this would read
    // 0x1F20.
    EXPECT_EQ(b.GetCell(1, 1), kBlankCell) << "same size changes nothing";

    // Growing keeps each old cell at its column and row. Only the new columns and rows get the
    // fill, and old unwritten cells keep reading as blanks, so the fill colour does not leak into
    // the old area.
    EXPECT_TRUE(b.Resize(90, 30, 0x1F20, false));
    EXPECT_EQ(b.GetCell(0, 24), 0x0700 | ('A' + 24));
    EXPECT_EQ(b.GetCell(1, 0), kBlankCell) << "old zero cells come over as blanks";
    EXPECT_EQ(b.GetCell(85, 3), 0x1F20);
    EXPECT_EQ(b.GetCell(0, 29), 0x1F20);

    CScreenBuf s(80, 25);
    for (uint16_t r = 0; r < 25; ++r)
        s.PutCell(0, r, Cell(0x0700 | ('A' + r)));
    // With a status line the last row is moved and not cut: rows 0 to 18 keep 'A' to 'S', row 19
    // gets 'Y' from old row 24, and old rows 19 to 23 are lost.
    EXPECT_TRUE(s.Resize(80, 20, 0x1F20, true));
    EXPECT_EQ(s.GetCell(0, 18), 0x0700 | ('A' + 18));
    EXPECT_EQ(s.GetCell(0, 19), 0x0700 | ('A' + 24)) << "status line stays last";
}

// At two bytes a cell, 409 rows of 80 take 65440 bytes, and one more would take 65600, above
// 65536. One column hits a separate limit of 16383 rows long before the bytes run out. The
// constructor has to apply the same limit as the function.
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

// Only the three colour bits of each half trade places; bits 0x80 and 0x08 stay put. So 9A becomes
// A9, and toggling 0x08 gives A1; the second pass goes A1, 92, 9A. Swapping whole halves would
// give the same first result but not come back.
TEST(ScreenBuf, SwapAndInvertTwiceGivesTheCellsBack)
{
    CScreenBuf b(2, 2);
    b.PutCell(0, 0, 0x9A41);
    b.SwapInvertAttrs(3, false);
    EXPECT_EQ(b.GetCell(0, 0), 0xA141) << "colours swapped, intensity toggled";
    b.SwapInvertAttrs(3, false);
    EXPECT_EQ(b.GetCell(0, 0), 0x9A41);
    EXPECT_EQ(b.GetCell(1, 0), kBlankCell) << "zero cells became explicit blanks";
}

// Rows hold '0' to '3', and the last is the status row. Deleting leaves '1', '2', fill; inserting
// leaves fill, '0', '1'. Row 3 keeps '3' both times, so the fill row goes above it and not to the
// end of the buffer.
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

// Row 1 is filled from column 2 on and row 2 in full. The `true` leaves out the last row, which is
// why row 3 stays blank.
TEST(ScreenBuf, ClearToEndFillsFromTheColumnAndTheRowsBelow)
{
    CScreenBuf b(4, 4);
    b.ClearToEnd(2, 1, true, 0x0741);
    EXPECT_EQ(b.GetCell(1, 1), kBlankCell);
    EXPECT_EQ(b.GetCell(2, 1), 0x0741);
    EXPECT_EQ(b.GetCell(0, 2), 0x0741);
    EXPECT_EQ(b.GetCell(0, 3), kBlankCell);
}

// Both corners of a rectangle belong to it. Columns 2 to 4 are cut to 2 and 3, and the source is
// then read two cells per row, so row 2 starts with the third cell and the 5 and 6 are not used. A
// caller has to lay out its cells for the clipped width.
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
    // A rectangle wholly outside gives null and not the caller's buffer, so the result must be
    // checked before use.
    EXPECT_EQ(b.GetRect(out, {5, 0, 6, 1}), nullptr);
}

namespace {
constexpr uint16_t kCols = 5, kRows = 4;

// The cells of a screen read in screen order, as rows after rows.
std::vector<Cell> screenCells(const CScreenBuf &b)
{
    // Reading through GetCell tests the mapping from screen row to stored row along with the
    // content.
    std::vector<Cell> cells;
    for (uint16_t r = 0; r < b.rows(); ++r)
        for (uint16_t c = 0; c < b.cols(); ++c)
            cells.push_back(b.GetCell(c, r));
    return cells;
}
} // namespace

// Whole-screen scrolls turn the rows' ring; every operation afterwards must find the rows where
// a buffer that moved its cells has them. The peer is a plain vector of rows.
TEST(ScreenBuf, EveryOperationAfterWholeScreenScrollsSeesTheRowsInScreenOrder)
{
    using Rows = std::vector<std::vector<Cell>>;
    // The 20 cells get the characters 'A' to 'T', each once, so a cell that ends up in the wrong
    // place cannot pass for the right one. The same value goes to buffer and model.
    auto fill = [](CScreenBuf &b, Rows &model) {
        model.assign(kRows, std::vector<Cell>(kCols));
        for (uint16_t r = 0; r < kRows; ++r)
            for (uint16_t c = 0; c < kCols; ++c)
                b.PutCell(c, r, model[r][c] = Cell(0x0700 | (r * kCols + c + 'A')));
    };
    // Scrolling up drops the first row and adds a filled one at the end; scrolling down does the
    // opposite. The rows really move here, so the model has no ring that could go wrong in the
    // same way.
    auto scrollModel = [](Rows &model, bool deleteLine, Cell cell) {
        if (deleteLine) {
            model.erase(model.begin());
            model.emplace_back(kCols, cell);
        } else {
            model.pop_back();
            model.insert(model.begin(), std::vector<Cell>(kCols, cell));
        }
    };
    auto flat = [](const Rows &model) {
        std::vector<Cell> cells;
        for (const auto &row : model)
            cells.insert(cells.end(), row.begin(), row.end());
        return cells;
    };
    // Each case states one operation twice, once for the buffer and once as plain row edits. The
    // two have to describe the same change, whatever the rows contain at that time.
    struct Case {
        const char *name;
        std::function<void(CScreenBuf &)> onBuffer;
        std::function<void(Rows &)> onModel;
    };
    // The edits run on scrolled content, so they must not assume the original letters. The masked
    // replacement works because neither attribute in use, 0x07 or 0x02, has bit 0x0800; only the
    // cell it writes itself matches.
    const Case cases[] = {
        {"write across a row end", [](CScreenBuf &b) { b.WriteChars(3, 1, 0x0100, bytesOf("wxyz")); },
         [](Rows &m) { m[1][3] = 0x0177; m[1][4] = 0x0178; m[2][0] = 0x0179; m[2][1] = 0x017A; }},
        {"write past the last cell", [](CScreenBuf &b) { b.WriteChars(4, 3, 0x0100, bytesOf("wx")); },
         [](Rows &m) { m[3][4] = 0x0177; }},
        {"delete a line inside", [](CScreenBuf &b) { b.ScrollLines(0x0120, true, 1, false); },
         [](Rows &m) { m.erase(m.begin() + 1); m.emplace_back(kCols, 0x0120); }},
        {"insert a line inside", [](CScreenBuf &b) { b.ScrollLines(0x0120, false, 1, false); },
         [](Rows &m) { m.pop_back(); m.insert(m.begin() + 1, std::vector<Cell>(kCols, 0x0120)); }},
        {"scroll above the status row", [](CScreenBuf &b) { b.ScrollLines(0x0120, true, 0, true); },
         [](Rows &m) { m.erase(m.begin()); m.insert(m.begin() + 2, std::vector<Cell>(kCols, 0x0120)); }},
        {"fill a rectangle", [](CScreenBuf &b) { b.FillRect(1, 2, 3, 2, 0x0130); },
         [](Rows &m) { for (int r : {2, 3}) for (int c : {1, 2, 3}) m[r][c] = 0x0130; }},
        {"clear to the end", [](CScreenBuf &b) { b.ClearToEnd(2, 1, false, 0x0130); },
         [](Rows &m) { for (int r = 1; r < kRows; ++r) for (int c = r == 1 ? 2 : 0; c < kCols; ++c) m[r][c] = 0x0130; }},
        {"insert a character", [](CScreenBuf &b) { b.InsertDeleteChar(0x0130, true, 1, 3); },
         [](Rows &m) { m[3].pop_back(); m[3].insert(m[3].begin() + 1, 0x0130); }},
        {"invert the attributes", [](CScreenBuf &b) { b.SwapInvertAttrs(2, true); },
         [](Rows &m) { for (int r = 0; r + 1 < kRows; ++r) for (Cell &c : m[r]) c ^= 0x0800; }},
        {"replace the masked cells", [](CScreenBuf &b) { b.PutCell(0, 0, 0x0F41); b.ReplaceMasked(0x0120, false, 0x0800); },
         [](Rows &m) { m[0][0] = 0x0120; }},
        {"copy a rectangle out and back", [](CScreenBuf &b) {
             // Four cells for a two by two block, held row after row: the top left corner is
             // copied to the bottom right one, and may come from rows that are not neighbours in
             // the ring.
             Cell block[4];
             b.GetRect(block, {0, 0, 1, 1});
             b.PutRect(block, {3, 2, 4, 3});
         },
         [](Rows &m) { m[2][3] = m[0][0]; m[2][4] = m[0][1]; m[3][3] = m[1][0]; m[3][4] = m[1][1]; }},
        {"clone", [](CScreenBuf &b) {
             // The original is overwritten between the two copies, so the clone has to own its
             // cells. The model does nothing, since the screen must end up as it was.
             CScreenBuf copy;
             copy.Clone(b);
             b.FillRect(0, 0, kCols, kRows, 0x0120);
             b.CopyFrom(copy);
         },
         [](Rows &) {}},
    };
    for (const Case &k : cases) {
        // With four rows, 0 turns is the unturned ring, 4 brings it full circle and 5 goes one
        // past that. Twelve cases, six turn counts and two directions make 144 runs, each on a new
        // buffer.
        for (int turns = 0; turns <= kRows + 1; ++turns) {
            for (bool deleteLine : {true, false}) {
                CScreenBuf b(kCols, kRows);
                Rows model;
                fill(b, model);
                for (int t = 0; t < turns; ++t) {
                    // Each scroll brings in a different letter, so the order of the scrolled-in
                    // rows is checked too.
                    b.ScrollLines(Cell(0x0200 | ('a' + t)), deleteLine, 0, false);
                    scrollModel(model, deleteLine, Cell(0x0200 | ('a' + t)));
                }
                k.onBuffer(b);
                k.onModel(model);
                ASSERT_EQ(screenCells(b), flat(model))
                    << k.name << " after " << turns << (deleteLine ? " scrolls up" : " scrolls down");
            }
        }
    }
}
