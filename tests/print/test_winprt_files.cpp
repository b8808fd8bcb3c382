// Local text files through the renderer, read back with pdftotext -layout: line ranges, the
// last line without its line feed, paragraphs joined by the reflow filter, form feeds dropped.
#include <gtest/gtest.h>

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

} // namespace
