// Whole layouts through the renderer into PDF files, read back with poppler's tools: the
// edges of left, centred, right and justified lines, word wrap against fold -s, rotation,
// page breaks with odd and even page rectangles, table cells, frame and fill widths, and the
// installed fonts the Windows faces became. A formatted rectangle is also saved as a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <random>

#include "PdfJob.h"
#include "terminal/ui/FontNames.h"

using namespace terminal;
using namespace terminal::ui;
using namespace fmttest;

namespace {

// A tolerance in PDF points. One pixel at 300 dots per inch is 0.24 points, so this allows about
// two pixels.
constexpr double kHalfPoint = 0.5;

// The same seed gives the same text on each run, because the standard fixes the numbers this
// engine produces. They are reduced by remainder since the library's distributions may differ
// between implementations. maxLength must be at least 1: it is the divisor, and the lengths run
// from 1 up to it.
std::string words(unsigned seed, int count, int maxLength)
{
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int length = 1 + int(random() % unsigned(maxLength));
        if (!text.empty())
            text += ' ';
        for (int c = 0; c < length; ++c)
            text += char('a' + random() % 26);
    }
    return text;
}

// A line counts when it lies wholly inside the band, with one point of slack at both ends. The
// sort goes by top edge alone, so lines at equal height come in no fixed order, and a caller that
// needs left to right must sort by x itself.
std::vector<PdfLine> linesWithin(const std::vector<PdfLine> &lines, int page, double top, double bottom)
{
    std::vector<PdfLine> out;
    for (const PdfLine &l : lines)
        if (l.page == page && l.yMin >= top - 1 && l.yMax <= bottom + 1)
            out.push_back(l);
    std::sort(out.begin(), out.end(), [](const PdfLine &a, const PdfLine &b) { return a.yMin < b.yMin; });
    return out;
}

TEST(PrintPdf, LeftCentredRightAndJustifiedEdges)
{
    ensureGuiApplication();
    const std::string pdf = outputPath("alignment.pdf");
    // The areas are stacked with 100 pixels between them, so a line's height on the page tells
    // which paragraph it belongs to.
    const PixelRect areas[4] = {{300, 300, 2100, 900}, {300, 1000, 2100, 1600}, {300, 1700, 2100, 2300},
                                {300, 2400, 2100, 3000}};
    const uint16_t aligns[4] = {kAlignLeft, kAlignCentered, kAlignRight, kAlignJustified};
    {
        // The job lives in its own block and is finished there, so the PDF is complete before the
        // tools read it back.
        PdfJob job(pdf);
        job.start();
        job.font("Times New Roman", 120);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, areas[i], i + 1, 1, 1, 0));
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(job.mapper.GoToPrintRect(i + 1, &job.painter));
            job.mapper.SetTextAlign(aligns[i], &job.painter);
            // The seeds 7 to 10 give the paragraphs different words. Sixty words are enough for
            // the three lines the check below asks for.
            job.text(words(7 + unsigned(i), 60, 9));
            // Writes the paragraph's last line while its rectangle and alignment are still in
            // force, before the next round changes both.
            job.mapper.FlushFormatter(&job.painter);
        }
        job.finish();
    }
    const std::vector<PdfLine> lines = readLines(pdf);
    // Layout is in pixels and the tools report points: 300 pixels are 72 points and 2100 are 504.
    const double left = toPoints(300), right = toPoints(2100);
    for (int i = 0; i < 4; ++i) {
        const auto para = linesWithin(lines, 1, toPoints(areas[i].top), toPoints(areas[i].bottom));
        ASSERT_GE(para.size(), 3u) << "paragraph " << i;
        for (size_t n = 0; n < para.size(); ++n) {
            const PdfLine &l = para[n];
            const bool last = n + 1 == para.size();
            // The edges come from the first and the last word, so the widened gaps of a justified
            // line do not matter here.
            const double start = l.words.front().xMin, end = l.words.back().xMax;
            EXPECT_LE(end, right + kHalfPoint) << i << ": " << l.text();
            switch (aligns[i]) {
            case kAlignLeft:
                EXPECT_NEAR(start, left, kHalfPoint) << l.text();
                break;
            case kAlignCentered:
                EXPECT_NEAR((start + end) / 2, (left + right) / 2, kHalfPoint) << l.text();
                break;
            case kAlignRight:
                EXPECT_NEAR(end, right, kHalfPoint) << l.text();
                break;
            default:
                EXPECT_NEAR(start, left, kHalfPoint) << l.text();
                // This needs the text of seed 10 to end in a line more than 20 points short of the
                // edge. Another seed or word count can end in a nearly full line and fail although
                // the layout is right.
                if (last) {
                    EXPECT_LT(end, right - 20) << "the last line is not stretched: " << l.text();
                } else {
                    EXPECT_NEAR(end, right, kHalfPoint) << l.text();
                }
            }
        }
    }
    const std::vector<std::string> fonts = fontNames(pdf);
    // An empty list would let the loop below pass without checking a font.
    ASSERT_FALSE(fonts.empty());
    for (const std::string &f : fonts)
        EXPECT_EQ(f.rfind("LiberationSerif", 0), 0u) << f;
}

