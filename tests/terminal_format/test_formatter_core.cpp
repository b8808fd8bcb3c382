// The formatter's layout on a monospace model: word wrap (forward and reverse), alignment
// edges, justification, clipping, runs, rectangles flowing into each other and onto new pages,
// page rules, tables and units.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "ModelDevice.h"
#include "terminal/Units.h"

using namespace terminal;
using namespace fmttest;

namespace {

// A formatter on page 1 writing into one rectangle.
struct Page {
    // The device is declared before the window because members are built in this order: the window
    // is made from the device, and f then refers into the window. Moving a line up would bind to
    // something not yet built.
    ModelDevice dc;
    PageWindow window{dc};
    CTextFormatter &f = window.formatter;

    // A rectangle of page 1 (and of later pages by its parity flags).
    explicit Page(PixelRect rect, uint16_t align = kAlignLeft, uint16_t flags = kDefaultRectFlags)
    {
        window.begin();
        // The numbers after the area are index 1, first page 1 and last page 0. A last page of 0
        // sets no end: with odd or even page flags the rectangle goes on applying to later pages,
        // and without them it is for its first page alone.
        f.AddPrintRect(&dc, rect, 1, 1, 0, flags);
        f.GoToPrintRect(1, &dc, 1);
        f.SetTextAlign(align, &dc);
    }
    std::vector<std::string> flushed()
    {
        // The flush writes the line that is still open. The result then holds whatever the device
        // has received since it was made, including lines that wrapping wrote earlier.
        f.Flush(&dc);
        return dc.lines();
    }
};

using Lines = std::vector<std::string>;

// A page whose formatter wraps forward (the default) or in reverse, as the program's question
// answers when the formatter is made.
struct WrapPage : Page {
    // The question has to be in place before the formatter exists, and base classes are built
    // before the body of WrapPage runs. So it is set while the argument for Page is being worked
    // out, and the rectangle passes through unchanged.
    static PixelRect asked(PixelRect rect, bool forward)
    {
        CTextFormatter::SetWrapMethodQuestion([forward] { return forward; });
        return rect;
    }
    WrapPage(PixelRect rect, bool forward) : Page(asked(rect, forward))
    {
        // The question belongs to the class, not to one formatter, so it is cleared again.
        // Otherwise a later plain Page would take this method instead of the default.
        CTextFormatter::SetWrapMethodQuestion(nullptr);
    }
};

TEST(FormatterWrap, SplitsAtBlanksAndCarriesTheRest)
{
    // With 11 columns, "aaaa bbbb cccc" needs 14, so the line breaks after bbbb and the blank
    // there is dropped. A word without blanks is cut at the column: c to p is 14 letters, which 5
    // columns split into 5, 5 and 4. Blanks inside a line are kept, so "one  two" fills 8 columns
    // with both of its blanks, while the three blanks at the break vanish.
    struct Case {
        std::string text;
        int columns;
        Lines lines;
    } cases[] = {
        {"aaaa bbbb cccc", 11, {"aaaa bbbb", "cccc"}},
        {"aaaa bbbb cccc", 9, {"aaaa bbbb", "cccc"}}, // a line exactly as wide as the rectangle
        {std::string(40, 'x'), 30, {std::string(30, 'x'), std::string(10, 'x')}},
        {"ab cdefghijklmnop", 5, {"ab", "cdefg", "hijkl", "mnop"}},
        {"one  two   three", 8, {"one  two", "three"}},
    };
    // Both methods give the same lines.
    for (const bool forward : {true, false})
        for (const Case &c : cases) {
            WrapPage page({0, 0, c.columns * kCharWidth, 1000}, forward);
            page.window.text(c.text);
            EXPECT_EQ(page.flushed(), c.lines) << c.text << (forward ? " forward" : " reverse");
            // The last line is written by the flush and not by a step to a next row, so the rows
            // are one fewer than the lines.
            EXPECT_EQ(page.window.rows, int(c.lines.size()) - 1) << c.text << (forward ? " forward" : " reverse");
        }
}

TEST(FormatterWrap, ThreeWordsSendOneNextRowAndTheThirdWordHasNoLeadingBlank)
{
    for (const bool forward : {true, false}) {
        WrapPage page({0, 0, 9 * kCharWidth, 1000}, forward);
        page.window.text("aaaa bbbb cccc");
        EXPECT_EQ(page.window.rows, 1);
        // Nothing is flushed here: the third word still waits in the open line, and the device
        // holds just the line that wrapping completed.
        EXPECT_EQ(page.f.line().currLine, "cccc");
        EXPECT_EQ(page.dc.lines(), Lines{"aaaa bbbb"});
    }
}

TEST(FormatterWrap, RectangleNarrowerThanOneCharacterGetsOneCharacterPerLine)
{
    for (const bool forward : {true, false}) {
        // Half a character's width fits no letter, yet wrapping must still move forward, so a line
        // takes one character at the least. The seven characters give six lines because the blank
        // between c and d is used up by a break and makes no line of its own.
        WrapPage page({0, 0, kCharWidth / 2, 100000}, forward);
        page.window.text("abc def");
        EXPECT_EQ(page.flushed(), (Lines{"a", "b", "c", "d", "e", "f"})) << (forward ? "forward" : "reverse");
    }
}


// Forward wrapping measures from the line's start and leaves a line that fits open; reverse
// wrapping takes a word off first. The method is the one the question answered when the
// formatter was made (forward without a question).
TEST(FormatterWrap, WrappingALineThatFitsWritesNothingForwardAndTheFirstWordsInReverse)
{
    // An empty optional stands for a formatter made with no question set, which is a different
    // path from a question that answers true, though both must wrap forward.
    struct Case {
        std::optional<bool> forward;
        Lines written;
        std::string open;
    } cases[] = {
        {std::nullopt, {}, "short line"},
        {true, {}, "short line"},
        {false, {"short"}, "line"},
    };
    const auto wrap = [](Page &page, const Case &c) {
        page.f.SetClipRect(&page.dc, nullptr); // the page: the text fits easily
        page.window.text("short line");
        // The wrap is called directly and no flush follows, so what the device holds afterwards
        // was written by wrapping alone. Forward leaves "short line" open, while reverse writes
        // "short" and keeps "line".
        page.f.WrapLine(&page.dc);
        EXPECT_EQ(page.dc.lines(), c.written);
        EXPECT_EQ(page.f.line().currLine, c.open);
    };
    for (const Case &c : cases) {
        const PixelRect rect{0, 0, 200, 1000};
        if (c.forward) {
            WrapPage page(rect, *c.forward);
            wrap(page, c);
        } else {
            // A plain Page leaves the question alone, so this case counts on WrapPage having
            // cleared it in its constructor.
            Page page(rect);
            wrap(page, c);
        }
    }
}

TEST(FormatterAlign, EdgesOfLeftCentredAndRightLines)
{
    // The rectangle is 300 pixels wide and "abc" is 30. Centred from X 0 it starts at 100 + 135 =
    // 235; from X 50 it is centred in the 250 pixels that remain, at 150 + 110 = 260.
    // Right-aligned it starts at 400 - 30 = 370 for both values of X.
    const PixelRect rect{100, 0, 400, 1000};
    struct Case {
        uint16_t align;
        int X;
        int expectedX;
    } cases[] = {
        {kAlignLeft, 0, 100},
        {kAlignLeft, 50, 150},
        {kAlignCentered, 0, 100 + (300 - 30) / 2},
        {kAlignRight, 0, 370},
        // A line that starts right of the edge still ends at the rectangle's right edge.
        {kAlignRight, 50, 370},
        {kAlignCentered, 50, 150 + (300 - 50 - 30) / 2},
    };
    for (const Case &c : cases) {
        Page page(rect, c.align);
        // X counts from the rectangle's left edge and not from the page's, so 50 means pixel 150
        // here.
        page.f.SetXY(c.X, 0, &page.dc);
        page.window.text("abc");
        page.flushed();
        ASSERT_EQ(page.dc.written.size(), 1u);
        EXPECT_EQ(page.dc.written[0].x, c.expectedX) << c.align << " X=" << c.X;
    }
}

TEST(FormatterAlign, JustifiedLinesReachTheRightEdgeAndTheLastLineIsLeft)
{
    // Four pairs with their blanks take 110 of the 125 pixels and a fifth would need 140, so the
    // lines are "aa bb cc dd", "ee ff gg hh" and "ii". The first two have 15 pixels to spread over
    // their three blanks.
    Page page({0, 0, 125, 1000}, kAlignJustified | kAlignClip); // clip is refused with justify
    page.window.text("aa bb cc dd ee ff gg hh ii");
    page.flushed();
    const auto &w = page.dc.written;
    ASSERT_GE(w.size(), 3u);
    // The loop stops before the last line, which ends the paragraph and is checked on its own
    // below.
    for (size_t i = 0; i + 1 < w.size(); ++i) {
        EXPECT_EQ(w[i].x, 0) << w[i].text;
        EXPECT_EQ(w[i].x + w[i].advance, 125) << w[i].text;
    }
    EXPECT_EQ(w.back().text, "ii");
    EXPECT_EQ(w.back().advance, 20); // left-aligned, not stretched
}

TEST(FormatterAlign, JustifiedLineWithoutBlanksStaysLeft)
{
    // Five letters fill 50 of the 55 pixels. With no blank to widen, the 5 spare pixels stay at
    // the right, so the advance is 50 and not 55.
    Page page({0, 0, 55, 1000}, kAlignJustified);
    page.window.text("abcdefghij");
    page.flushed();
    ASSERT_EQ(page.dc.written.size(), 2u);
    EXPECT_EQ(page.dc.written[0].advance, 50);
}

TEST(FormatterClip, ClippedLineDropsWhatDoesNotFit)
{
    // Five of the twelve letters fit. The other seven must neither start a row nor wait as wrapped
    // text, or they would turn up on a later line.
    Page page({0, 0, 50, 1000}, kAlignClip);
    page.window.text("abcdefghijkl");
    EXPECT_EQ(page.window.rows, 0);
    EXPECT_EQ(page.flushed(), Lines{"abcde"});
    EXPECT_TRUE(page.f.wrappedText().empty());
}

TEST(FormatterRuns, OpaqueRunAfterSlantedRunSparesTheOverhang)
{
    Page page({0, 0, 1000, 1000});
    LogFont italic;
    italic.face = "Courier New";
    italic.italic = true;
    page.f.SetFont(&page.dc, italic, true);
    page.window.text("ab");
    LogFont upright = italic;
    upright.italic = false;
    page.f.SetFont(&page.dc, upright, true);
    page.window.text("cd");
    page.flushed();
    // The upright "cd" comes out in two pieces. An opaque background under "c" would paint over
    // the part of the slanted "b" that leans into its cell, so "c" is written transparent and "d"
    // opaque. "d" starts at 30, after three characters of 10 pixels.
    const auto &w = page.dc.written;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1].text, "c");
    EXPECT_EQ(w[1].bkMode, TRANSPARENT);
    EXPECT_EQ(w[2].text, "d");
    EXPECT_EQ(w[2].bkMode, OPAQUE);
    EXPECT_EQ(w[2].x, 30);
}

