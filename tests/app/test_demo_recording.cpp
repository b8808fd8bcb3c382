// Demo recordings: numbered files in the kind's folder, blocks of any size written whole, the
// save under another name, and the replay report's rate.
#include "shell/DemoRecording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace app {
namespace {

// Runs a recorder against real files: a start opens a numbered file, blocks are appended while it
// runs, and a stop asks a callback for the final path. The fixture gives each of its tests an
// emptied folder of its own, so the numbers expected depend only on files the test puts there.
// Files are read back only after the stop. The report test at the end needs no folder and compares
// text alone.
class DemoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = std::filesystem::path(ORVEXWS_TEST_ROOT) / "demo_recording" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Must precede InitDemoFolders: files left by an earlier run would occupy numbers, and the
        // tests write straight into the folders that call prepares.
        std::filesystem::remove_all(base);
        demos.InitDemoFolders(base);
    }
    static std::string contents(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path base;
    DemoRecorder demos;
};

TEST_F(DemoFiles, RecordingsTakeTheFirstFreeNumberAndKeepEveryByte)
{
    // The temporary stream closes with this statement, so 000 is occupied before the start and the
    // recording has to take 001.
    std::ofstream(demos.folder(DemoRecorder::Emulation) / "QWSDUMP.000") << "older";
    demos.StartStopDemo(DemoRecorder::Emulation, false);
    ASSERT_TRUE(demos.IsRecording(DemoRecorder::Emulation));
    const std::filesystem::path file = demos.folder(DemoRecorder::Emulation) / "QWSDUMP.001";
    EXPECT_TRUE(std::filesystem::exists(file));
    // A second start while one runs does nothing.
    demos.StartStopDemo(DemoRecorder::Emulation, false);
    EXPECT_FALSE(std::filesystem::exists(demos.folder(DemoRecorder::Emulation) / "QWSDUMP.002"));

    // A block of 64 KiB and more is written whole.
    std::vector<uint8_t> big(70000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    demos.WriteBinDump(DemoRecorder::Emulation, big);
    demos.WriteBinDump(DemoRecorder::Emulation, std::vector<uint8_t>{'e', 'n', 'd'});
    demos.WriteBinDump(DemoRecorder::Dwm, big); // not recording: nothing

    // Cancelled save: the recording ends under its numbered name.
    EXPECT_FALSE(demos.StartStopDemo(DemoRecorder::Emulation, true, [](int, const std::filesystem::path &) {
        // An empty optional means the user cancelled: the stop returns false but still ends the
        // recording.
        return std::optional<std::filesystem::path>();
    }));
    EXPECT_FALSE(demos.IsRecording(DemoRecorder::Emulation));
    const std::string written = contents(file);
    // 70000 + 3 = 70003 bytes. This is an ASSERT because std::equal below walks written for the
    // length of big and would run past a shorter string.
    ASSERT_EQ(written.size(), big.size() + 3);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), written.begin(), [](uint8_t a, char b) { return a == uint8_t(b); }));
    EXPECT_TRUE(std::filesystem::is_empty(demos.folder(DemoRecorder::Dwm)));
}

TEST_F(DemoFiles, SavedUnderAnotherNameOrItsOwn)
{
    demos.StartStopDemo(DemoRecorder::Dwm, false);
    demos.WriteBinDump(DemoRecorder::Dwm, std::vector<uint8_t>{1, 2, 3});
    const std::filesystem::path kept = base / "session.dwm";
    // The target already holds eight bytes, so reading exactly three later shows that none of the
    // old content remains.
    std::ofstream(kept) << "replaced";
    std::filesystem::path numbered;
    EXPECT_TRUE(demos.StartStopDemo(DemoRecorder::Dwm, true,
                                    [&](int kind, const std::filesystem::path &recorded) {
                                        EXPECT_EQ(kind, DemoRecorder::Dwm);
                                        numbered = recorded;
                                        return std::optional(kept);
                                    }));
    EXPECT_EQ(contents(kept), std::string("\1\2\3"));
    EXPECT_EQ(numbered.parent_path(), demos.folder(DemoRecorder::Dwm));
    EXPECT_FALSE(std::filesystem::exists(numbered)) << "moved, not copied";

    demos.StartStopDemo(DemoRecorder::Dwm, false);
    std::filesystem::path own;
    EXPECT_TRUE(demos.StartStopDemo(DemoRecorder::Dwm, true, [&](int, const std::filesystem::path &recorded) {
        own = recorded;
        // Returning the recorded path itself counts as saved, and the file must survive being its
        // own target.
        return std::optional(recorded);
    }));
    EXPECT_TRUE(std::filesystem::exists(own));
}

TEST_F(DemoFiles, AllNumbersTakenStartsNothing)
{
    // Fills 000 to 999 with empty files; the longest name takes 12 of the 16 characters,
    // terminator included.
    for (int n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "QWSDUMP.%03d", n);
        std::ofstream(demos.folder(DemoRecorder::Emulation) / name);
    }
    demos.StartStopDemo(DemoRecorder::Emulation, false);
    EXPECT_FALSE(demos.IsRecording(DemoRecorder::Emulation));
}

TEST(ReplayReport, RateInTenBitCharactersASecond)
{
    // The rate is count * 10 * 1000 / ms: 5000 characters in 2000 ms give 25000. Dividing before
    // scaling to seconds would turn 30 characters in 500 ms into 300 / 500 = 0 instead of 600.
    // With 0 ms the bracketed rate is left out, but the blank after "cars" stays.
    const struct {
        uint64_t count, ms;
        const char *report;
    } cases[] = {
        {5000, 2000, "Time=2000 mseg, count=5000 cars [25000 bps]\nDemo finished"},
        // Shorter than a second, and fewer than ten bits a millisecond: still a rate.
        {30, 500, "Time=500 mseg, count=30 cars [600 bps]\nDemo finished"},
        {4096, 1, "Time=1 mseg, count=4096 cars [40960000 bps]\nDemo finished"},
        {4096, 0, "Time=0 mseg, count=4096 cars \nDemo finished"},
        // A count whose tenfold would not fit 32 bits.
        {1000000000, 100000, "Time=100000 mseg, count=1000000000 cars [100000000 bps]\nDemo finished"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplayReport(c.count, c.ms), c.report);
}

} // namespace
} // namespace app
