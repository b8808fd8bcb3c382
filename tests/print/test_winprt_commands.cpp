// The renderer's print commands read back from its PDF pages: positions, font sizes by the
// CPI rule, colours, orientation, page actions per page, fields on a fixed clock, and barcodes
// read by zbarimg.
#include <gtest/gtest.h>

#include "WinPrtTestKit.h"
#include "print/winprt/Barcodes.h"
#include "print/winprt/FieldFormat.h"

#include <QImage>
#include <algorithm>
#include <sstream>

using namespace printtest;
using namespace print::winprt;
using fmttest::runTool;

namespace {

// Command numbers that Args().block() gets after the arguments are appended. The order of the u16,
// u32 and text calls before it fixes the layout of the block, so reordering them changes what a
// command says.
constexpr uint16_t kChangeFont = 1, kSetDCA = 2, kSetFontSize = 7, kSetFontColor = 9, kSetPrtMode = 11,
                   kSetPos = 19, kRecPage = 21, kInsertField = 22, kBarCodes = 26;
constexpr uint32_t kMillimetres = 4;

// A point is 1/72 inch and an inch 25.4 mm, so 50 mm gives about 141.7 points, the unit in which
// the tests compare positions in the PDF.
double mmToPoints(double mm) { return mm * 72 / 25.4; }

// The casts keep the bit pattern of the coordinates, so a negative value goes into the stream as
// its two's complement.
std::string setPos(int x, int y, uint32_t unit) { return Args().u32(uint32_t(x)).u32(uint32_t(y)).u32(unit).u16(0).block(kSetPos); }
// A call with non-zero flags starts a recording and recPage(0, 0, 0) ends it. A first or last of 0
// sets no limit on that side, as the from_3 and until_2 cases show.
std::string recPage(uint16_t first, uint16_t last, uint16_t flags) { return Args().u16(first).u16(last).u16(flags).block(kRecPage); }
std::string field(uint16_t type, std::string_view text)
{
    // The width passed is one more than the text's length, so an empty text still has a width of
    // 1.
    return Args().u16(type).text(text, text.size() + 1).block(kInsertField);
}

// Gives one page's text on a single line, so that "HEAD" and "p1" on two rows compare as "HEAD
// p1".
std::string pageText(const std::string &pdf, int page)
{
    std::string text = runTool("pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
    std::replace(text.begin(), text.end(), '\n', ' ');
    // pdftotext ends a page with a form feed. It has to go before the trimming below, which looks
    // only for spaces at the end and would stop at it.
    text.erase(std::remove(text.begin(), text.end(), '\f'), text.end());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST(WinPrtCommands, SetPosPlacesTextAtMillimetres)
{
    WinPrtJob job("winprt_setpos.pdf");
    // With no margins the expected positions can be counted from the edge of the page.
    job.output.layout.setMargins(QMarginsF(0, 0, 0, 0));
    ASSERT_TRUE(job.run(setPos(50, 100, kMillimetres) + "FIFTY" + setPos(120, 200, kMillimetres) + "ONETWENTY"));
    const auto lines = fmttest::readLines(job.pdf());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(), "FIFTY");
    EXPECT_NEAR(lines[0].xMin, mmToPoints(50), 0.5);
    EXPECT_EQ(lines[1].text(), "ONETWENTY");
    EXPECT_NEAR(lines[1].xMin, mmToPoints(120), 0.5);
    // The commands are 100 mm apart; asking for 90 leaves room for how the text sits at its
    // position.
    EXPECT_GT(lines[1].yMin, lines[0].yMin + mmToPoints(90));
}

TEST(WinPrtCommands, SetDCALaysOutItsArea)
{
    // An area 30 mm from the left, 100 mm wide.
    const auto area = [](uint32_t flags) {
        // After flags and unit come left 30, top 40 and width 100, so the right edge that the
        // checks use is 30 + 100 = 130 mm.
        return Args().u32(flags).u32(kMillimetres).u32(30).u32(40).u32(100).u32(50).u16(0).u32(0).u32(0).block(kSetDCA);
    };
    std::string longLine;
    for (int i = 0; i < 30; ++i)
        longLine += "WORDS ";
    // Drops the last space, leaving 30 * 6 - 1 = 179 characters, far more than 100 mm can hold.
    longLine.pop_back();
    const struct {
        const char *name;
        uint32_t flags;
        std::string text;
        std::string printed; // empty: a start of the text, cut at the area's edge
    } cases[] = {
        {"right_aligned", 0x02, "right edge", "right edge"},
        {"no_wrap", 0x08, longLine, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WinPrtJob job(std::string("winprt_setdca_") + c.name + ".pdf");
        job.output.layout.setMargins(QMarginsF(0, 0, 0, 0));
        ASSERT_TRUE(job.run(area(c.flags) + c.text));
        const auto lines = fmttest::readLines(job.pdf());
        // One line for both cases: with no_wrap the long text must be cut, not continued on a
        // second line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GT(lines[0].yMin, mmToPoints(40) - 1);
        if (c.printed.empty()) {
            // Checked apart from the comparison below, since an empty line would also pass as a
            // start of the text.
            EXPECT_FALSE(lines[0].text().empty());
            EXPECT_LT(lines[0].text().size(), c.text.size());
            EXPECT_EQ(c.text.substr(0, lines[0].text().size()), lines[0].text());
            EXPECT_LE(lines[0].xMax, mmToPoints(130) + 1.0);
        } else {
            EXPECT_EQ(lines[0].text(), c.printed);
            EXPECT_NEAR(lines[0].xMax, mmToPoints(130), 1.0);
        }
    }
}

// The CPI rule as Windows' MulDiv computes it, in an independent reference.
std::pair<int, int> referenceGrid(int horzMm, int vertMm, int cpi, int lpi)
{
    // MulDiv rounds halves away from zero, done here on absolute values with the sign put back
    // last. The pitch goes through whole 1/1200 inch steps: 10 cpi gives 120 and then 10 again,
    // but 70 cpi gives 17 and then 71. For 210 mm at 10 cpi, 2100 * 10 / 254 = 82.7 rounds to 83
    // columns; for 297 mm at 6 lpi, 2970 * 6 / 254 = 70.2 gives 70 rows.
    const std::string script =
        "def muldiv(a, b, c):\n"
        "    n = a * b\n"
        "    q = (abs(n) * 2 + abs(c)) // (2 * abs(c))\n"
        "    return -q if (n < 0) != (c < 0) else q\n"
        "import sys\n"
        "h, v, cpi, lpi = map(int, sys.argv[1:])\n"
        "w, l = muldiv(1200, 1, cpi), muldiv(1200, 1, lpi)\n"
        "print(muldiv(h * 10, muldiv(1200, 1, w), 254), muldiv(v * 10, muldiv(1200, 1, l), 254))\n";
    const std::string out = runTool("python3", {"-c", script, std::to_string(horzMm), std::to_string(vertMm),
                                                std::to_string(cpi), std::to_string(lpi)});
    // Both stay 0 if the output holds no numbers, and the test's comparison with 83 and 70 then
    // fails.
    int columns = 0, rows = 0;
    std::sscanf(out.c_str(), "%d %d", &columns, &rows);
    return {columns, rows};
}

TEST(WinPrtCommands, CharactersPerInchFollowTheMulDivRule)
{
    const auto [columns, rows] = referenceGrid(210, 297, 10, 6);
    ASSERT_EQ(columns, 83);
    ASSERT_EQ(rows, 70);
    WinPrtJob job("winprt_cpi.pdf");
    job.output.layout.setMargins(QMarginsF(0, 0, 0, 0));
    std::string stream = Args().u32(10).u32(6).u32(2).block(kSetFontSize);
    // One row more than the page holds, so 71 rows must give two pages. Each is R, 81 fill
    // characters and E, 83 columns in all. The first has no spaces or dots, so it reads back as a
    // single word.
    for (int i = 0; i < rows + 1; ++i)
        stream += "R" + std::string(size_t(columns - 2), i == 0 ? 'w' : '.') + "E\r\n";
    ASSERT_TRUE(job.run(stream));
    EXPECT_EQ(fmttest::pageCount(job.pdf()), 2);
    const auto lines = fmttest::readLines(job.pdf());
    ASSERT_EQ(lines.size(), size_t(rows + 1));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const fmttest::PdfLine &l) { return l.page == 1; }), rows);
    // The 83 columns fill the page's width.
    EXPECT_EQ(lines[0].words.size(), 1u);
    // 595.3 points are the 210 mm of the page. At a full 7.2 points per column, 83 columns would
    // reach 597.6 and break the upper bound, so the columns have to be fitted to the page.
    EXPECT_GT(lines[0].xMax, 595.3 * 0.97);
    EXPECT_LE(lines[0].xMax, 595.3 + 0.5);
}