TEST(FormatterRuns, SameColourTwiceStartsNoRun)
{
    Page page({0, 0, 1000, 1000});
    page.window.text("a");
    page.f.SetTextColor(&page.dc, RGB(255, 0, 0), true);
    page.window.text("b");
    // Setting the colour that is already in force must leave the open run as it is, so "b" and "c"
    // share one run and "a" has the other.
    page.f.SetTextColor(&page.dc, RGB(255, 0, 0), true);
    page.window.text("c");
    EXPECT_EQ(page.f.line().runs.size(), 2u);
}

TEST(FormatterRuns, RotatedRunIsMeasuredByItsProjection)
{
    ModelDevice dc;
    LogFont lf;
    lf.face = "Courier New";
    // Four characters are 40 pixels long. Turned by 90 degrees they add nothing to the width and
    // 40 to the height, and the shift of -40 is the way the text climbs, as y grows downwards.
    const RunMeasure m = MeasureRun(dc, lf, 90, "abcd");
    EXPECT_EQ(m.size.width, 0);
    EXPECT_EQ(m.size.height, kLineHeight + 40);
    EXPECT_EQ(m.yShift, -40);
}

TEST(FormatterRects, TooTallLineGoesOnInTheNextRectangle)
{
    // The first rectangle lies low on the page but is only 10 pixels high: no line fits.
    Page page({0, 2000, 500, 2010}, kAlignLeft, kRectFlowsOn | kRectTakesFlow);
    // The second rectangle lies higher on the page than the first. The line's position must
    // therefore be taken anew from the rectangle it enters and not carried on from y 2000.
    page.f.AddPrintRect(&page.dc, {0, 100, 500, 300}, 2, 1, 0, kRectFlowsOn | kRectTakesFlow);
    page.f.GoToPrintRect(1, &page.dc, 1);
    page.window.text("text");
    page.flushed();
    ASSERT_EQ(page.dc.written.size(), 1u);
    // The whole line inside the rectangle: from its top above the baseline to its descent.
    EXPECT_GE(page.dc.written[0].y - (kLineHeight - kDescent), 100);
    EXPECT_LE(page.dc.written[0].y + kDescent, 300);
}

