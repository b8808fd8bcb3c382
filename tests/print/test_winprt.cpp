// The Windows printer renderer: streams through it into PDF files read back with poppler's
// tools: pages, sizes and title, the character grid, attributes by code and by block, damaged
// blocks as text, colours by pixel, orientation per page, and jobs that must print nothing.
#include <gtest/gtest.h>

#include "FakePrintShell.h"
#include "PrivateCupsd.h"
#include "WinPrtTestKit.h"
#include "platform/messagepump.h"
#include "print/spool/CQWSPrt.h"
#include "print/winprt/CupsPrinterOutput.h"
#include "print/winprt/SpoolJobRenderer.h"
#include "print/spool/CaptureFiles.h"

#include <QImage>
#include <algorithm>
#include <regex>

using namespace printtest;
using namespace print::winprt;
using fmttest::runTool;

namespace {

// The length has to be given: the literal has zero bytes inside, and a string built without it
// would end after the first three bytes.
const std::string kBoldBlock("\xFD\xFD\x64\x00\x08\x00\x02\x00\x00\x00\x93\xFD\x02\x00", 14);

// Page 0 stands for no page options at all, so the document's own fields come back; another number
// limits the tool to that page.
std::string pdfInfo(const std::string &pdf, int page = 0)
{
    std::vector<std::string> args;
    if (page)
        args = {"-f", std::to_string(page), "-l", std::to_string(page)};
    args.push_back(pdf);
    return runTool("pdfinfo", args);
}

std::string field(const std::string &info, const std::string &name)
{
    // The dot does not match a line end, so the value stops where its line does: "Title:
    // QWSp0001" gives "QWSp0001". A field that is not there gives an empty string. The name goes
    // into the expression as it is, so it must hold no special characters.
    const std::regex line(name + ":\\s*(.*)");
    std::smatch m;
    return std::regex_search(info, m, line) ? m[1].str() : std::string();
}

// "Page    N size: W x H pts" of each page.
std::vector<std::pair<double, double>> pageSizes(const std::string &pdf)
{
    // pdfinfo lists sizes page by page only when given a range, so the page count has to be known
    // first.
    const int pages = fmttest::pageCount(pdf);
    const std::string info = runTool("pdfinfo", {"-f", "1", "-l", std::to_string(pages), pdf});
    std::vector<std::pair<double, double>> sizes;
    const std::regex size("Page\\s+\\d+ size:\\s*([0-9.]+) x ([0-9.]+) pts");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator(); ++it)
        sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return sizes;
}