// Counts only in the top sixth of the page, where the single line of text stands. The match is a
// plain function pointer, so a lambda passed here can't capture anything.
int countPixels(const QImage &page, bool (*match)(QRgb))
{
    int n = 0;
    for (int y = 0; y < page.height() / 6; ++y)
        for (int x = 0; x < page.width(); ++x)
            n += match(page.pixel(x, y));
    return n;
}

TEST(WinPrtCommands, ColoursOfSetFontColorAndChangeFont)
{
    // The limits accept slightly blended pixels but not the pale edges of letters, so the count
    // reflects solid strokes.
    const auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    const auto isGreen = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; };
    struct Case {
        const char *name;
        std::string command;
    } cases[] = {
        // 0x00RRGGBB
        {"setfontcolor", Args().u32(0x00FF0000).u32(0x00FFFFFF).block(kSetFontColor)},
        // A COLORREF: red in the low byte.
        {"changefont", Args().u32(0x8000000).text("", 26).u32(0x000000FF).u32(0xFFFFFF).text("", 32).block(kChangeFont)},
    };
    for (const Case &c : cases) {
        WinPrtJob job(std::string("winprt_colour_") + c.name + ".pdf");
        ASSERT_TRUE(job.run(c.command + "MMMMMMMMMMMMMMMMMMMM"));
        const QImage page = fmttest::renderPage(job.pdf(), 1);
        // Reading either command's colour in the other's byte order would give blue, which leaves
        // the red count at 0.
        EXPECT_GT(countPixels(page, isRed), 200) << c.name;
        EXPECT_EQ(countPixels(page, isGreen), 0) << c.name;
    }
}