TEST(FormatterPages, FullPageRectangleFlowsOntoNewPages)
{
    // Five rows fill the rectangle, so twelve lines spread as 5, 5 and 2. The default flags let it
    // apply to later pages, where the text goes on in the same area.
    Page page({0, 0, 500, 5 * kLineHeight});
    for (int i = 0; i < 12; ++i) {
        page.window.text("line " + std::to_string(i));
        page.window.nextRow();
    }
    page.flushed();
    // Pages count from 1, so the first slot stays 0 and the slots 1 to 3 take the three pages.
    std::vector<int> perPage(4);
    for (const Written &w : page.dc.written)
        ++perPage[size_t(w.page)];
    EXPECT_EQ(perPage, (std::vector<int>{0, 5, 5, 2}));
    EXPECT_EQ(page.f.GetPageNumber(), 3);
}

TEST(FormatterPages, NewPageGoesToTheFirstRectangleThatApplies)
{
    Page page({0, 0, 500, 500});
    page.f.AddPrintRect(&page.dc, {0, 600, 500, 900}, 2, 1, 0, kDefaultRectFlags);
    page.f.AddPrintRect(&page.dc, {0, 1000, 500, 1300}, 3, 1, 0, kRectTakesFlow); // page 1 only
    // Adding rectangles 2 and 3 leaves the current one as it was, so the new page below starts
    // from rectangle 1.
    ASSERT_EQ(page.f.GetCurrRect()->index, 1);
    page.window.newPage();
    EXPECT_EQ(page.f.GetCurrRect()->index, 1);
    // With 0 as the last argument the choice does not outlast the page: the text has moved to
    // rectangle 2, but the new page starts in rectangle 1 again.
    page.f.GoToPrintRect(2, &page.dc, 0);
    page.window.newPage();
    EXPECT_EQ(page.f.GetCurrRect()->index, 1);
    // Chosen for the page by the caller: it stays.
    page.f.GoToPrintRect(2, &page.dc, 1);
    page.f.AdvancePage(&page.dc, 0);
    EXPECT_EQ(page.f.GetCurrRect()->index, 2);
}

