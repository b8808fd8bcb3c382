// Local text files through the renderer, read back with pdftotext -layout: line ranges, the
// last line without its line feed, paragraphs joined by the reflow filter, form feeds dropped;
// host files through the PrintFile command, documents among them into the private cupsd;
// records inline and from files into table cells, read back with pdftotext -bbox-layout.
#include <gtest/gtest.h>

#include "PrivateCupsd.h"
#include "WinPrtTestKit.h"

#include "terminal/CPrtRect.h"
#include "terminal/Units.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

using namespace printtest;
using namespace print::winprt;

namespace {

// The page's lines as pdftotext lays them out, blank lines and trailing blanks dropped.
std::vector<std::string> printedLines(const std::string &pdf)
{
    const std::string text = fmttest::runTool("pdftotext", {"-layout", pdf, "-"});
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string line = text.substr(pos, end - pos);
        line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

TEST(WinPrtFiles, TextFilesKeepTheirLinesUnlessReflowed)
{
    struct Case {
        const char *name, *content;
        uint16_t flags;
        unsigned first, count;
        bool ok;
        std::vector<std::string> lines;
    } cases[] = {
        {"all", "one\ntwo\nthree\n", 0, 0, 0, true, {"one", "two", "three"}},
        {"range", "l1\nl2\nl3\nl4\nl5\nl6\n", 0, 3, 2, true, {"l3", "l4"}},
        // Only four lines follow line 2: the asked five are not there.
        {"short_range", "l1\nl2\nl3\nl4\nl5\nl6\n", 0, 3, 5, false, {"l3", "l4", "l5", "l6"}},
        {"past_the_end", "l1\nl2\n", 0, 4, 0, false, {}},
        {"unterminated", "first\nlast", 0, 1, 0, true, {"first", "last"}},
        {"dos_lines", "one\r\ntwo\r\n", 0, 0, 0, true, {"one", "two"}},
        // A paragraph of a DOS file joined into one line: a carriage return after a letter
        // becomes a blank, after a blank it disappears.
        {"reflow", "alpha\r\nbeta \r\ngamma", kFileReflow, 0, 0, true, {"alpha beta gamma"}},
        // Lines of a file with line feeds alone join the same way; a full stop keeps its end.
        {"reflow_lf", "alpha\nbeta.\ngamma\n", kFileReflow, 0, 0, true, {"alpha beta.", "gamma"}},
        // The host's lines end with a carriage return.
        {"reflow_host", "alpha\rbeta.\rgamma\r", kFileReflow | 0x0400, 0, 0, true, {"alpha beta.", "gamma"}},
        {"form_feeds", "a\fb\nc\n", kFileNoFormFeeds, 0, 0, true, {"ab", "c"}},
        // One line asked: cut at its carriage return, blanks around it dropped.
        {"single", "x\n  middle  \rrest\nz\n", 0, 2, 1, true, {"middle"}},
        // Reflowed first: the carriage return that joins the line's two parts cuts nothing.
        {"single_reflow", "x\n  joined\rline  \nz\n", kFileReflow, 2, 1, true, {"joined line"}},
    };
    for (const Case &c : cases) {
        const std::string path = fmttest::outputPath(std::string("winprt_file_") + c.name + ".txt");
        std::ofstream(path, std::ios::binary) << c.content;
        WinPrtJob job(std::string("winprt_file_") + c.name + ".pdf");
        bool printed = !c.ok;
        job.during = [&](CWinPrt &prt) { printed = prt.PrintFile(path, true, c.flags, c.first, c.count, false, ','); };
        job.run("");
        EXPECT_EQ(printed, c.ok) << c.name;
        const std::vector<std::string> lines = job.printed() ? printedLines(job.pdf()) : std::vector<std::string>{};
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// The PrintFile command's block: flags, first line, count, host file information, name.
std::string PrintFileBlock(uint16_t flags, uint16_t first, uint16_t count, const std::string &name)
{
    return Args().u16(flags).u16(first).u16(count).text("", kHostFileInfoSize).text(name, name.size() + 1).block(20);
}

TEST(WinPrtFiles, HostTextFilesEndTheirLinesAtCarriageReturns)
{
    WinPrtJob job("winprt_file_host.pdf");
    bool missing = true, host = false;
    const std::string path = fmttest::outputPath("winprt_file_host.txt");
    // The host's character set: 0xC9 is its e acute; a line feed is no line end there.
    std::ofstream(path, std::ios::binary) << "caf\xC9 au lait\rline 2\rlast";
    job.during = [&](CWinPrt &prt) {
        missing = prt.PrintFile(fmttest::outputPath("winprt_file_none.txt"), true, 0, 0, 0, false, ',');
        host = prt.PrintFile(path, true, 0x0400, 0, 0, false, ',');
    };
    job.run("");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(host);
    EXPECT_EQ(printedLines(job.pdf()), (std::vector<std::string>{"caf\u00e9 au lait", "line 2", "last"}));
}

TEST(WinPrtFiles, OnlyDocumentsAreFetchedTranslatedAndNoneAsALocalPath)
{
    struct Case {
        uint16_t flags, fetchFlags;
    };
    const Case cases[] = {
        {0x0000, 0x0000}, {0x0400, 0x0400}, {0x0C03, 0x0C00}, {0x2400, 0x2401},
        {0x2800, 0x2802}, {0x2C00, 0x2C00}, {0x8000, 0x0000}, {0xA800, 0x2802},
    };
    std::string stream;
    for (const Case &c : cases)
        stream += PrintFileBlock(c.flags, 0, 0, "NONE");
    WinPrtJob job("winprt_file_fetch_flags.pdf");
    job.shell.fetch = [](const std::string &, uint16_t, std::string &why) -> std::optional<std::filesystem::path> {
        why = "not here";
        return std::nullopt;
    };
    job.run(stream);
    ASSERT_EQ(job.shell.fetched.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(job.shell.fetched[i], cases[i].fetchFlags) << std::hex << cases[i].flags;
}

TEST(WinPrtFiles, PrintFileCommandPrintsHostTextFiles)
{
    const std::string path = fmttest::outputPath("winprt_file_report.txt");
    std::ofstream(path, std::ios::binary) << "r1\nr2\nr3\n";
    WinPrtJob job("winprt_file_command.pdf");
    job.shell.hostFiles["REPORT.TXT"] = path;
    ASSERT_TRUE(job.run("head\r\n" + PrintFileBlock(0, 2, 0, "REPORT.TXT") + PrintFileBlock(0, 0, 0, "GONE.TXT") +
                        "tail"));
    EXPECT_EQ(printedLines(job.pdf()), (std::vector<std::string>{"head", "r2", "r3", "tail"}));
    // The missing file failed its command, and the question named why.
    ASSERT_EQ(job.shell.boxes.size(), 1u);
    EXPECT_NE(job.shell.boxes[0].find("GONE.TXT is not available"), std::string::npos) << job.shell.boxes[0];
}

TEST(WinPrtFiles, DocumentsGoToThePrinterAsTheyStand)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.ready());
    // A name that a shell would take apart, and one that looks like an option of lp.
    const std::string path = fmttest::outputPath("-o x; echo doc.txt");
    const std::string content = "a document of its own\n";
    std::ofstream(path, std::ios::binary) << content;
    WinPrtJob job("winprt_file_document.pdf");
    job.config.printerName = PrivateCupsd::kQueue;
    job.shell.hostFiles["DOC.TXT"] = path;
    job.run(PrintFileBlock(kFileDocument, 0, 0, "DOC.TXT"));
    EXPECT_TRUE(job.shell.boxes.empty()) << job.shell.boxes[0];
    // Nothing was drawn by the renderer: its own document is abandoned.
    EXPECT_FALSE(job.printed());
    ASSERT_TRUE(cupsd.waitIdle());
    std::ifstream printed(cupsd.outputFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), content);
}

TEST(WinPrtFiles, RecordsFillConsecutiveCells)
{
    const std::string path = fmttest::outputPath("winprt_file_records.txt");
    std::ofstream(path, std::ios::binary) << "skipped;0\napples;12\npears;7\n";
    WinPrtJob job("winprt_file_records.pdf");
    job.shell.hostFiles["STOCK.TXT"] = path;
    const std::string records = Args().u16(0).text(";", 1).u16(2).u16(0).text("", kHostFileInfoSize)
                                    .text("STOCK.TXT", 10).block(24);
    // Two table cells side by side in device pixels; the first is current.
    std::string cells;
    for (uint16_t i = 0; i < 2; ++i)
        cells += Args().u16(uint16_t(10 + i)).u16(1).u32(200 + 800 * i).u32(400).u32(700).u32(2600)
                     .u32(terminal::kUnitPixels | terminal::kDefaultRectFlags | terminal::kRectTableCell)
                     .block(kPrtWindow);
    cells += Args().u16(10).u16(0).u32(0).block(kPrtSelectArea);
    job.during = [&](CWinPrt &prt) {
        const std::string stream = cells + Args().text(";Item;Count", 12).block(23) + records;
        prt.SetJobBytesLeft(stream.size());
        prt.PrintData(bytesOf(stream), true);
    };
    ASSERT_TRUE(job.run(""));
    EXPECT_TRUE(job.shell.boxes.empty()) << job.shell.boxes[0];
    // Words by row (top to bottom) with their left edges; pdftotext reads the cells by column.
    std::map<long, std::vector<std::pair<double, std::string>>> byTop;
    for (const fmttest::PdfLine &line : fmttest::readLines(job.pdf()))
        for (const fmttest::PdfWord &w : line.words)
            byTop[std::lround(w.yMin)].emplace_back(w.xMin, w.text);
    std::vector<std::vector<std::pair<double, std::string>>> rows;
    for (auto &[top, row] : byTop) {
        std::sort(row.begin(), row.end());
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> want[] = {{"Item", "Count"}, {"apples", "12"}, {"pears", "7"}};
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 2u) << r;
        for (size_t c = 0; c < 2; ++c) {
            EXPECT_EQ(rows[r][c].second, want[r][c]) << r;
            // Each field starts at its cell's left edge, the same in every row.
            EXPECT_NEAR(rows[r][c].first, rows[0][c].first, 1) << r;
        }
    }
    EXPECT_GT(rows[0][1].first - rows[0][0].first, 800 * 72.0 / 300 - 2);
}

} // namespace