TEST(WinPrtCommands, ALineWrappedPastThePageEndGoesOnAfterTheNextPagesHeader)
{
    WinPrtJob job("winprt_actions_wrap.pdf");
    std::string stream = recPage(0, 0, 0x181) + "HEAD\r\n" + recPage(0, 0, 0);
    // The header takes row 1 and this loop rows 2 to 57, so the long line starts on row 58. The
    // count depends on the job's default margins and font; a change to those moves the wrap.
    for (int row = 2; row < 58; ++row)
        stream += "row " + std::to_string(row) + "\r\n";
    // The last row's line is longer than a row: its rest waits for the next page.
    std::string words;
    for (int w = 1; w <= 24; ++w)
        words += "word" + std::to_string(w) + " ";
    ASSERT_TRUE(job.run(stream + words + "\r\nafter"));
    // The streamed message is evaluated only when the check fails, that is when there is a box, so
    // front() is not called on an empty list.
    EXPECT_TRUE(job.shell.boxes.empty()) << job.shell.boxes.front();
    ASSERT_EQ(fmttest::pageCount(job.pdf()), 2);
    const auto lines = [&](int page) {
        std::vector<std::string> out;
        std::istringstream text(runTool("pdftotext", {"-layout", "-f", std::to_string(page), "-l",
                                                      std::to_string(page), job.pdf(), "-"}));
        for (std::string line; std::getline(text, line);) {
            line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
            // On a blank line the search gives npos and the erase empties the line. The next
            // search then gives npos too, and npos + 1 is 0, which is a valid start for the erase.
            line.erase(0, line.find_first_not_of(' '));
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty())
                out.push_back(line);
        }
        return out;
    };
    const std::vector<std::string> page1 = lines(1), page2 = lines(2);
    ASSERT_FALSE(page1.empty());
    EXPECT_EQ(page1.front(), "HEAD");
    // rfind from position 0 tests for a prefix: the long line must begin on page 1, not move to
    // page 2 as a whole.
    EXPECT_EQ(page1.back().rfind("word1 word2 ", 0), 0u) << page1.back();
    ASSERT_GE(page2.size(), 3u) << ::testing::PrintToString(page2);
    EXPECT_EQ(page2[0], "HEAD");
    // The space at the wrap is lost in trimming, so one is put back, and the last space of words
    // is left out. Equality shows that no word was lost or printed twice around the header.
    EXPECT_EQ(page1.back() + " " + page2[1], words.substr(0, words.size() - 1)) << "the rest follows the header";
    EXPECT_EQ(page2[2], "after");
}