TEST(FormatterPages, FullRectangleContinuesInTheNextThatTakesText)
{
    // The two flags are split on purpose: the first rectangle may pass text on and the second may
    // receive it. Both hold two rows, so rows 1 and 2 stay at x 0, rows 3 and 4 go to x 1000, and
    // no page is turned.
    Page page({0, 0, 500, 2 * kLineHeight}, kAlignLeft, kRectFlowsOn);
    page.f.AddPrintRect(&page.dc, {1000, 0, 1500, 2 * kLineHeight}, 2, 1, 0, kRectTakesFlow);
    page.f.GoToPrintRect(1, &page.dc, 1);
    for (int i = 0; i < 4; ++i) {
        page.window.text("row");
        page.window.nextRow();
    }
    page.flushed();
    ASSERT_EQ(page.dc.written.size(), 4u);
    EXPECT_EQ(page.dc.written[1].x, 0);
    EXPECT_EQ(page.dc.written[2].x, 1000);
    EXPECT_EQ(page.dc.written[3].x, 1000);
    EXPECT_EQ(page.dc.written[2].page, 1);
}

TEST(FormatterPages, RulesOfOddEvenAndOnePageRectangles)
{
    // The first page counts whatever its parity: a rectangle for odd pages that begins on page 2
    // applies to 2, then to 3 and 5. A last page of 0 leaves the end open when a parity flag is
    // set; with no flag the rectangle covers its first page alone and has expired by page 2. A
    // last page of 3 ends the fourth case after three pages.
    struct Case {
        int first, last;
        uint16_t flags;
        std::vector<bool> appliesOnPages1to5;
        bool expiresOnPage2;
    } cases[] = {
        {2, 0, kRectOddPages, {false, true, true, false, true}, false},
        {1, 0, 0, {true, false, false, false, false}, true},
        {0, 0, kRectEvenPages, {false, true, false, true, false}, false},
        {1, 3, kRectEvenPages | kRectOddPages, {true, true, true, false, false}, false},
    };
    for (const Case &c : cases) {
        // The rule is asked of a bare rectangle with no formatter around it, so the answer depends
        // on the page numbers and flags alone.
        CPrtRect rect({0, 0, 10, 10}, 1, c.first, c.last, c.flags);
        for (int page = 1; page <= 5; ++page)
            EXPECT_EQ(rect.AppliesTo(page, false), c.appliesOnPages1to5[size_t(page - 1)])
                << c.first << "-" << c.last << " flags " << c.flags << " page " << page;
        EXPECT_EQ(rect.IsExpired(2), c.expiresOnPage2);
    }
    // A one-page rectangle is gone once page 2 begins.
    Page page({0, 0, 100, 100}, kAlignLeft, 0);
    EXPECT_TRUE(page.f.GoToPrintRect(1, &page.dc, 1));
    page.window.newPage();
    EXPECT_FALSE(page.f.GoToPrintRect(1, &page.dc, 1)) << "the host can no longer go to it";
}