TEST(PrintPdf, MonospaceWrapEqualsFold)
{
    ensureGuiApplication();
    const std::string pdf = outputPath("wrap.pdf");
    constexpr int kColumns = 30;
    // Long words, short words, and a run of single letters that goes over into long words, so
    // breaks fall after both dense and sparse blanks.
    const std::string paragraphs[] = {words(1, 120, 12), words(2, 90, 6), words(3, 60, 1) + " " + words(4, 30, 12)};
    {
        PdfJob job(pdf);
        job.start();
        job.font("Courier New", 100);
        LogFont lf = job.mapper.GetLogFont();
        PainterDevice device(job.painter);
        // The rectangle is made exactly 30 characters wide by measuring 30 letters in the font the
        // renderer settled on. A width worked out from the point size could round to a column more
        // or less.
        const int width = device.textExtent(lf, std::string(kColumns, 'm')).width;
        ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, {200, 200, 200 + width, 3400}, 1, 1, 1, 0));
        for (const std::string &p : paragraphs) {
            job.text(p);
            job.lineFeed();
        }
        job.finish();
    }
    // fold counts the blank that ends a line in its width: a line of words as wide as the
    // rectangle ends with that blank in a fold one column wider.
    std::string folded;
    // The blank added at the paragraph's end makes its last line follow the same rule. Without it,
    // a last line of 31 characters would fit the fold of 31, though the rectangle holds 30; with
    // the blank it counts 32 and is folded.
    for (const std::string &p : paragraphs)
        folded += runTool("fold", {"-s", "-w", std::to_string(kColumns + 1)}, p + " \n");
    std::vector<std::string> expected;
    // Each paragraph ends in a newline, so the search finds one for each line, and the step past
    // it leads to the next line or to the end of the text.
    for (size_t pos = 0; pos < folded.size();) {
        const size_t end = folded.find('\n', pos);
        std::string line = folded.substr(pos, end - pos);
        // Takes off the blank that fold leaves at a break, which the formatter drops. On a line of
        // blanks alone the search finds nothing, and adding 1 to that result gives 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        expected.push_back(line);
        pos = end + 1;
    }
    std::vector<std::string> got;
    // The band reaches far below an A4 page, so it takes in all of page 1.
    for (const PdfLine &l : linesWithin(readLines(pdf), 1, 0, 10000))
        got.push_back(l.text());
    EXPECT_EQ(got, expected);
    for (const std::string &f : fontNames(pdf))
        EXPECT_EQ(f.rfind("LiberationMono", 0), 0u) << f;
}

TEST(PrintPdf, RotatedTextRunsUpThePage)
{
    ensureGuiApplication();
    const std::string pdf = outputPath("rotation.pdf");
    int flatWidth = 0;
    {
        PdfJob job(pdf);
        job.start();
        job.font("Courier New", 200);
        PainterDevice device(job.painter);
        // Measured before the angle is set, in the same font: the length along the baseline, which
        // becomes the word's height once it is turned.
        flatWidth = device.textExtent(job.mapper.GetLogFont(), "Upwards").width;
        job.mapper.SetTextPos(600, 1500, 0xFFFF);
        job.mapper.SetTextAngle(90);
        job.text("Upwards");
        job.mapper.SetTextAngle(0);
        job.text("   Flat");
        job.finish();
    }
    const PdfWord *up = nullptr, *flat = nullptr;
    // The two pointers lead into the words of this list, so it has to stay alive and unchanged
    // until the last check below.
    static std::vector<PdfLine> lines;
    lines = readLines(pdf);
    for (const PdfLine &l : lines)
        for (const PdfWord &w : l.words) {
            if (w.text == "Upwards")
                up = &w;
            if (w.text == "Flat")
                flat = &w;
        }
    ASSERT_TRUE(up && flat);
    // Turned a quarter: as tall as the text is long, as wide as a line is high.
    EXPECT_NEAR(up->yMax - up->yMin, toPoints(flatWidth), 1.0);
    // A line of a 20-point face is a little over 20 points high, so 25 leaves room for that but
    // not for a word lying flat.
    EXPECT_LT(up->xMax - up->xMin, 25);
    // The pen moved up by the text's length: the flat word sits at the rotated word's top end.
    const double fontSize = 20;
    // In these coordinates y grows downwards. The flat word's lower edge must lie below the top of
    // the rotated word by no more than 6 points, 0.3 of the font size.
    EXPECT_GT(flat->yMax, up->yMin);
    EXPECT_LT(flat->yMax, up->yMin + 0.3 * fontSize);
    // 600 pixels are 144 points and a blank in this 20-point face is 12 points wide, so the word
    // starts at 180.
    EXPECT_NEAR(flat->xMin, toPoints(600) + 3 * 12, kHalfPoint); // where the run began, after three blanks
}

