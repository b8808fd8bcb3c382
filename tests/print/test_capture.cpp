// The capture's own rules, without a print server: setup strings by class, the form-feed
// page count, when a job ends, and the private files it leaves (or does not).
#include "FakePrintShell.h"

#include "platform/paths.h"
#include "print/spool/CQWSPrt.h"
#include "print/spool/CaptureFiles.h"
#include "print/spool/PrtSetupFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using printtest::FakePrintShell;
using Bytes = std::vector<uint8_t>;

// A literal passed here ends at its first zero byte, because the view takes its length from the C
// string.
Bytes bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A file that cannot be opened reads as empty.
Bytes readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds files by the prefix "qwp" alone, whichever process made them, so the counts below hold
// only while nothing else leaves captures in this runtime folder.
std::vector<fs::path> captureFiles()
{
    std::vector<fs::path> found;
    for (const auto &e : fs::directory_iterator(platform::paths::runtimeDir()))
        if (e.path().filename().string().rfind("qwp", 0) == 0)
            found.push_back(e.path());
    return found;
}

// Table {0, 6, 10}: class 1 at offset 6 is 03 1B 40 0F; class 2 at offset 10 claims 5 bytes
// of which only 2 are there.
const Bytes kSetupFile = {0, 0, 6, 0, 10, 0, 3, 0x1B, 0x40, 0x0F, 5, 'x', 'y'};

// Each refused class must give an empty string. Class 7 would have its two-byte entry at offset 14
// of a 13-byte file; class 2 has a valid entry, but its string would end at offset 16.
TEST(PrtSetupFile, PicksTheStringOfTheClassAndRefusesWhatLiesOutside)
{
    struct Case {
        int prtClass;
        Bytes expected;
    } cases[] = {
        {1, {0x1B, 0x40, 0x0F}},
        {0, {}},  // entry 0: no string
        {2, {}},  // runs past the end
        {-1, {}}, // negative class
        {7, {}},  // entry outside the file
    };
    for (const auto &c : cases)
        EXPECT_EQ(print::SetupStringOfClass(kSetupFile, c.prtClass), c.expected) << "class " << c.prtClass;
}

// The members are built in this order because the spooler refers to the shell and the capture to
// both; destruction runs the other way, so neither outlives what it uses.
class Capture : public ::testing::Test {
protected:
    FakePrintShell shell;
    print::CPrtSpool spool{shell};
    print::CQWSPrt capture{shell, spool};
    fs::path setupFolder = platform::paths::runtimeDir() / "setup";

    void SetUp() override
    {
        fs::create_directories(setupFolder);
        std::ofstream(setupFolder / print::kPrtSetupFileName, std::ios::binary)
            .write(reinterpret_cast<const char *>(kSetupFile.data()), std::streamsize(kSetupFile.size()));
        // The folder without a setup file comes first, so the search has to go on to the second
        // one to find the strings.
        shell.folders = {setupFolder / "missing", setupFolder};
        shell.printer = "lp0";
    }

    // The one file handed over to the spooler, read back.
    Bytes handedOver()
    {
        // A running capture counts as a pending job too, so it is ruled out first; the 1 below
        // then stands for a file the spooler holds. PendingJobs refuses the cancel question, which
        // leaves that file in place to be read.
        EXPECT_FALSE(capture.IsPrinting());
        EXPECT_EQ(printtest::PendingJobs(spool, shell), 1u);
        const auto files = captureFiles();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? Bytes{} : readFile(files.front());
    }
};