TEST(WinPrtCommands, SetPrtModeTurnsTheNextPage)
{
    WinPrtJob job("winprt_setprtmode.pdf");
    const std::string landscape = Args().u16(0x100).block(kSetPrtMode), portrait = Args().u16(0).block(kSetPrtMode);
    // Each command starts a new page, even the second landscape one, which changes nothing in the
    // orientation; "two more" therefore stands on page 3.
    ASSERT_TRUE(job.run("one" + landscape + "two" + landscape + "two more" + portrait + "three"));
    const std::string info = runTool("pdfinfo", {"-f", "1", "-l", "4", job.pdf()});
    // The strings include pdfinfo's column spacing. A4 is 595 x 842 points, and the swapped
    // numbers mean landscape.
    for (const char *size : {"Page    1 size:  595 x 842", "Page    2 size:  842 x 595", "Page    3 size:  842 x 595",
                             "Page    4 size:  595 x 842"})
        EXPECT_NE(info.find(size), std::string::npos) << size << "\n" << info;
    EXPECT_EQ(pageText(job.pdf(), 3), "two more");
}

TEST(WinPrtCommands, PageActionsPlayOnThePagesTheirConditionNames)
{
    struct Case {
        const char *name;
        // Without 0x8000 the header also prints where it is recorded, which is why from_3 shows
        // HEAD on page 1. With 0x8000 it is only recorded, and page 1 has just p1.
        std::string recording;
        std::vector<std::string> pages; // text of each page
    } cases[] = {
        {"every", recPage(0, 0, 0x181) + "HEAD\r\n" + recPage(0, 0, 0),
         {"HEAD p1", "HEAD p2", "HEAD p3", "HEAD p4"}},
        {"odd", recPage(0, 0, 0x101) + "HEAD\r\n" + recPage(0, 0, 0), {"HEAD p1", "p2", "HEAD p3", "p4"}},
        {"from_3", recPage(3, 0, 0x81) + "HEAD\r\n" + recPage(0, 0, 0), {"HEAD p1", "p2", "HEAD p3", "HEAD p4"}},
        {"until_2", recPage(0, 2, 0x181) + "HEAD\r\n" + recPage(0, 0, 0), {"HEAD p1", "HEAD p2", "p3", "p4"}},
        {"record_only", recPage(0, 0, 0x8181) + "HEAD\r\n" + recPage(0, 0, 0), {"p1", "HEAD p2", "HEAD p3", "HEAD p4"}},
        // A page change inside a replay is left out: the header does not end its own page.
        {"eject_in_replay", recPage(0, 0, 0x8181) + "HEAD\x0C" + recPage(0, 0, 0), {"p1", "HEADp2", "HEADp3", "HEADp4"}},
        // A field in a header is evaluated on each page.
        {"page_field", recPage(0, 0, 0x8181) + field(0, "[%u]") + "\r\n" + recPage(0, 0, 0),
         {"p1", "[2] p2", "[3] p3", "[4] p4"}},
    };
    for (const Case &c : cases) {
        WinPrtJob job(std::string("winprt_actions_") + c.name + ".pdf");
        // A hex escape takes every hex digit after it; the p that follows ends each \x0C here.
        // Text starting with a digit or a to f would need a split literal.
        ASSERT_TRUE(job.run(c.recording + "p1\x0Cp2\x0Cp3\x0Cp4")) << c.name;
        EXPECT_TRUE(job.shell.boxes.empty()) << c.name << ": " << job.shell.boxes.front();
        // Also shows that the form feed in the eject_in_replay header adds no page: the three in
        // the text give exactly four pages.
        ASSERT_EQ(fmttest::pageCount(job.pdf()), 4) << c.name;
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(pageText(job.pdf(), p), c.pages[size_t(p - 1)]) << c.name << " page " << p;
    }
}