std::string pageText(const std::string &pdf, int page)
{
    return runTool("pdftotext", {"-layout", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
}

std::vector<std::string> textLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        // Without a final line end, end is npos and the length is far too large; substr cuts it to
        // what is left, so the last line is still taken.
        std::string l = text.substr(pos, end - pos);
        // pdftotext puts a form feed at page ends, which would otherwise stick to a line or count
        // as a line of its own.
        l.erase(std::remove(l.begin(), l.end(), '\f'), l.end());
        // Blanks of the layout collapse to one, as the words stood.
        std::string words;
        // A blank is kept only after a character that is not one: "  a   b " becomes "a b ", and
        // the loop below removes the last blank.
        for (const char c : l)
            if (c != ' ' || (!words.empty() && words.back() != ' '))
                words.push_back(c);
        while (!words.empty() && words.back() == ' ')
            words.pop_back();
        // Empty lines are dropped, so the result counts lines with text and says nothing about
        // gaps between them.
        if (!words.empty())
            lines.push_back(words);
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(WinPrt, GridOf80By58PagesTitleAndSize)
{
    WinPrtJob job("winprt_grid.pdf");
    std::string stream;
    // Each row is 3 + 76 + 1 = 80 characters, exactly the width of the grid, so a narrower grid
    // would wrap it. Sixty rows on pages of 58 leave two for the second page.
    for (int i = 1; i <= 60; ++i) {
        char line[8];
        std::snprintf(line, sizeof line, "L%02d", i);
        stream += line + std::string(76, i == 1 ? 'x' : '.') + "E\r\n";
    }
    ASSERT_TRUE(job.run(stream));
    ASSERT_EQ(job.output.delivered, std::vector<std::string>{"QWSp0001"});
    EXPECT_EQ(field(pdfInfo(job.pdf()), "Title"), "QWSp0001");
    const auto sizes = pageSizes(job.pdf());
    ASSERT_EQ(sizes.size(), 2u);
    // A4 in points, with one point of tolerance for rounding.
    EXPECT_NEAR(sizes[0].first, 595.3, 1);
    EXPECT_NEAR(sizes[0].second, 841.9, 1);
    const auto page1 = textLines(pageText(job.pdf(), 1)), page2 = textLines(pageText(job.pdf(), 2));
    ASSERT_EQ(page1.size(), 58u);
    EXPECT_EQ(page1.front().substr(0, 4), "L01x");
    EXPECT_EQ(page1.back().substr(0, 3), "L58");
    ASSERT_EQ(page2.size(), 2u);
    EXPECT_EQ(page2.front().substr(0, 3), "L59");
    // 80 columns fill the printable width: the first line is one line, ending in its E.
    const auto lines = fmttest::readLines(job.pdf());
    ASSERT_FALSE(lines.empty());
    // The row has no blanks, so it has to come back as a single word that still ends in its E; a
    // row broken in two would lose it. Its right edge must lie beyond nine tenths of the paper,
    // about 535.8 points.
    EXPECT_EQ(lines.front().words.size(), 1u);
    EXPECT_EQ(lines.front().words.back().text.back(), 'E');
    EXPECT_GT(lines.front().xMax, 595.3 * 0.9);
    EXPECT_LE(lines.front().xMax, 595.3);
}


// Faces of the document's fonts, bold and italic told by their names.
bool hasFont(const std::string &pdf, const std::string &part)
{
    // Part of a name is enough, so one search for "Bold" also finds a bold italic face.
    for (const std::string &name : fmttest::fontNames(pdf))
        if (name.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(WinPrt, BoldAndItalicByCodeAndByBlock)
{
    // The literals are split after some codes because a hex escape takes in as many hex digits as
    // follow: "\x0E" joined to "bold" would swallow the b. In the plain case the escape byte in
    // front takes the code's effect away, so no bold face may appear.
    struct Case {
        const char *name;
        std::string stream;
        const char *font;
    } cases[] = {
        {"winprt_bold_code.pdf", "plain \x0E" "bold\x0F plain", "Bold"},
        {"winprt_italic_code.pdf", "plain \x1D" "italic\x1E plain", "Italic"},
        {"winprt_bold_block.pdf", "plain " + kBoldBlock + "bold", "Bold"},
        {"winprt_plain.pdf", "plain \x1B\x0E text", nullptr},
        // A block without data runs at once, every field 0: the style word clears bold.
        {"winprt_block_no_data.pdf", "\x0E" + EscDataBlock(8, {}) + "plain", nullptr},
    };
    for (const Case &c : cases) {
        WinPrtJob job(c.name);
        ASSERT_TRUE(job.run(c.stream)) << c.name;
        if (c.font)
            EXPECT_TRUE(hasFont(job.pdf(), c.font)) << c.name;
        else
            EXPECT_FALSE(hasFont(job.pdf(), "Bold") || hasFont(job.pdf(), "Italic")) << c.name;
        EXPECT_TRUE(job.shell.warnings.empty()) << c.name;
    }
}

// Text as pdftotext reads it, blanks and line ends dropped.
std::string plainText(const std::string &pdf)
{
    std::string text = runTool("pdftotext", {pdf, "-"});
    // Where blanks and line ends fall depends on how the tool reads the character grid, so only
    // the printed characters and their order are compared.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\f'; }),
               text.end());
    return text;
}

TEST(WinPrt, BytesThatAreNoBlockPrintAsTextInOrder)
{
    // 0xFD is the PC set's superscript two.
    const std::string two = "\xC2\xB2";
    // Bytes held back while a block is being looked for are not lost when it proves to be none. In
    // "wrong_check" the two markers come out as two superscript twos and the ten letters follow in
    // their order; in "marker_then_text" one marker followed by a letter is settled at once.
    struct Case {
        const char *name;
        std::string stream, text;
        bool bold;
    } cases[] = {
        {"marker_then_text", "x\xFD" "Ay", "x" + two + "Ay", false},
        {"wrong_check", "x\xFD\xFD" "abcdefghij" "y", "x" + two + two + "abcdefghijy", false},
        // The check fails; the block that starts among the handed-back bytes still runs.
        {"block_inside", "x\xFD\xFD" "abcdefgh" + kBoldBlock.substr(0, 2) + kBoldBlock.substr(2) + "B",
         "x" + two + two + "abcdefghB", true},
        // A length past the end of the job is no block either: the 16705 bytes it claims
        // would swallow the rest.
        {"too_long", std::string("x\xFD\xFD" "AAAAAA\x00\x00\xBC\xBCy", 14), "x" + two + two + "AAAAAA", false},
    };
    for (const Case &c : cases) {
        WinPrtJob job(std::string("winprt_") + c.name + ".pdf");
        ASSERT_TRUE(job.run(c.stream)) << c.name;
        const std::string text = plainText(job.pdf());
        // Only the beginning is compared, because the zero bytes and the two after them in
        // "too_long" have no fixed text. The last byte is checked separately, to show that the
        // stream was printed to its end. The claimed length of 16705 comes from two letters A read
        // as one number: 65 * 256 + 65.
        EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.name << ": " << text;
        EXPECT_EQ(text.back(), c.stream.back()) << c.name << ": " << text;
        EXPECT_EQ(hasFont(job.pdf(), "Bold"), c.bold) << c.name;
    }
}

TEST(WinPrt, UnsupportedBlocksAreWarnedAndConsumed)
{
    // The same command and data as the bold block above, but with version 101 where 100 is known.
    // If it ran, the letters after it would be bold, which the last check rules out.
    const std::string v101 = EscDataBlock(8, std::vector<uint8_t>{2, 0}, 101);
    const std::string noCommand = EscDataBlock(3, std::vector<uint8_t>{1, 2, 3});
    WinPrtJob job("winprt_unsupported.pdf");
    ASSERT_TRUE(job.run("a" + v101 + "b" + noCommand + "c"));
    ASSERT_EQ(job.shell.warnings.size(), 2u);
    EXPECT_EQ(job.shell.warnings[0], "CWinPrt::ExecCmd()-Text Processor: Page #1, Cmd #8 (0x0008) -> SetFontStyle v101/100");
    EXPECT_NE(job.shell.warnings[1].find("Cmd #3 (0x0003)"), std::string::npos);
    // A block that is not carried out is still taken out of the stream whole: its data must not
    // show up between the letters.
    EXPECT_EQ(plainText(job.pdf()), "abc");
    EXPECT_FALSE(hasFont(job.pdf(), "Bold"));
}

// A job that prints nothing is not a failure, so run gives true in each case, even where the
// feeding of the data is reported as failed. Form feeds alone do not make pages either, though the
// next test shows that they do once text follows.
TEST(WinPrt, JobsWithoutOutputPrintNothing)
{
    struct Case {
        const char *name;
        std::string stream;
        bool ok;
    } cases[] = {
        {"nothing", "", true},
        {"codes_only", "\x0E\x0F\r\n\x0C\x1D\x0B", true},
        {"form_feeds", "\x0C\x0C\x0C", true},
        {"failed_feed", "text", false},
    };
    for (const Case &c : cases) {
        WinPrtJob job(std::string("winprt_") + c.name + ".pdf");
        EXPECT_TRUE(job.run(c.stream, c.ok)) << c.name;
        EXPECT_FALSE(job.printed()) << c.name;
    }
}

TEST(WinPrt, FormFeedsMakePagesOnlyWhereTheyShould)
{
    std::string fullPage;
    for (int i = 0; i < 58; ++i)
        fullPage += "row\r\n";
    // A form feed ends a page even if that page is blank: "ff_first" gives an empty page 1, and
    // "ff_twice" an empty one between a and b. It adds nothing when no text follows, and after 58
    // full rows it does not add a page to the one already finished, so that case has 2 pages and
    // not 3. Behind an escape byte it ends no page.
    struct Case {
        const char *name;
        std::string stream;
        int pages;
        const char *lastPage; // its last line
    } cases[] = {
        {"ff_last", "text\x0C", 1, "text"},
        {"ff_first", "\x0Ctext", 2, "text"},
        {"ff_after_full_page", fullPage + "\x0Cnext", 2, "next"},
        {"ff_twice", "a\x0C\x0C" "b", 3, "b"},
        {"escaped_ff", "a\x1B\x0C" "b", 1, nullptr},
    };
    for (const Case &c : cases) {
        WinPrtJob job(std::string("winprt_") + c.name + ".pdf");
        ASSERT_TRUE(job.run(c.stream)) << c.name;
        ASSERT_EQ(fmttest::pageCount(job.pdf()), c.pages) << c.name;
        const auto last = textLines(pageText(job.pdf(), c.pages));
        // The escaped form feed names no last line, as the page count alone is what that case
        // checks.
        if (c.lastPage) {
            ASSERT_FALSE(last.empty()) << c.name;
            EXPECT_EQ(last.back(), c.lastPage) << c.name;
        }
    }
}

TEST(WinPrt, OrientationPerPageAndFromTheSelection)
{
    WinPrtJob job("winprt_orientation.pdf");
    job.shell.landscape = true;
    // Runs after the stream, so "landscape" is already on page 1 in the orientation of the
    // selection. Each of the three changes then ends a page, even the one that asks for what is in
    // force, which makes four pages.
    job.during = [](CWinPrt &prt) {
        ASSERT_TRUE(prt.ChangeOrientation(false));
        prt.PrintData(bytesOf("portrait"), true);
        ASSERT_TRUE(prt.ChangeOrientation(false)); // in force already: only ends the page
        prt.PrintData(bytesOf("still portrait"), true);
        ASSERT_TRUE(prt.ChangeOrientation(true));
        prt.PrintData(bytesOf("landscape again"), true);
    };
    ASSERT_TRUE(job.run("landscape"));
    const auto sizes = pageSizes(job.pdf());
    ASSERT_EQ(sizes.size(), 4u);
    const bool wide[] = {true, false, false, true};
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i].first > sizes[i].second, wide[i]) << "page " << i + 1;
    EXPECT_EQ(textLines(pageText(job.pdf(), 4)), std::vector<std::string>{"landscape again"});
}

TEST(WinPrt, OrientationBeforeTheFirstOutputTurnsTheFirstPage)
{
    WinPrtJob job("winprt_first_landscape.pdf");
    job.during = [](CWinPrt &prt) {
        ASSERT_TRUE(prt.ChangeOrientation(true));
        prt.PrintData(bytesOf("wide"), true);
    };
    ASSERT_TRUE(job.run(""));
    const auto sizes = pageSizes(job.pdf());
    // Nothing had been printed when the orientation changed, so there was no page to end: an empty
    // portrait page in front would make this 2.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_GT(sizes[0].first, sizes[0].second);
}

TEST(WinPrt, SecondColourPrintsInTheColourByte)
{
    WinPrtJob job("winprt_colour.pdf");
    job.config.colour = 0x14; // red text (intensity added) on blue
    // Code 04 switches the second colour on and 05 switches it off. The full blocks give a solid
    // area of the text colour, the letters let the background show through, and the last word has
    // to be black again.
    ASSERT_TRUE(job.run("\x04" "\xDB\xDB\xDB\xDB\xDB\xDB MMMMMMMMMMMMMMMM\x05 black"));
    const QImage page = fmttest::renderPage(job.pdf(), 1);
    ASSERT_FALSE(page.isNull());
    int red = 0, blue = 0, black = 0;
    // The single row lies at the top of the page, so the upper eighth holds it and the rest need
    // not be scanned.
    for (int y = 0; y < page.height() / 8; ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            // Each comparison adds 1 or 0. The limits leave a gap between the colours, so the
            // blended pixels at the edges of the letters count for none of them, and the red limit
            // of 200 asks for the brighter red.
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            blue += qBlue(p) > 100 && qRed(p) < 60 && qGreen(p) < 60;
            black += qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    EXPECT_GT(black, 100);
}

TEST(WinPrt, CancelAsksAndYesPrintsNothingNoGoesOn)
{
    for (const int answer : {msgbox::kIdYes, msgbox::kIdNo}) {
        WinPrtJob job(answer == msgbox::kIdYes ? "winprt_cancel_yes.pdf" : "winprt_cancel_no.pdf");
        job.shell.answer = answer;
        // The cancel falls between two pieces of data. A single box is expected, so the question
        // is put once and not again for later data or at the stop.
        job.during = [](CWinPrt &prt) {
            prt.Cancel();
            prt.PrintData(bytesOf("after cancel"), true);
        };
        const bool stopped = job.run("before cancel\r\n");
        EXPECT_TRUE(stopped);
        ASSERT_EQ(job.shell.boxes.size(), 1u);
        EXPECT_NE(job.shell.boxes[0].find("QWSp0001"), std::string::npos);
        if (answer == msgbox::kIdYes) {
            // Yes also drops what was printed before the cancel, as the document is handed over
            // only at the end of the job.
            EXPECT_FALSE(job.printed());
        } else {
            ASSERT_TRUE(job.printed());
            EXPECT_EQ(plainText(job.pdf()), "beforecancelaftercancel");
        }
    }
}

TEST(WinPrt, SpoolerCancelMidJobLeavesNoFile)
{
    WinPrtJob job("winprt_spooler_cancel.pdf");
    // The fifth pump sets the spooler's cancel while the text is being printed. The text has to be
    // long enough for five pumps, or the cancel would not come and the job would print. Unlike the
    // renderer's own Cancel it asks nothing, and run still gives true.
    int pumped = 0;
    job.shell.onPump = [&] {
        if (++pumped == 5)
            job.shell.canceled = true;
    };
    EXPECT_TRUE(job.run("some text that is cut"));
    EXPECT_FALSE(job.printed());
    EXPECT_TRUE(job.shell.boxes.empty());
}

TEST(WinPrt, ASecondDocumentWhilePrintingIsRefused)
{
    fmttest::ensureGuiApplication();
    FakeWinPrtShell shell;
    KeptOutput output;
    output.keepAs = fmttest::outputPath("winprt_second.pdf");
    // Built by hand because a second start has to reach the same renderer while its first job is
    // open.
    CWinPrt prt(shell, output);
    ASSERT_TRUE(prt.StartPrtJob(nullptr, "first", 0, true));
    prt.PrintData(bytesOf("first document"), true);
    EXPECT_FALSE(prt.StartPrtJob(nullptr, "second", 0, true));
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_NE(shell.boxes[0].find("_StartPrtJob attampted when already printing..."), std::string::npos);
    // The refused start must not touch the running job: it still stops well and delivers its own
    // name and text.
    EXPECT_TRUE(prt.StopPrtJob(true));
    EXPECT_EQ(output.delivered, std::vector<std::string>{"first"});
    EXPECT_EQ(plainText(output.keepAs), "firstdocument");
    // Stopped, it starts again.
    ASSERT_TRUE(prt.StartPrtJob(nullptr, "third", 0, true));
    prt.PrintData(bytesOf("third"), true);
    EXPECT_TRUE(prt.StopPrtJob(true));
    EXPECT_EQ(output.delivered.back(), "third");
}

TEST(WinPrt, TheTemporaryFileGoesAfterTheJob)
{
    WinPrtJob job("winprt_temporary.pdf");
    ASSERT_TRUE(job.run("text"));
    ASSERT_EQ(job.output.seen.size(), 1u);
    // The output noted the path when the document was handed to it, so the file existed under this
    // name during the job and is gone once run has returned.
    EXPECT_EQ(job.output.seen[0].filename().string().substr(0, 3), "qwp");
    EXPECT_FALSE(std::filesystem::exists(job.output.seen[0]));
}

TEST(WinPrt, AMissingPrinterOrSelectionFailsTheStart)
{
    fmttest::ensureGuiApplication();
    FakeWinPrtShell shell;
    KeptOutput output;
    CWinPrt prt(shell, output);
    PrinterConfig missing;
    missing.printerName = "missing";
    // A configuration that names a printer is used instead of the selection, so the failure is in
    // opening that printer.
    EXPECT_FALSE(prt.StartPrtJob(&missing, "doc", 0, true));
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_NE(shell.boxes[0].find("CreateDC()"), std::string::npos);
    // Without a configuration the start relies on the selection's settings. Emptying the optional
    // takes them away, so this start fails earlier, with a different message.
    shell.landscape.reset();
    EXPECT_FALSE(prt.StartPrtJob(nullptr, "doc", 0, true));
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_NE(shell.boxes[1].find("GetDevMode()"), std::string::npos);
    // A failed start must not leave the renderer marked as printing, or the next job would be
    // refused.
    EXPECT_FALSE(prt.IsPrinting());
}

// The program's output: the document goes to the private cupsd as one PDF job.
struct CupsJob {
    PrivateCupsd cupsd;
    FakeWinPrtShell shell;
    CupsPrinterOutput output;
    PrinterConfig config;

    CupsJob()
    {
        // The Qt application has to exist before a renderer draws pages and text; repeated calls
        // come from the other tests in this process.
        fmttest::ensureGuiApplication();
        config.printerName = PrivateCupsd::kQueue;
    }
    // The renderer is local, so each call is a job on a new one. A failed start returns without a
    // stop; otherwise the result is that of the stop, after the callback has had its turn on the
    // open job.
    bool run(const std::string &docName, std::string_view stream, const std::function<void(CWinPrt &)> &during = {})
    {
        CWinPrt prt(shell, output);
        if (!prt.StartPrtJob(&config, docName, 0, true))
            return false;
        prt.PrintData(bytesOf(stream), true);
        if (during)
            during(prt);
        return prt.StopPrtJob(true);
    }
};

TEST(WinPrt, ARenderedJobComesOutOfCupsAsAPdf)
{
    CupsJob job;
    ASSERT_TRUE(job.cupsd.ready());
    ASSERT_TRUE(job.run("QWSp0007", "first page\x0C" "second page")) << ::testing::PrintToString(job.shell.boxes);
    ASSERT_TRUE(job.cupsd.waitIdle());
    const std::string pdf = fmttest::outputPath("winprt_cups.pdf");
    // The target keeps its name from run to run, and copy_file fails on an existing file unless it
    // is told to overwrite.
    std::filesystem::copy_file(job.cupsd.outputFile(), pdf, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(fmttest::pageCount(pdf), 2);
    EXPECT_EQ(field(pdfInfo(pdf), "Title"), "QWSp0007");
    EXPECT_EQ(textLines(pageText(pdf, 1)), std::vector<std::string>{"first page"});
    EXPECT_EQ(textLines(pageText(pdf, 2)), std::vector<std::string>{"second page"});
    const std::string jobs = job.cupsd.jobs("completed");
    EXPECT_NE(jobs.find("QWSp0007"), std::string::npos) << jobs;
    EXPECT_NE(jobs.find("application/pdf"), std::string::npos) << jobs;
}

TEST(WinPrt, AnAbortedJobLeavesNoCupsJob)
{
    CupsJob job;
    ASSERT_TRUE(job.cupsd.ready());
    job.shell.answer = msgbox::kIdYes;
    ASSERT_TRUE(job.run("QWSp0008", "printed, then cancelled", [](CWinPrt &prt) {
        prt.Cancel();
        prt.PrintData(bytesOf("more"), true);
    }));
    ASSERT_TRUE(job.cupsd.waitIdle());
    // The list covers jobs in any state, so a missing name means that no job was created, not that
    // one was made and then cancelled.
    EXPECT_EQ(job.cupsd.jobs("all").find("QWSp0008"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(job.cupsd.outputFile()));
}

TEST(WinPrt, AWinOnlyJobOfTheHostGoesThroughTheSpoolerToCupsAsAPdf)
{
    CupsJob job;
    ASSERT_TRUE(job.cupsd.ready());
    // Two shells take part: this one serves the capture and the spooler, the one in the job serves
    // the renderer.
    FakePrintShell program;
    program.printer = PrivateCupsd::kQueue;
    program.profile->winOnly = true;
    // The spooler is given a plain pointer, so the renderer is declared first and is destroyed
    // after it.
    SpoolJobRenderer renderer(job.shell, job.output);
    print::CPrtSpool spool(program);
    spool.SetRenderer(&renderer);
    print::CQWSPrt capture(program, spool);
    // The form feed at the end closes page two without opening a third, which the page count below
    // relies on.
    const std::string host = "Rendered \x0E" "bold\x0F line\r\nsecond line\x0Cpage two\x0C";
    capture.StartPrintJob(true, false);
    capture.WriteData(bytesOf(host));
    capture.EndPrintJob(true);
    platform::pumpUntil([&] { return printtest::PendingJobs(spool, program) == 0; }, std::chrono::seconds(20));
    ASSERT_TRUE(job.cupsd.waitIdle());
    EXPECT_TRUE(program.errors.empty()) << ::testing::PrintToString(program.errors);
    EXPECT_EQ(program.printed, std::vector<std::string>{PrivateCupsd::kQueue});
    const std::string pdf = fmttest::outputPath("winprt_spooled.pdf");
    ASSERT_TRUE(std::filesystem::exists(job.cupsd.outputFile()));
    std::filesystem::copy_file(job.cupsd.outputFile(), pdf, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(fmttest::pageCount(pdf), 2);
    EXPECT_EQ(textLines(pageText(pdf, 1)), (std::vector<std::string>{"Rendered bold line", "second line"}));
    EXPECT_EQ(textLines(pageText(pdf, 2)), std::vector<std::string>{"page two"});
    EXPECT_TRUE(hasFont(pdf, "Bold"));
    const std::string jobs = job.cupsd.jobs("completed");
    EXPECT_NE(jobs.find("QWSp0000"), std::string::npos) << jobs;
    EXPECT_NE(jobs.find("application/pdf"), std::string::npos) << jobs;
}

TEST(WinPrt, AWinOnlyJobIsLaidOutOnTheProfilesLineAndPageLength)
{
    fmttest::ensureGuiApplication();
    // A length of 0 in the profile leaves the standard value in force, 80 columns or 58 lines, and
    // each of the two is decided by itself: 132 and 0 give 132 columns with 58 lines.
    struct Case {
        int lineLength, pageLength; // the profile's "LL" and "PL"
        size_t columns, lines;      // the grid the job is laid out on
    } cases[] = {{0, 0, 80, 58}, {132, 66, 132, 66}, {132, 0, 132, 58}};
    // A row as wide as the grid, without blanks, different on every row.
    const auto row = [](size_t r, size_t columns) {
        std::string text(1, char('A' + r % 26));
        while (text.size() < columns)
            text += char('0' + text.size() % 10);
        return text;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "LL " << c.lineLength << ", PL " << c.pageLength);
        FakeWinPrtShell winPrtShell;
        KeptOutput output;
        output.keepAs = fmttest::outputPath("winprt_grid_" + std::to_string(c.lineLength) + "x" +
                                            std::to_string(c.pageLength) + ".pdf");
        // The name is the same on each run, so a document left from before could otherwise be read
        // as the result of this one.
        std::filesystem::remove(output.keepAs);
        SpoolJobRenderer renderer(winPrtShell, output);
        FakePrintShell program;
        program.printer = "grid";
        program.profile->winOnly = true;
        program.profile->lineLength = c.lineLength;
        program.profile->pageLength = c.pageLength;
        print::CPrtSpool spool(program);
        spool.SetRenderer(&renderer);
        print::CQWSPrt capture(program, spool);
        // A page of the grid's rows, each as wide as the grid, then a row on a page of its own:
        // a narrower grid wraps the rows, a shorter one pushes the last ones onto page 2.
        std::string host;
        for (size_t r = 0; r < c.lines; ++r)
            host += row(r, c.columns) + "\r\n";
        // The form feed follows a page that is already full, so it adds no blank one: the extra
        // row stands on page 2. Its index is c.lines, one past the last row of page 1.
        host += "\f" + row(c.lines, c.columns) + "\r\n";
        capture.StartPrintJob(true, false);
        capture.WriteData(bytesOf(host));
        capture.EndPrintJob(false);
        platform::pumpUntil([&] { return printtest::PendingJobs(spool, program) == 0; }, std::chrono::seconds(20));
        ASSERT_EQ(output.delivered.size(), 1u);
        ASSERT_EQ(fmttest::pageCount(output.keepAs), 2);
        std::vector<std::string> expected;
        for (size_t r = 0; r < c.lines; ++r)
            expected.push_back(row(r, c.columns));
        EXPECT_EQ(textLines(pageText(output.keepAs, 1)), expected);
        EXPECT_EQ(textLines(pageText(output.keepAs, 2)), std::vector<std::string>{row(c.lines, c.columns)});
    }
}

} // namespace