TEST(PrintPdf, PagesBreakAndOddAndEvenRectanglesTakeTheirPages)
{
    ensureGuiApplication();
    const std::string pdf = outputPath("pages.pdf");
    constexpr int kBodyLines = 150;
    {
        PdfJob job(pdf);
        // The font, the page hook and the rectangles are all set up before the job starts, so that
        // page 1 gets its header in the same way as the later pages.
        job.font("Courier New", 100);
        // Headers on odd pages (from page 1) and even pages (from page 2); the body flows on.
        job.onPage = [&job](int page) {
            for (int header : {1, 2})
                if (job.mapper.GoToPrintRect(header, &job.painter)) {
                    // Going to a rectangle fails when it does not apply to the page. That answer
                    // picks the header, so the hook needs no odd or even test of its own.
                    job.text((header == 1 ? "odd header " : "even header ") + std::to_string(page));
                    // The header is written before the text moves on, so it cannot run into the
                    // body's line.
                    job.mapper.FlushLine(true);
                }
            // Body text simply goes on after the hook, so the hook must leave the body's rectangle
            // current.
            job.mapper.GoToPrintRect(3, &job.painter);
        };
        // Both headers use the same area and their flags keep them apart. The second begins on
        // page 2, since a rectangle applies to its first page whatever the parity.
        ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, {200, 100, 2200, 200}, 1, 1, 0, kRectOddPages));
        ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, {200, 100, 2200, 200}, 2, 2, 0, kRectEvenPages));
        ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, {200, 300, 2200, 3300}, 3, 1, 0, kDefaultRectFlags));
        job.start();
        for (int i = 1; i <= kBodyLines; ++i) {
            job.text("body line " + std::to_string(i));
            job.lineFeed();
        }
        job.finish();
    }
    const int pages = pageCount(pdf);
    const std::vector<PdfLine> lines = readLines(pdf);
    // The counter runs on across the pages, so a body line lost or printed twice at a break shifts
    // all numbers after it.
    int next = 1, perPage = 0;
    for (int page = 1; page <= pages; ++page) {
        const auto header = linesWithin(lines, page, 0, toPoints(280));
        // Exactly one line is expected: two would mean that both headers took the page. The band
        // ends at 280 pixels, short of the body's top at 300.
        ASSERT_EQ(header.size(), 1u) << "page " << page;
        EXPECT_EQ(header[0].text(), (page % 2 ? "odd header " : "even header ") + std::to_string(page));
        const auto body = linesWithin(lines, page, toPoints(300), toPoints(3300));
        // The first page sets the measure and the full pages after it must match. The last page
        // may hold fewer lines, so it is left out of the comparison.
        if (page == 1) {
            perPage = int(body.size());
        } else if (page < pages) {
            EXPECT_EQ(int(body.size()), perPage) << "page " << page;
        }
        for (const PdfLine &l : body)
            EXPECT_EQ(l.text(), "body line " + std::to_string(next++));
    }
    EXPECT_EQ(next, kBodyLines + 1);
    EXPECT_GT(perPage, 40); // 3000 pixels of 10-point lines (about 49 pixels)
    // A division rounded up. With 61 lines to a page, (150 + 60) / 61 gives 3 pages: 61, 61 and 28
    // lines.
    EXPECT_EQ(pages, (kBodyLines + perPage - 1) / perPage);
}