TEST(WinPrtCommands, FieldsOnAFixedClock)
{
    ::setenv("ORVEX_TEST_FIELD", "from the environment", 1);
    ::setenv("ORVEX_TEST_SECRET", "not printed", 1);
    struct Case {
        const char *name;
        // In the page case %03u gives 001 and %% gives %, while the later %s, %n and %u print as
        // they stand. The second field has an empty format and prints the bare 1.
        std::string fields, text;
        // A refused field raises one box and prints nothing, and the text around it still prints:
        // "a" and "b" join to "ab".
        bool refused;
    } cases[] = {
        {"page", field(0, "Page %03u of 9 (100%%) %s %n %u") + " " + field(0, ""), "Page 001 of 9 (100%) %s %n %u 1", false},
        {"date", field(1, "dd.MM.yyyy"), "04.03.2026", false},
        {"time", field(2, "HH:mm:ss"), "13:05:09", false},
        {"variable", field(3, "ORVEX_TEST_FIELD"), "from the environment", false},
        {"not_allowed", "a" + field(3, "ORVEX_TEST_SECRET") + "b", "ab", true},
        {"unset", "a" + field(3, "ORVEX_TEST_UNSET") + "b", "ab", true},
    };
    for (const Case &c : cases) {
        WinPrtJob job(std::string("winprt_field_") + c.name + ".pdf");
        // The names a job may read. ORVEX_TEST_SECRET has a value but is not listed;
        // ORVEX_TEST_UNSET is listed but this test gives it no value. The two refusals thus have
        // different causes.
        job.shell.variables = {"ORVEX_TEST_FIELD", "ORVEX_TEST_UNSET"};
        ASSERT_TRUE(job.run(c.fields)) << c.name;
        EXPECT_EQ(pageText(job.pdf(), 1), c.text) << c.name;
        EXPECT_EQ(job.shell.boxes.size(), c.refused ? 1u : 0u) << c.name;
    }
}

TEST(WinPrtCommands, ATimeFieldWithoutAPictureTakesTheLocalesTimeFormat)
{
    // An afternoon hour tells 12-hour from 24-hour formats, and the single-digit minute and second
    // show the leading zeros.
    const QTime time(13, 5, 9);
    struct Case {
        QLocale locale;
        std::string text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "1:05:09 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "13:05:09"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "13:05:09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFieldTime(time, "", c.locale), c.text) << c.locale.name().toStdString();
    EXPECT_EQ(FormatFieldTime(time, "h:mm tt", cases[0].locale), "1:05 PM") << "a picture wins";
}

