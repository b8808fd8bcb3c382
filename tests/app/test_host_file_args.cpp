// Host file arguments: a host command's items split by its quotes, host paths fetched through
// the file cache into local files, and the result kept an argument vector.
#include "app/frame/HostFileArgs.h"

#include <gtest/gtest.h>

#include <map>

namespace app::ui {
namespace {

using Args = std::vector<std::string>;

TEST(HostFileArgs, SplitsByQuotesOrByTheFirstBlank)
{
    const struct {
        const char *text;
        Args items;
    } cases[] = {
        {R"("a b" "c" "d")", {"a b", "c", "d"}},
        {R"("prog"  "x y.txt")", {"prog", "x y.txt"}},
        {"prog one two  three", {"prog", "one two  three"}},
        {"  prog  ", {"prog"}},
        {"", {}},
        {R"("open ended)", {"open ended"}},
        // A program before the first quote is kept.
        {R"(viewer "my file.txt")", {"viewer", "my file.txt"}},
        {R"("a";"b")", {"a", "b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitQuotedArgs(c.text), c.items) << c.text;
}

class Extract : public ::testing::Test {
protected:
    HostFileCache cache()
    {
        return [this](const std::string &host, std::string &local, uint32_t, uint32_t, uint32_t value) {
            cacheValues.push_back(value);
            if (auto it = hostFiles.find(host); it != hostFiles.end())
                local = it->second;
            return !local.empty();
        };
    }
    std::map<std::string, std::string> hostFiles{{"REPORT.TXT", "/cache/REPORT.TXT"}, {"DATA.CSV:B", "/cache/DATA.CSV"}};
    std::vector<uint32_t> cacheValues;
    std::vector<HostFilePair> pairs;
};

TEST_F(Extract, LocalFilesStayAndAddNoPairs)
{
    const auto argv = ExtractFileArgs(R"("/usr/bin/viewer" "/tmp/a b.txt" "/tmp/c.txt")", std::nullopt, 0, pairs, cache());
    ASSERT_TRUE(argv);
    EXPECT_EQ(*argv, (Args{"/usr/bin/viewer", "/tmp/a b.txt", "/tmp/c.txt"}));
    EXPECT_TRUE(pairs.empty());
}

TEST_F(Extract, HostFilesAreFetchedAndReplacedWithTheirLocalCopies)
{
    const auto argv = ExtractFileArgs(R"("/usr/bin/sheet" "DATA.CSV:B")", R"("REPORT.TXT" "/tmp/$(rm -rf ~); x")", 7,
                                      pairs, cache());
    ASSERT_TRUE(argv);
    // A text that a shell would run stays one argument, untouched.
    EXPECT_EQ(*argv, (Args{"/usr/bin/sheet", "/cache/DATA.CSV", "/cache/REPORT.TXT", "/tmp/$(rm -rf ~); x"}));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].hostFile, "DATA.CSV:B");
    EXPECT_EQ(pairs[1].localFile, "/cache/REPORT.TXT");
    EXPECT_EQ(cacheValues, (std::vector<uint32_t>{7, 7}));
}

TEST_F(Extract, AFileTheCacheCannotFetchStopsAndKeepsThePairsBefore)
{
    EXPECT_FALSE(ExtractFileArgs(R"("/usr/bin/sheet" "REPORT.TXT" "MISSING.TXT" "DATA.CSV:B")", std::nullopt, 0, pairs,
                                 cache()));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].hostFile, "REPORT.TXT");
    // Without a cache no host file can be had.
    pairs.clear();
    EXPECT_FALSE(ExtractFileArgs(R"("/usr/bin/sheet" "REPORT.TXT")", std::nullopt, 0, pairs, {}));
}

TEST_F(Extract, ASingleItemIsAnArgumentToo)
{
    const auto argv = ExtractFileArgs("REPORT.TXT", std::nullopt, 0, pairs, cache());
    ASSERT_TRUE(argv);
    EXPECT_EQ(*argv, Args{"/cache/REPORT.TXT"});
}

} // namespace
} // namespace app::ui
