// The serial block statistics: scores, recommendations and the 128-byte file.
#include "transfer/SerialBlockStats.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using transfer::SerialBlockStats;

TEST(SerialBlockStats, EmptyStatisticsRecommendTheLargestBlockAtLevelZero)
{
    SerialBlockStats s;
    // With no record to hold against it, the largest size wins, and no length from 10 to 2000
    // bytes needs a raised level.
    EXPECT_EQ(s.ComputeBlockSize(), 2027);
    EXPECT_EQ(s.currentLevel(), 0);
    for (size_t len : {10u, 200u, 400u, 900u, 2000u})
        EXPECT_EQ(s.GetLevelForSize(len), 0);
}

TEST(SerialBlockStats, FailuresRaiseTheLevel)
{
    SerialBlockStats s;
    // Few blocks count as all good: 8 good and 2 failed still score 100 %.
    for (int i = 0; i < 8; ++i)
        s.RecordResult(true, 2000);
    EXPECT_EQ(s.RecordFailure(2000, 0), 1);
    s.RecordFailure(2000, 0);
    // The first argument is the level, the second the size class, where 2000 bytes falls in class
    // 4: 100 + 20 - 25 = 95.
    EXPECT_EQ(s.score(0, 4), 100 + 5 * 4 - 25);
    // Many failures of large blocks at level 0: a smaller block with no record beats them.
    for (int i = 0; i < 40; ++i)
        s.RecordFailure(2000, 0);
    // By now 8 of 50 blocks of that class were good, 16 %, so the recommendation drops from 2027
    // to 1003 bytes while the level stays 0.
    EXPECT_EQ(s.ComputeBlockSize(), 1003);
    EXPECT_EQ(s.currentLevel(), 0);
    EXPECT_EQ(s.RecordFailure(100, 5), 5) << "the level stays at its top";
}

TEST(SerialBlockStats, RecordingStopsAt65535Blocks)
{
    SerialBlockStats s;
    for (uint32_t i = 0; i < SerialBlockStats::kMaxRecorded; ++i)
        s.RecordResult(true, 50);
    const auto before = s.bytes();
    // At the cap even a failure must leave the serialised bytes untouched.
    s.RecordResult(false, 50);
    EXPECT_EQ(s.bytes(), before);
}

TEST(SerialBlockStats, FileReadsBackIdenticallyAndAShortOneKeepsTheRest)
{
    const auto file = std::filesystem::path(::testing::TempDir()) / "QWSCOM1.CFG";
    SerialBlockStats s;
    s.limit1 = 7;
    s.RecordResult(true, 300);
    s.RecordFailure(300, 2);
    ASSERT_TRUE(s.SaveStats(file));
    EXPECT_EQ(std::filesystem::file_size(file), 128u);
    SerialBlockStats back;
    ASSERT_TRUE(back.LoadStats(file));
    EXPECT_EQ(back.bytes(), s.bytes());

    // Twelve bytes still hold the pair for level 0, class 2, but end before limit2, so the preset
    // 33 must survive the failed load.
    std::filesystem::resize_file(file, 12);
    SerialBlockStats partial;
    partial.limit2 = 33;
    EXPECT_FALSE(partial.LoadStats(file));
    EXPECT_EQ(partial.limit2, 33);
    EXPECT_EQ(partial.pair(0, 2).good, 1);
    EXPECT_TRUE(SerialBlockStats().LoadStats(file.parent_path() / "missing") == false);
}

TEST(SerialBlockStats, FileLivesInTheUsersDataFolder)
{
    // Only the last two path parts are compared, as the folders above them depend on the user's
    // environment.
    const auto f = transfer::SerialStatsFile(3);
    EXPECT_EQ(f.filename(), "QWSCOM3.CFG");
    EXPECT_EQ(f.parent_path().filename(), "orvexws");
}

} // namespace