TEST(WinPrtCommands, BarcodeEncodersGiveTheStandardValues)
{
    std::string error;
    // Start B is 104, A is 65 - 32 = 33, the check value is (104 + 33 * 1) % 103 = 34, and 106 is
    // the stop.
    EXPECT_EQ(Code128Values(Symbology::Code128B, "A", error), (std::vector<int>{104, 33, 34, 106}));
    // Set C packs digits in pairs, so an odd count gets a leading zero: 01 23 45. The check value
    // is (105 + 1 * 1 + 23 * 2 + 45 * 3) % 103 = 287 % 103 = 81.
    EXPECT_EQ(Code128Values(Symbology::Code128C, "12345", error), (std::vector<int>{105, 1, 23, 45, 81, 106}));
    // Set A places control characters from 64 up, so \x01 is 65, weighted by its position 2 to
    // 130; the check value comes to 60.
    EXPECT_EQ(Code128Values(Symbology::Code128A, "A\x01", error), (std::vector<int>{103, 33, 65, (103 + 33 + 130) % 103, 106}));
    // Weights alternate 1 and 3 from the left: 17 + 22 * 3 = 83, and 7 brings it to the next
    // multiple of ten.
    EXPECT_EQ(Ean13CheckDigit("590123412345"), 7);
    EXPECT_EQ(SymbologyOfFont("3 of 9 Barcode"), Symbology::Code39);
    EXPECT_EQ(SymbologyOfFont("Code128b"), Symbology::Code128B);
    EXPECT_EQ(SymbologyOfFont("EAN-13 Barcode"), Symbology::Ean13);
    EXPECT_EQ(SymbologyOfFont("Arial"), Symbology::None);
    // In order: a letter among digits, a wrong check digit (8 for 7), too few digits, a character
    // outside Code 39, its start and stop sign inside the data, lower case in set A, a control
    // character and a non-ASCII byte in set B, and no digits for set C.
    struct Refused {
        Symbology symbology;
        const char *text;
    } refused[] = {
        {Symbology::Ean13, "59012341234X"}, {Symbology::Ean13, "5901234123458"}, {Symbology::Ean13, "59012"},
        {Symbology::Code39, "AB@C"},        {Symbology::Code39, "A*B"},          {Symbology::Code128A, "abc"},
        {Symbology::Code128B, "\x01"},      {Symbology::Code128B, "\xE9"},       {Symbology::Code128C, "--"},
    };
    for (const Refused &r : refused) {
        // Cleared each time, so a message left from the case before can't satisfy the check below.
        error.clear();
        EXPECT_FALSE(BarWidths(r.symbology, r.text, error)) << r.text;
        EXPECT_FALSE(error.empty()) << r.text;
    }
}

std::string barcode(std::string_view font, std::string_view text)
{
    // 36 points high.
    return Args().u32(0).u32(360).u32(0).text(font, 32).text(text, text.size() + 1).block(kBarCodes);
}

TEST(WinPrtCommands, PrintedBarcodesReadBack)
{
    // The read column is zbarimg's "type:data" line. It shows the added EAN check digit 7, the
    // leading zero of set C, Code 39 in upper case and as the choice for an empty font name, and
    // the framing stars left out of the data.
    struct Case {
        const char *name, *font, *text, *read;
    } cases[] = {
        {"ean13", "EAN-13", "590123412345", "EAN-13:5901234123457"},
        {"ean13_checked", "EAN-13", "5901234123457", "EAN-13:5901234123457"},
        {"code128b", "Code128b", "A", "CODE-128:A"},
        {"code128b_text", "Code128b", "Orvex 42", "CODE-128:Orvex 42"},
        {"code128c", "Code128c", "12345", "CODE-128:012345"},
        {"code39", "", "abc-1", "CODE-39:ABC-1"},
        {"code39_framed", "3 of 9", "*ABC-1*", "CODE-39:ABC-1"},
    };
    for (const Case &c : cases) {
        WinPrtJob job(std::string("winprt_barcode_") + c.name + ".pdf");
        ASSERT_TRUE(job.run(setPos(20, 20, kMillimetres) + barcode(c.font, c.text) + "\r\n\r\nafter")) << c.name;
        EXPECT_TRUE(job.shell.boxes.empty()) << c.name;
        // Called for the PNG it writes beside the PDF, which zbarimg reads next; the returned
        // image is not needed.
        fmttest::renderPage(job.pdf(), 1);
        const std::string png = job.pdf() + "-page1.png";
        EXPECT_EQ(runTool("zbarimg", {"-q", png}), std::string(c.read) + "\n") << c.name;
        EXPECT_NE(pageText(job.pdf(), 1).find("after"), std::string::npos) << c.name;
    }
}