TEST(FormatterRects, ReplacingARectangleWritesItsPendingLine)
{
    Page page({0, 0, 500, 500});
    page.window.text("pending");
    // The new rectangle has index 1, the one in use, so it takes that rectangle's place. The open
    // line was laid out for the old area and must be written before the area goes; the test calls
    // no flush, so the replacement has to do it.
    page.f.AddPrintRect(&page.dc, {0, 600, 500, 900}, 1, 0, 0, kDefaultRectFlags);
    EXPECT_EQ(page.dc.lines(), Lines{"pending"});
}

TEST(FormatterTables, FieldsGoIntoTheirCellsAndTheRowAdvancesTogether)
{
    Page page({0, 0, 1500, 2000});
    for (int i = 4; i <= 6; ++i)
        page.f.AddPrintRect(&page.dc, {(i - 4) * 500, 0, (i - 4) * 500 + 400, 2000}, i, 0, 0,
                            kDefaultRectFlags | kRectTableCell);
    ASSERT_TRUE(page.f.GoToPrintRect(4, &page.dc, 1));
    // The fields are split at the bar and lose the blanks around them, so " alpha " reaches its
    // cell as "alpha". Consecutive fields go to rectangles 4, 5 and 6.
    page.f.PrintInRects(&page.dc, " alpha | beta|gamma ", '|');
    page.f.PrintInRects(&page.dc, "one|two", '|');
    page.flushed();
    EXPECT_EQ(page.window.texts, (std::vector<std::string>{"alpha", "beta", "gamma", "one", "two"}));
    // There are five texts but six ends: two rows of three cells, though the second row has no
    // field for its third cell.
    EXPECT_EQ(page.window.endRects, 6);
    std::vector<std::tuple<int, int, std::string>> got;
    for (const Written &w : page.dc.written)
        got.emplace_back(w.x, w.y, w.text);
    // Each row's baseline leaves its descenders inside the row.
    const int row1 = kLineHeight - kDescent, row2 = 2 * kLineHeight - kDescent;
    // Fields of one row share a baseline, and the second row lies one line height lower in its
    // cells. Were the cells to advance separately, "two" could stand at another height than "one".
    EXPECT_EQ(got, (std::vector<std::tuple<int, int, std::string>>{
                       {0, row1, "alpha"}, {500, row1, "beta"}, {1000, row1, "gamma"},
                       {0, row2, "one"}, {500, row2, "two"}}));
}

TEST(FormatterTables, SeparatorWidthFollowsTheRowHeight)
{
    // Rows of 40 pixels and more get a 20 pixel separator. Just below, at 39, it drops to 3, and
    // it stays at 1 for the lowest rows instead of vanishing. The extra height also has 5 pixels
    // of space, so a row of 50 grows by 25.
    ModelDevice dc;
    CPrtRect cell({0, 0, 100, 100}, 1, 0, 0, kRectRowSeparator | kRectTableCell);
    for (auto [height, width] : {std::pair{50, 20}, {40, 20}, {39, 3}, {12, 1}, {5, 1}}) {
        int extra = 0;
        // Cleared for each height, so that the one separator checked below belongs to this pass.
        dc.separators.clear();
        cell.DrawSeparator(dc, 0, height, extra);
        ASSERT_EQ(dc.separators.size(), 1u);
        EXPECT_EQ(dc.separators[0].second, width) << height;
        EXPECT_EQ(extra, width + 5);
    }
}