TEST(PrintPdf, TableFieldsLandInTheirCellsRowByRow)
{
    ensureGuiApplication();
    const std::string pdf = outputPath("table.pdf");
    const int cellLeft[3] = {200, 1000, 1800};
    int lineHeight = 0;
    {
        PdfJob job(pdf);
        job.start();
        job.font("Courier New", 100);
        lineHeight = PainterDevice(job.painter).textExtent(job.mapper.GetLogFont(), "x").height;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, {cellLeft[i], 400, cellLeft[i] + 700, 3000}, 10 + i, 1, 0,
                                                kDefaultRectFlags | kRectTableCell | kRectRowSeparator));
        // The first cell is made current before any row is printed; the fields then go on from
        // there into rectangles 11 and 12.
        ASSERT_TRUE(job.mapper.GoToPrintRect(10, &job.painter));
        job.mapper.PrintInRects(&job.painter, "Item | Count | Price", '|');
        job.mapper.PrintInRects(&job.painter, "apples|12|3.40", '|');
        // One field fewer than there are cells: the third cell of this row stays empty, and the
        // row still has to line up with the others.
        job.mapper.PrintInRects(&job.painter, "pears|7", '|');
        job.finish();
    }
    const auto rows = linesWithin(readLines(pdf), 1, 0, 10000);
    std::vector<std::vector<std::pair<double, std::string>>> got;
    double lastY = -1;
    for (const PdfLine &l : rows)
        for (const PdfWord &w : l.words) {
            // A word starts a new row when its top differs by more than a point from the row's
            // first word. This works whether the tool reports a table row as one line or as one
            // line per cell.
            if (got.empty() || std::abs(w.yMin - lastY) > 1) {
                got.emplace_back();
                lastY = w.yMin;
            }
            got.back().emplace_back(w.xMin, w.text);
        }
    // Cells of one row arrive in no sure order, so they are put left to right before being
    // compared with the expected columns.
    for (auto &row : got)
        std::sort(row.begin(), row.end());
    // Rows step by their height and the separator line under them (20 pixels under a row of 40
    // or more, and 5 pixels).
    ASSERT_GE(lineHeight, 40);
    std::vector<double> rowTops;
    for (const PdfLine &l : rows)
        if (rowTops.empty() || l.yMin - rowTops.back() > 1)
            rowTops.push_back(l.yMin);
    ASSERT_EQ(rowTops.size(), 3u);
    // From top to top a row takes its line height plus 25 pixels, so a missing separator would
    // show as 6 points too few.
    for (size_t r = 1; r < rowTops.size(); ++r)
        EXPECT_NEAR(rowTops[r] - rowTops[r - 1], toPoints(lineHeight + 20 + 5), kHalfPoint);
    const std::vector<std::vector<std::string>> expected{{"Item", "Count", "Price"}, {"apples", "12", "3.40"}, {"pears", "7"}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), expected[r].size()) << "row " << r;
        for (size_t c = 0; c < got[r].size(); ++c) {
            EXPECT_EQ(got[r][c].second, expected[r][c]);
            EXPECT_NEAR(got[r][c].first, toPoints(cellLeft[c]), kHalfPoint) << expected[r][c];
        }
    }
}

// Runs of one colour along a row of a page picture: (first pixel, length).
std::vector<std::pair<int, int>> runsAlongRow(const QImage &image, int y, QRgb colour)
{
    // The colour must match exactly; blended edge pixels do not count and would shorten or split a
    // run. A row without the colour gives an empty list.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != colour)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.emplace_back(x, 1);
    }
    return runs;
}

