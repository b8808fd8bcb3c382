// Local text files through the renderer, read back with pdftotext -layout: line ranges, the
// last line without its line feed, paragraphs joined by the reflow filter, form feeds dropped;
// host files through the PrintFile command, documents among them into the private cupsd.
#include <gtest/gtest.h>

#include "PrivateCupsd.h"
#include "WinPrtTestKit.h"

#include <algorithm>
#include <fstream>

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
        {"form_feeds", "a\fb\nc\n", kFileNoFormFeeds, 0, 0, true, {"ab", "c"}},
        // One line asked: cut at its carriage return, blanks around it dropped.
        {"single", "x\n  middle  \rrest\nz\n", 0, 2, 1, true, {"middle"}},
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

TEST(WinPrtFiles, MissingFileAndHostCharsetFail)
{
    WinPrtJob job("winprt_file_missing.pdf");
    bool missing = true, host = true;
    const std::string path = fmttest::outputPath("winprt_file_host.txt");
    std::ofstream(path) << "text\r";
    job.during = [&](CWinPrt &prt) {
        missing = prt.PrintFile(fmttest::outputPath("winprt_file_none.txt"), true, 0, 0, 0, false, ',');
        host = prt.PrintFile(path, true, kFileHostCharset, 0, 0, false, ',');
    };
    job.run("");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(host);
}

// The PrintFile command's block: flags, first line, count, host file information, name.
std::string PrintFileBlock(uint16_t flags, uint16_t first, uint16_t count, const std::string &name)
{
    return Args().u16(flags).u16(first).u16(count).text("", kHostFileInfoSize).text(name, name.size() + 1).block(20);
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

} // namespace