TEST(WinPrtCommands, InvalidBarcodeDataIsRefusedWithItsReason)
{
    for (const int answer : {msgbox::kIdNo, msgbox::kIdYes}) {
        WinPrtJob job(answer == msgbox::kIdNo ? "winprt_barcode_refused.pdf" : "winprt_barcode_refused_stop.pdf");
        // Has to be set before the run, which raises the box and acts on the answer.
        job.shell.answer = answer;
        ASSERT_TRUE(job.run("before" + barcode("EAN-13", "5901234123458") + "after"));
        ASSERT_EQ(job.shell.boxes.size(), 1u);
        EXPECT_NE(job.shell.boxes[0].find("BarCodes"), std::string::npos) << job.shell.boxes[0];
        EXPECT_NE(job.shell.boxes[0].find("check digit"), std::string::npos) << job.shell.boxes[0];
        if (answer == msgbox::kIdYes) {
            EXPECT_FALSE(job.printed()); // the user stopped the job
            // After Yes nothing was printed, so there is no PDF for the checks below.
            continue;
        }
        // No: the job goes on, and the failed command's job still prints.
        EXPECT_EQ(pageText(job.pdf(), 1), "beforeafter");
        fmttest::renderPage(job.pdf(), 1);
        // zbarimg exits with 4 when it finds no symbol. With the code echoed after its output, "4"
        // alone means that no bars were drawn.
        EXPECT_EQ(runTool("sh", {"-c", "zbarimg -q '" + job.pdf() + "-page1.png'; echo $?"}), "4\n");
    }
}

TEST(WinPrtCommands, AFontNameWithHashPrintsTheTextUnencoded)
{
    WinPrtJob job("winprt_barcode_hash.pdf");
    // The stars stay in the first text, as they are not taken for Code 39 framing. Arial names no
    // symbology, so the second text prints plainly even without the hash.
    ASSERT_TRUE(job.run(barcode("#Arial", "*plain*") + barcode("Arial", "also plain")));
    EXPECT_EQ(pageText(job.pdf(), 1), "*plain*also plain");
}

// A page number field's conversion as C's printf writes %u with its flags and width; only the
// first conversion is the page, the rest is the host's text.
TEST(WinPrtCommands, PageNumberFieldsPadAsPrintfDoes)
{
    // As in printf, "-" overrides "0", the width is a minimum that never cuts 12345, and "+",
    // space and "#" change nothing for %u. Formats with no %u differ: "%d" stays as text, while an
    // empty one gives the bare number.
    const struct {
        const char *format;
        unsigned page;
        const char *printed;
    } cases[] = {
        {"%u", 7, "7"},          {"%5u|", 42, "   42|"},     {"%-5u|", 42, "42   |"},
        {"%05u", 42, "00042"},   {"%-05u|", 42, "42   |"},   {"%+ #3u", 5, "  5"},
        {"%2u", 12345, "12345"}, {"%012u", 3, "000000000003"}, {"%u/%u", 2, "2/%u"},
        {"%d", 4, "%d"},         {"", 9, "9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatPageNumber(c.format, c.page), c.printed) << c.format;
}

} // namespace