TEST(Units, ConvertToDevicePixelsAndClampToTheDevice)
{
    // The device is 2480 by 3508 pixels at 300 dots per inch with cells of 31 by 60. So 720 tenths
    // of a point are 72 points, one inch or 300 pixels; 10 millimetres are 118.1 pixels, cut to
    // 118; and 3 by 2 cells are 93 by 120.
    const UnitDevice d{2480, 3508, 300, 300, 31, 60};
    struct Case {
        uint32_t unit;
        int x, y;
        int expectX, expectY;
    } cases[] = {
        {kUnitTenthPoints, 720, 72, 300, 30},
        {kUnitMillimetres, 254, 10, 2480, 118}, // 3000 pixels, clamped to the page
        {kUnitInches, 2, 1, 600, 300},
        {kUnitCells, 3, 2, 93, 120},
        {kUnitPixels, 7, -9, 7, -9},
        {kUnitTenthPoints, -720, 0, -300, 0}, // by magnitude, sign kept
    };
    for (const Case &c : cases) {
        int x = c.x, y = c.y;
        ConvertUnits(d, c.unit, &x, &y, nullptr, nullptr);
        EXPECT_EQ(x, c.expectX) << c.unit;
        EXPECT_EQ(y, c.expectY) << c.unit;
    }
    // The span would run from 2000 to 3000, past the device's edge at 2480, so the width is cut to
    // the 480 pixels left while the position stays.
    int x = 2000, width = 1000;
    ConvertUnits(d, kUnitPixels, &x, nullptr, &width, nullptr);
    EXPECT_EQ(width, 480);
    // A host's position and size at the ends of the int range are held at the farthest pixel.
    int farX = -0x7FFFFFFF, wide = 0x7FFFFFFF, farY = INT_MIN + 1, negative = -0x7FFFFFFF;
    // Sizes are held in both directions like positions, so a negative width or height keeps its
    // sign.
    ConvertUnits(d, kUnitPixels, &farX, &farY, &wide, &negative);
    EXPECT_EQ(farX, -kFarthestPixel);
    EXPECT_EQ(farY, -kFarthestPixel);
    EXPECT_EQ(wide, kFarthestPixel);
    EXPECT_EQ(negative, -kFarthestPixel);
    // No position is passed, so the width is limited by the whole device.
    int inches = 0x7FFFFFFF;
    ConvertUnits(d, kUnitInches, nullptr, nullptr, &inches, nullptr);
    EXPECT_EQ(inches, d.width);
    // And the far edge of such a span stays an int.
    EXPECT_EQ(FarEdge(3, 4), 7);
    // The sum, -2181432839, is below the smallest int, so the edge is held there instead of
    // wrapping round to a positive number.
    EXPECT_EQ(FarEdge(-2080374784, -101058055), INT_MIN);
    EXPECT_EQ(FarEdge(0x7FFFFFFE, 5), INT_MAX);
}

TEST(Units, UnitWordsAndAngles)
{
    // The unit and the angle are separate parts of the word, and a part left at zero is filled
    // from the default. Naming cells keeps the default's angle part, and naming radians keeps its
    // millimetres.
    EXPECT_EQ(MergeUnitWord(kDefaultUnitWord, 0), kDefaultUnitWord);
    EXPECT_EQ(MergeUnitWord(kDefaultUnitWord, kUnitCells), 0x80000000u | kUnitCells);
    EXPECT_EQ(MergeUnitWord(kDefaultUnitWord, kAngleRadians), kAngleRadians | kUnitMillimetres);
    int16_t angle = 3;
    // Three radians are 171.9 degrees; the fraction is cut and not rounded, which gives 171.
    AngleToDegrees(kAngleRadians | 1, 0, angle);
    EXPECT_EQ(angle, 171);
    angle = 3;
    AngleToDegrees(1, kDefaultUnitWord, angle); // degrees already
    EXPECT_EQ(angle, 3);
}

} // namespace
