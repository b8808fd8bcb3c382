// The host listing readers against listing files and FIND records written by an independent
// writer (listing_writer.py, from the record tables alone).
#include "transfer/HostListing.h"

#include "testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>

namespace {

using namespace transfer;
namespace fs = std::filesystem;

// Runs the Python writer for the named sample, reads its output back through ReadListingFile and
// deletes the file. A file that cannot be read gives an empty vector, so the caller's own checks
// on counts and sizes catch it.
std::vector<uint8_t> written(const std::string &what)
{
    // Each test process writes its own file: CTest runs the cases side by side.
    const fs::path out = fs::path(::testing::TempDir()) / ("listing-" + what + "-" + std::to_string(::getpid()) + ".bin");
    // Starts as a failure, so a run that never reports a status cannot pass for success.
    int status = -1;
    orvextest::run("python3 " ORVEXWS_SOURCE_DIR "/tests/transfer/listing_writer.py " + what + " " + out.string(),
                   &status);
    EXPECT_EQ(status, 0);
    auto bytes = ReadListingFile(out.string());
    fs::remove(out);
    return bytes.value_or(std::vector<uint8_t>{});
}

// Collects records until next() has no more. That happens both at a proper end and at a cut
// record, so broken() is asked after the loop to tell the two apart.
std::vector<ListingRecord> readAll(const std::vector<uint8_t> &bytes, bool *broken = nullptr)
{
    ListingReader reader(bytes);
    std::vector<ListingRecord> out;
    while (auto r = reader.next())
        out.push_back(*r);
    if (broken)
        *broken = reader.broken();
    return out;
}

TEST(HostListing, ReadsTheWritersDriveAndEntryRecords)
{
    const auto bytes = written("listing");
    // Starts at the opposite of the expected value, which shows that readAll really set it.
    bool broken = true;
    const auto records = readAll(bytes, &broken);
    EXPECT_FALSE(broken);
    // Stops the test here on a wrong count, since the lines below index the vector directly.
    ASSERT_EQ(records.size(), 12u);

    const auto &a = std::get<DriveRecord>(records[0]);
    EXPECT_EQ(a.firstName, "SYSTEM");
    EXPECT_EQ(a.secondName, "MAIN");
    EXPECT_FALSE(a.current);
    EXPECT_EQ(a.type, 3);
    EXPECT_EQ(a.letter, 'A');
    const auto &s = std::get<DriveRecord>(records[1]);
    EXPECT_TRUE(s.current);
    EXPECT_EQ(s.secondName, "");
    // The first name is set flush right in eight columns after the letter and a space: SYSTEM gets
    // two more spaces, DATA four. An empty second name leaves out its brackets unless the last
    // argument asks for them.
    EXPECT_EQ(HostDriveText(a), ":a   SYSTEM [MAIN]");
    EXPECT_EQ(HostDriveText(s), ":s     DATA");
    EXPECT_EQ(HostDriveText(s, true), ":s     DATA []");
    EXPECT_EQ(HostDriveKind(s.type), 2);

    const auto &report = std::get<EntryRecord>(records[2]);
    EXPECT_EQ(report.kind, kind::kFile);
    EXPECT_EQ(report.size, 1234u);
    EXPECT_EQ(report.name, "REPORT.TXT");
    EXPECT_TRUE(report.shownWhenHiddenOff());
    EXPECT_EQ(std::get<EntryRecord>(records[10]).name, std::string(255, 'N'));
    // A directory gives a fixed value in place of its size, so the 99 passed here disappears; a
    // file gives the size itself.
    EXPECT_EQ(HostFileItemData(kind::kDirectory, 99), 0x400000u);
    EXPECT_EQ(HostFileItemData(kind::kFile, 99), 99u);
}

TEST(HostListing, ConvertsNamesForThePanesAndForMatching)
{
    const auto records = readAll(written("listing"));
    struct Case {
        size_t index;
        std::string panes, matching;
    } cases[] = {
        {4, "PROG", "LIB.SRC.PROG"}, // a library member shows under its own name
        {7, "NAME.EXT", "NAME.EXT"}, // cut at the drive suffix
        {8, "TRAIL", "TRAIL"},       // no trailing dot
        {9, "PRICE_1", "PRICE_1"},   // '$' is '_' on the PC
    };
    for (const Case &c : cases) {
        // Conversion changes the record in place, so each form starts from a fresh copy of what
        // was read.
        ListingRecord panes = records[c.index], matching = records[c.index];
        ConvertListingRecord(panes, NameForm::Panes);
        ConvertListingRecord(matching, NameForm::Matching);
        EXPECT_EQ(std::get<EntryRecord>(panes).name, c.panes);
        EXPECT_EQ(std::get<EntryRecord>(matching).name, c.matching);
    }
}

TEST(HostListing, MatchesByMaskAndName)
{
    const auto records = readAll(written("listing"));
    // The index picks a record from the writer's listing, in the order it was read. The same
    // record may appear with several masks, so that a row differs from its neighbour in one
    // respect only.
    struct Case {
        std::string pattern;
        uint16_t mask;
        size_t index;
        bool match;
    } cases[] = {
        {"/usr/report.txt:s", dirmask::kFiles, 2, true}, // the last name, without case
        {"report.txt", dirmask::kFolders, 2, false},     // not a folder
        {"/a/docs", dirmask::kFolders, 3, true},
        {"/never.txt", dirmask::kFiles, 6, true},        // a plain mask takes the file bits
        {"/never.txt", dirmask::kHiddenOnly, 6, true},   // the hidden-only mask finds it
        {"/report.txt", dirmask::kHiddenOnly, 2, false}, // and nothing else
        {"/system.cmd386.zrec", dirmask::kFiles, 11, true},
        {"/SYSTEM.CMD386.ZREC", dirmask::kFiles, 11, false}, // the 386 alias is lower case only
        {"/lib.src.prog", dirmask::kFolders, 4, true},
        {"/x", dirmask::kDrives, 0, false}, // drives never match
    };
    // The records go in as read, without ConvertListingRecord before the match.
    for (const Case &c : cases)
        EXPECT_EQ(MatchListingEntry(c.pattern, c.mask, records[c.index]), c.match) << c.pattern;
}

TEST(HostListing, ACutRecordEndsTheReadingWithWhatCameBefore)
{
    bool broken = false;
    const auto records = readAll(written("cut"), &broken);
    EXPECT_TRUE(broken);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::get<EntryRecord>(records[0]).name, "FIRST");

