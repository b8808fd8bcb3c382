// The table file: the build's compiled WY99GT.CLS read back through the loader, the source
// compiler's errors, and damaged files refused with a message naming the file and the fault.
#include "terminal/EmuTableFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TerminalTestSupport.h"
#include "platform/bytes.h"
#include "terminal/EmuTableSource.h"

using namespace terminal;

namespace {

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(TableFile, CompiledTableReadsBackAsItsSource)
{
    const EmuTableFile source = parseTableSource(readText(ORVEXWS_SOURCE_DIR "/data/WY99GT.txt"), "WY99GT.txt");
    const EmuTableFile built = test::wy99gtTable();
    EXPECT_TRUE(built.largeLayout());
    EXPECT_EQ(built.header, source.header);
    EXPECT_EQ(built.strings, source.strings);
    EXPECT_EQ(built.strings[slot::dca], "\x1b=\x82\x83");
}

TEST(TableFile, SmallLayoutRoundTrips)
{
    EmuTableFile t = test::tableFrom("format small\n0 home RS\n92 Slave_OFF DC4\n");
    auto bytes = writeTableFile(t);
    EXPECT_EQ(bytes.size(), 212u + 2 + 2);
    EmuTableFile back = parseTableFile(bytes, "T.CLS");
    EXPECT_FALSE(back.largeLayout());
    EXPECT_EQ(back.strings[0], "\x1e");
    EXPECT_EQ(back.strings[92], "\x14");
}

TEST(TableFile, DamagedFilesAreClearErrors)
{
    // A large-layout file of 512 bytes whose slot 12 points at byte 0x1F0.
    auto base = [] {
        std::vector<uint8_t> f(512, 0);
        f[0] = 0xFD;
        platform::storeLe16(&f[26 + 2 * 12], 0x1F0);
        f[0x1F0] = 3;
        return f;
    };
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
        const char *message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "table file WY99GT.CLS: the file is empty"});
    cases.push_back({"short header", std::vector<uint8_t>(300, 0xFD),
                     "table file WY99GT.CLS: 300 bytes are shorter than the header of the large layout (432 bytes)"});
    cases.push_back({"short small header", std::vector<uint8_t>(100, 0),
                     "table file WY99GT.CLS: 100 bytes are shorter than the header of the small layout (212 bytes)"});
    auto past = base();
    platform::storeLe16(&past[26 + 2 * 12], 0x1F4 + 0x10);
    cases.push_back({"offset past end", past,
                     "table file WY99GT.CLS: offset 0x0204 of slot 12 lies past the end (512 bytes)"});
    auto inside = base();
    platform::storeLe16(&inside[26 + 2 * 3], 0x0010);
    cases.push_back({"offset in header", inside,
                     "table file WY99GT.CLS: offset 0x0010 of slot 3 lies inside the header (432 bytes)"});
    auto runs = base();
    runs[0x1F0] = 20;
    cases.push_back({"string past end", runs,
                     "table file WY99GT.CLS: the string of slot 12 at offset 0x01F0 (length 20) runs past the end (512 bytes)"});
    cases.push_back({"too large", std::vector<uint8_t>(70000, 0xFD),
                     "table file WY99GT.CLS: 70000 bytes exceed the 65535 bytes its offsets address"});

    for (const auto &c : cases) {
        try {
            parseTableFile(c.file, "WY99GT.CLS");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const TableFileError &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    EXPECT_NO_THROW(parseTableFile(base(), "WY99GT.CLS"));
}

TEST(TableFile, MissingFileNamesThePath)
{
    try {
        loadTableFile("/nonexistent/WY99GT.CLS");
        FAIL();
    } catch (const TableFileError &e) {
        EXPECT_STREQ(e.what(), "table file /nonexistent/WY99GT.CLS: cannot be read (No such file or directory)");
    }
}

TEST(TableSource, FaultsNameTheLine)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"12 dcx ESC\n", "t:1: slot 12 is named \"dca\", not \"dcx\""},
        {"\n0 home ESC 0x1\n", "t:2: \"0x1\" is not a byte (a control name, 'c' or 0xNN)"},
        {"0 home RS\n0 home RS\n", "t:2: slot 0 appears twice"},
        {"format small\n137 degree 'x'\n", "t:2: slot 137 needs the large layout"},
        {"203 Scr_25 ESC\n", "t:1: \"203\" is not a slot number (0-202), format or header"},
        {"0 home\n", "t:1: no bytes; write \"-\" for a slot without a sequence"},
    };
    for (const auto &c : cases) {
        try {
            parseTableSource(c.text, "t");
            ADD_FAILURE() << c.text;
        } catch (const TableSourceError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TableSource, QuotedHashAndSpaceAreBytes)
{
    auto t = parseTableSource("91 Slave_ON ESC 'd' '#'  # mc5\n9 clear ESC ' '\n", "t");
    EXPECT_EQ(t.strings[91], "\x1b" "d#");
    EXPECT_EQ(t.strings[9], "\x1b ");
}