TEST_F(Capture, WritesTheClassSetupBeforeTheHostBytesInAPrivateFile)
{
    shell.profile->prtClass = 1;
    ASSERT_TRUE(capture.StartPrintJob(true, false));
    const auto files = captureFiles();
    ASSERT_EQ(files.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(files.front().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The closing form feed puts the capture on a page boundary; without it the host's end on the
    // next line would leave the job open.
    capture.WriteData(bytes("abc\f"));
    capture.EndPrintJob(true);
    EXPECT_EQ(handedOver(), (Bytes{0x1B, 0x40, 0x0F, 'a', 'b', 'c', '\f'}));
}

// Class 1 has a setup string in the file, so its absence from the result comes from winOnly and
// not from an empty entry.
TEST_F(Capture, WinOnlyProfileGetsExactlyTheHostBytes)
{
    shell.profile->prtClass = 1;
    shell.profile->winOnly = true;
    capture.StartPrintJob(true, false);
    capture.WriteData(bytes("abc\f"));
    capture.EndPrintJob(true);
    EXPECT_EQ(handedOver(), bytes("abc\f"));
}

// EndPrintJob(true) is the host's end and EndPrintJob(false) the delayed one. "abc" stops in the
// middle of a page, so the first leaves the capture running and the second hands it over.
TEST_F(Capture, HostEndClosesOnlyOnAPageBoundaryAndTheDelayedEndAlways)
{
    capture.StartPrintJob(true, false);
    capture.StartPrintJob(true, false); // a second start changes nothing
    capture.WriteData(bytes("abc"));
    capture.WriteData({});
    capture.EndPrintJob(true);
    EXPECT_TRUE(capture.IsPrinting());
    EXPECT_EQ(captureFiles().size(), 1u) << "only the running capture's file: nothing handed over";
    capture.EndPrintJob(false);
    EXPECT_EQ(handedOver(), bytes("abc"));
}

// The data ends on a page boundary, where the host's end would normally close the job, so only the
// setting can keep it open.
TEST_F(Capture, IgnorePrtJobEndLeavesOnlyTheDelayedEnd)
{
    shell.ignoreJobEnd = true;
    capture.StartPrintJob(true, false);
    capture.WriteData(bytes("abc\f"));
    capture.EndPrintJob(true);
    EXPECT_TRUE(capture.IsPrinting());
    capture.EndPrintJob(false);
    EXPECT_EQ(handedOver(), bytes("abc\f"));
}

TEST_F(Capture, PagesCountFromOnePerJobAlsoAfterAQuietStart)
{
    capture.StartPrintJob(true, false);
    capture.WriteData(bytes("a\fb\f"));
    // Counting starts at 1 and each form feed adds one: two feeds give 3, though no data follows
    // the last.
    EXPECT_EQ(capture.Pages(), 3u);
    capture.EndPrintJob(true);
    EXPECT_EQ(shell.pagesShown, (std::vector<uint32_t>{1, 2, 3}));

    capture.StartPrintJob(true, true); // quiet: no status box
    EXPECT_EQ(capture.Pages(), 1u);
    capture.WriteData(bytes("x\f"));
    EXPECT_EQ(capture.Pages(), 2u);
}

// The setup string is kept out by winOnly, so the result shows the form feeds alone: the first
// must come out before B and the second when the job ends, neither lost nor doubled.
TEST_F(Capture, OldPrintPathHoldsBackFormFeedsButWritesTheLastOneAtTheEnd)
{
    shell.oldMode = true;
    shell.binaryDriver = false;
    shell.profile->winOnly = true;
    capture.StartPrintJob(true, false);
    capture.WriteData(bytes("A\f"));
    capture.WriteData(bytes("B\f"));
    capture.EndPrintJob(true);
    EXPECT_EQ(handedOver(), bytes("A\fB\f"));
}

TEST_F(Capture, DroppedCaptureAndQueuedFilesLeaveNoFileBehind)
{
    {
        // This shell and spooler belong to the inner block so that they are destroyed before the
        // final check; the fixture's own would still be alive then.
        FakePrintShell otherShell;
        print::CPrtSpool otherSpool{otherShell};
        print::CQWSPrt queued{otherShell, otherSpool};
        // No StartPrintJob comes first: the write itself opens the capture, as the count of two
        // files below confirms.
        queued.WriteData(bytes("kept until exit\f"));
        queued.EndPrintJob(false);
        print::CQWSPrt running{otherShell, otherSpool};
        running.WriteData(bytes("still capturing"));
        // One file is the ended job held by the spooler, the other the capture still running.
        EXPECT_EQ(captureFiles().size(), 2u);
    }
    EXPECT_TRUE(captureFiles().empty());
}

TEST(CaptureFiles, AStartRemovesOnlyTheFilesOfRunsThatEnded)
{
    // The child exits at once and is reaped by waitpid, so its number belongs to a process that
    // has ended; unreaped, it would still exist as a zombie.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const fs::path dir = platform::paths::runtimeDir();
    const fs::path dead = dir / ("qwp" + std::to_string(child) + "-abcdef");
    // The parent of the test is another process that is still running, so its file must survive
    // although this process did not make it.
    const fs::path alive = dir / ("qwp" + std::to_string(::getppid()) + "-abcdef");
    const fs::path ours = print::MakeCaptureFile();
    // Shares the prefix but has no process number after it, so it must be left alone.
    const fs::path foreign = dir / "qwpnotours";
    for (const auto &p : {dead, alive, foreign})
        std::ofstream(p) << "x";

    print::RemoveStaleCaptureFiles();
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(foreign));
    // The survivors are deleted because other tests count the "qwp" files in this same folder.
    for (const auto &p : {alive, ours, foreign})
        fs::remove(p);
}

} // namespace