    // A drive record cut short, and a header without its name.
    const std::vector<uint8_t> shortDrive(20, 0x20), shortEntry = {0x10, 0, 0, 0x80, 0, 0, 0, 0, 1, 0, 0, 0};
    // Twenty bytes are too few for a drive record, and the twelve of the other sample end where
    // its name should begin. Neither may yield a half-filled record.
    EXPECT_TRUE(readAll(shortDrive, &broken).empty());
    EXPECT_TRUE(broken);
    EXPECT_TRUE(readAll(shortEntry, &broken).empty());
    EXPECT_TRUE(broken);
    // Empty input is a proper end and not a cut. The flag is still true from the check before, so
    // the false below must come from this call.
    EXPECT_TRUE(readAll({}, &broken).empty());
    EXPECT_FALSE(broken);
}

TEST(HostListing, ReadsFindRecordsAndDriveFields)
{
    const auto bytes = written("find");
    // Three records of 800 bytes each: a file at 0, a library member at 800 and a drive at 1600.
    // The size is asserted first because taking a span past the end would be undefined.
    ASSERT_EQ(bytes.size(), 2400u);
    const FindRecord file = ParseFindRecord(std::span(bytes).first(800));
    EXPECT_EQ(file.name, "/usr/data/REPORT.TXT:S");
    EXPECT_EQ(file.kind, kind::kFile);
    EXPECT_EQ(file.size, 4321u);
    EXPECT_EQ(FindEntryShownName(file.name), "REPORT.TXT");
    const FindRecord lib = ParseFindRecord(std::span(bytes).subspan(800, 800));
    EXPECT_EQ(FindEntryShownName(lib.name), "PROG");
    const auto drive = ParseFindDrive(ParseFindRecord(std::span(bytes).subspan(1600, 800)));
    // The parse may give nothing, so this must hold before drive is dereferenced.
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->letter, 'S');
    EXPECT_EQ(drive->secondName, "SECONDNA"); // cut to 8
    EXPECT_EQ(drive->firstName, "FIRST");
    EXPECT_EQ(drive->type, 4);
    EXPECT_EQ(HostDriveKind(drive->type), 5);
    EXPECT_EQ(HostDriveText(*drive, true), ":s    FIRST [SECONDNA]");
    EXPECT_EQ(ParseFindRecord(std::span(bytes).first(799)).name, ""); // short records read nothing
}

TEST(HostListing, ListingFilesAreReadWithoutFollowingLinksAndWithinTheCap)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("listing-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    { std::FILE *f = std::fopen((dir / "real").c_str(), "wb"); std::fputs("x", f); std::fclose(f); }
    // create_symlink throws if the name is already there, so a link left by an earlier run with
    // the same process number has to go first.
    fs::remove(dir / "link");
    fs::create_symlink(dir / "real", dir / "link");
    std::string error;
    EXPECT_TRUE(ReadListingFile((dir / "real").string()));
    // The target was just read successfully by its own name, so the refusal comes from the link
    // and not from the file behind it.
    EXPECT_FALSE(ReadListingFile((dir / "link").string(), &error));
    EXPECT_NE(error.find("link"), std::string::npos);
    EXPECT_FALSE(ReadListingFile(dir.string()));
    // One byte over the cap. The same file was accepted at one byte long, so its size is the only
    // thing that changed.
    fs::resize_file(dir / "real", kListingFileMax + 1);
    EXPECT_FALSE(ReadListingFile((dir / "real").string()));
    fs::remove_all(dir);
}

} // namespace