TEST(PrintPdf, FramesAndFillsHaveTheirWidths)
{
    ensureGuiApplication();
    const std::string pdf = outputPath("frames.pdf");
    const PixelRect framed{400, 400, 1400, 900}, coloured{400, 1200, 1000, 1500};
    {
        PdfJob job(pdf);
        // Frame and light grey fill drawn by the page's start from the attribute word.
        ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, framed, 1, 1, 0, 0));
        job.mapper.SetAlignWord(kAttrFrame | kFillLightGrey);
        job.start();
        // Added once the page has begun, so the frame and fill drawn at the page's start do not
        // reach this rectangle.
        ASSERT_TRUE(job.mapper.AddPrintRect(&job.painter, coloured, 2, 1, 0, 0));
        ASSERT_TRUE(job.mapper.GoToPrintRect(2, &job.painter));
        // The colour fill takes the background colour, so that has to be set before the fill is
        // asked for.
        job.mapper.SetBkColor(RGB(0, 0, 255));
        job.mapper.FillPrintRect(kFillColour);
        job.finish();
    }
    const QImage page = renderPage(pdf, 1);
    ASSERT_FALSE(page.isNull());
    // At this width one pixel of the picture is one pixel of the layout, which lets the runs below
    // be compared with the rectangles directly.
    ASSERT_EQ(page.width(), 2480);
    // A row through the middle crosses the frame's left and right sides but not its top or bottom.
    // The left side covers pixels 397 and 398, the right side 1401 and 1402.
    const int y = (framed.top + framed.bottom) / 2;
    // The frame lies 2 pixels outside the rectangle, 2 pixels wide; the fill is the rectangle.
    EXPECT_EQ(runsAlongRow(page, y, qRgb(0, 0, 0)),
              (std::vector<std::pair<int, int>>{{framed.left - 3, 2}, {framed.right + 1, 2}}));
    // The fill runs from 400 to 1399, so pixel 399 belongs neither to the frame nor to the fill.
    EXPECT_EQ(runsAlongRow(page, y, qRgb(192, 192, 192)),
              (std::vector<std::pair<int, int>>{{framed.left, framed.width()}}));
    EXPECT_EQ(runsAlongRow(page, (coloured.top + coloured.bottom) / 2, qRgb(0, 0, 255)),
              (std::vector<std::pair<int, int>>{{coloured.left, coloured.width()}}));
}

TEST(PrintPicture, FormattedRectangleToLookAt)
{
    ensureGuiApplication();
    QImage image(1000, 640, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter has its own block because it must be done with the image before the image is
        // saved and read. The mapper is declared after it and therefore goes first.
        QPainter painter(&image);
        CFontMapper mapper(nullptr, false, true, false);
        mapper.SetClipRect(0, 0, 0, 0, &painter);
        mapper.AdvancePrintRect(1, &painter);
        LogFont lf;
        lf.face = "Times New Roman";
        // By the Windows convention a negative height is the size of the characters themselves,
        // without the extra space of the line.
        lf.height = -22;
        mapper.SelFont(lf, &painter, true, kUnitPixels, 0, 0);
        mapper.SetTextColor(0);
        mapper.AddPrintRect(&painter, {40, 40, 620, 600}, 1, 1, 0, 0);
        // The frame takes its style from this word, so it is set before the drawing call.
        mapper.SetAlignWord(kAttrFrame | kFillLightGrey);
        mapper.DrawRectFrame();
        mapper.FillPrintRect(kFillLightGrey);
        // An opaque background would paint a box behind the letters and cover the grey fill just
        // drawn.
        mapper.SetBkMode(TRANSPARENT);
        mapper.SetTextAlign(kAlignJustified, &painter);
        const std::string text = "The formatter lays text out in print rectangles: it keeps the pieces of a line "
                                 "as runs, wraps the line at a blank when it reaches the right edge, and stretches "
                                 "every wrapped line of a justified paragraph to both edges. ";
        // Hands over a view of the string's bytes without copying them; the string only has to
        // last for the call.
        auto out = [&](const std::string &s) {
            mapper.OutText(std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size()), &painter);
        };
        out(text);
        mapper.SetTextColor(RGB(160, 0, 0));
        out("Colour changes start a new run ");
        mapper.SetTextColor(0);
        out(text);
        mapper.SetTextAlign(kAlignRight, &painter);
        int row = 0;
        mapper.CarriageReturn();
        mapper.NextRow(0, row);
        out("Right-aligned closing line.");
        // Writes the closing line in the first rectangle before the second one becomes current.
        mapper.FlushFormatter(&painter);
        mapper.AddPrintRect(&painter, {700, 40, 960, 600}, 2, 1, 0, 0);
        mapper.GoToPrintRect(2, &painter);
        mapper.DrawRectFrame();
        mapper.SetTextPos(60, 200, 0xFFFF);
        mapper.SetTextAngle(60);
        out("Rotated by sixty degrees");
        mapper.FlushFormatter(&painter);
    }
    // Saving does not create a missing folder. Calling this for a folder that already exists does
    // no harm.
    std::filesystem::create_directories(ORVEXWS_GRAB_DIR);
    const std::string path = std::string(ORVEXWS_GRAB_DIR) + "/formatted_rect.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    // Something was drawn inside the frame besides the fill.
    int dark = 0;
    // Looks at every third pixel, starting 10 inside the rectangle so that the frame is left out.
    // The light grey fill has a level of 192 and is not counted, while the dark red text comes to
    // 55 and is counted with the black.
    for (int yy = 50; yy < 590; yy += 3)
        for (int xx = 50; xx < 610; xx += 3)
            dark += qGray(image.pixel(xx, yy)) < 100;
    EXPECT_GT(dark, 200);
}

} // namespace

namespace {

// A 300 dpi picture to draw on, as a page would be.
QImage page300()
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    // 300 dots per inch are 300 / 0.0254 = 11811 dots per metre, the unit this image class works
    // in.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    return image;
}

std::span<const uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const uint8_t *>(s.data()), s.size()}; }

TEST(PrintMapper, UnitsClipAndTheFlagsOfThePrintRenderer)
{
    ensureGuiApplication();
    QImage image = page300();
    QPainter painter(&image);
    CFontMapper mapper(nullptr, true, false, false);
    mapper.SetClipRect(0, 0, 0, 0, &painter);
    // 720 tenths of a point are one inch, 300 pixels. 254 millimetres are 3000 pixels, which fits
    // the height of 3508 but not the width of 2480, so the same number is cut in one direction and
    // not in the other.
    int x = 720, y = 254, width = 254;
    mapper.ConvertUnits(kUnitTenthPoints, &x, nullptr, nullptr, nullptr);
    mapper.ConvertUnits(0, nullptr, &y, &width, nullptr); // the renderer's default: millimetres
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 3000);
    EXPECT_EQ(width, 2480);

    LogFont lf;
    lf.face = "Courier New";
    lf.height = 100;
    mapper.SelFont(lf, &painter, true, kUnitTenthPoints, 0, 1);
    // 10 points are 41.67 pixels; the fraction is cut, and the sign marks a character height.
    EXPECT_EQ(mapper.GetLogFont().height, -41); // 10 points at 300 dpi
    mapper.OutText(bytes("\x9F"), &painter);
    // Read from the open line before any flush, so the byte is converted as the text comes in and
    // not when it is written.
    EXPECT_EQ(mapper.GetTextFormatter()->line().currLine, "\x80"); // the OEM byte in ANSI

    // A screen renderer has no formatter: a clip of no size clears clipping.
    CFontMapper screen;
    screen.SetClipRect(5, 7, 0, 0, &painter);
    EXPECT_EQ(screen.GetPrintRect(), PixelRect{});
    // The call takes a position and a size, while the rectangle keeps edges: 5 + 10 gives the
    // right edge 15 and 7 + 20 the bottom 27.
    screen.SetClipRect(5, 7, 10, 20, &painter);
    EXPECT_EQ(screen.GetPrintRect(), (PixelRect{5, 7, 15, 27}));
    EXPECT_EQ(screen.GetFormatterState(), 0);
}

TEST(PrintMapper, AttributeFontsFollowTheGrid)
{
    ensureGuiApplication();
    QImage image = page300();
    QPainter painter(&image);
    CFontMapper mapper(nullptr, true, false, false);
    mapper.SetClipRect(0, 0, 0, 0, &painter);
    // Asks for a font that fits a grid of 80 columns and 66 rows on the page.
    mapper.SetAttrFont(0, &painter, 80, 66, 1);
    const int normal = mapper.cellDx();
    // A column has 2480 / 80 = 31 pixels. A wider cell would push the 80th column off the page,
    // and one narrower by more than 3 would leave the grid visibly unfilled.
    EXPECT_LE(normal, 2480 / 80);
    EXPECT_GE(normal, 2480 / 80 - 3);
    mapper.ChangeAttrFont(kStyleCompressed, &painter, 1);
    // With a normal cell of 31 pixels the compressed one may have 19 at most, and the double width
    // one below must have more than 46.
    EXPECT_LE(mapper.cellDx(), normal * 5 / 8);
    mapper.ChangeAttrFont(kStyleDoubleWidth | kStyleBold, &painter, 1);
    EXPECT_GT(mapper.cellDx(), normal * 3 / 2);
    EXPECT_EQ(mapper.GetLogFont().weight, 800);
    // Compressed wins over double width.
    mapper.ChangeAttrFont(kStyleCompressed | kStyleDoubleWidth, &painter, 1);
    EXPECT_LE(mapper.cellDx(), normal * 5 / 8);
    // The reset must bring back the plain cell although a compressed style was the last one set,
    // so the width does not build on the style before it.
    mapper.ResetFontSize(&painter, 80, 66);
    EXPECT_EQ(mapper.cellDx(), normal);
}

} // namespace
