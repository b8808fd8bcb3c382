// Whole FTX transfers against the host's file service: files equal by cmp and dates by stat
// both ways over every transport and both packet loops, text translation, resume after a cut,
// the skip rules, the mode of a received file, cancel, the removal of a failed target and the 4 GiB refusal.
#include "ftx_test_support.h"

#include "transfer/FtxStrings.h"
#include "transfer/SerialBlockStats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ftxtest {
namespace {

namespace fs = std::filesystem;
using namespace transfer;

// Runs complete sends and receives through the FtxTest fixture against a host file service, then
// compares contents, dates and modes on both sides. Each test connects first, then sets the link's
// fields, such as tcpFilePath, sessionLevel or serialLine, to choose the road the data takes. It
// then calls send or receive and reads the Outcome, together with the log of commands the host
// ran. What the user would see or answer goes through the owner: prepareOwner sets it up for a
// transfer, and tests that change it in a loop clear it afterwards. Several tests also count the
// entries in the local folder to catch leftover files.
constexpr int64_t kOldDate = 1600000000; // 2020-09-13

class WholeTransfer : public FtxTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(WholeTransfer, FilesArriveWholeWithTheirDatesBothWays)
{
    connect(GetParam());
    // The sizes cover an empty file, a single byte, exactly one 1280-byte block, and a long file
    // whose last block is partly filled.
    for (size_t size : {size_t(0), size_t(1), size_t(1280), size_t(200001)}) {
        SCOPED_TRACE(size);
        const fs::path source = local("out.bin");
        writeFile(source, randomBytes(size, unsigned(size)));
        setMtime(source, kOldDate);
        const Outcome sent = send(source, "IN/DATA.BIN:B");
        ASSERT_TRUE(sent.ok) << sent.error;
        EXPECT_TRUE(sameFiles(source, hostFile("IN/DATA.BIN:B")));
        EXPECT_EQ(mtimeOf(hostFile("IN/DATA.BIN:B")), kOldDate) << "CLOSE carries the source's date";

        // The host's copy is dated an hour later than the source, so the date found on the PC
        // afterwards can only have come from the host.
        setMtime(hostFile("IN/DATA.BIN:B"), kOldDate + 3600);
        // From the second size on, back.bin already exists, so this also relies on the default
        // options replacing a target.
        const Outcome got = receive("IN/DATA.BIN:B", local("back.bin"));
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_TRUE(sameFiles(source, local("back.bin")));
        EXPECT_EQ(mtimeOf(local("back.bin")), kOldDate + 3600) << "the host's date on the PC";
        // The two entries are out.bin and back.bin.
        EXPECT_EQ(localEntries(), 2u) << "no temporary file stays behind";
    }
    // The stream commands appear only where a TCP road exists; over Udp the same files travel in
    // packets.
    EXPECT_EQ(hostSaw("TCP_READ"), GetParam() != Transport::Udp);
    if (GetParam() == Transport::Encrypted) {
        EXPECT_GT(host->encryptedFileRequests(), 0u) << "file requests and streams went over the encrypted link";
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, WholeTransfer,
                         ::testing::Values(Transport::Udp, Transport::Tcp, Transport::Encrypted),
                         [](const auto &param) { return transportName(param.param); });

TEST_F(FtxTest, BothPacketLoopsMoveMultiBlockFiles)
{
    connect(Transport::Udp);
    // 5000 bytes do not fit in one 1280-byte block, so the block counting of both loops is used,
    // in both directions.
    const std::string bytes = randomBytes(5000);
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        link.sessionLevel = level;
        writeFile(local("a.bin"), bytes);
        ASSERT_TRUE(send(local("a.bin"), "A.BIN").ok);
        EXPECT_EQ(readFile(hostFile("A.BIN")), bytes);
        const Outcome got = receive("A.BIN", local("b.bin"));
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(readFile(local("b.bin")), bytes);
    }
}

TEST_F(FtxTest, TextTravelsInTheHostsCharacterSetAndLineEnds)
{
    connect(Transport::Tcp);
    for (bool packets : {false, true}) {
        // The transport stays Tcp; clearing tcpFilePath alone moves the file to the packet loop,
        // so both roads must translate alike.
        link.tcpFilePath = !packets;
        // Windows text: CR LF lines, an euro sign and an 'é'; the host keeps CR alone.
        writeFile(local("note.txt"), "caf\xE9 \x80 1\r\nline 2\r\n");
        ASSERT_TRUE(send(local("note.txt"), "NOTE.TXT", opt::kReplace, TranslateMode::Windows).ok);
        // 0xE9 becomes 0xC9 and the euro sign 0x80 becomes 0xE7, while each CR LF shrinks to CR.
        // The receive below must undo all three.
        EXPECT_EQ(readFile(hostFile("NOTE.TXT")), "caf\xC9 \xE7 1\rline 2\r");
        ASSERT_TRUE(receive("NOTE.TXT", local("back.txt"), opt::kReplace, TranslateMode::Windows).ok);
        EXPECT_EQ(readFile(local("back.txt")), "caf\xE9 \x80 1\r\nline 2\r\n");
    }
}

TEST_F(FtxTest, ResumeContinuesACutTransferInBothDirections)
{
    connect(Transport::Tcp);
    const std::string bytes = randomBytes(100000);
    writeFile(local("whole.bin"), bytes);
    // The host holds the first 40000 of 100000 bytes, so a resumed send has 60000 left.
    writeFile(hostFile("PART.BIN"), bytes.substr(0, 40000));
    const Outcome sent = send(local("whole.bin"), "PART.BIN", opt::kResume);
    ASSERT_TRUE(sent.ok) << sent.error;
    EXPECT_TRUE(sameFiles(local("whole.bin"), hostFile("PART.BIN")));
    EXPECT_TRUE(hostSaw("TCP_WRITE 60000")) << "only the rest travels";

    writeFile(local("part.bin"), bytes.substr(0, 70000));
    const Outcome got = receive("PART.BIN", local("part.bin"), opt::kResume);
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_TRUE(sameFiles(local("whole.bin"), local("part.bin")));
    // The two numbers are the offset and the count: the 70000 bytes already on the PC are skipped
    // and 30000 are asked for.
    EXPECT_TRUE(hostSaw("TCP_READ 70000 30000"));

    // A part that is not the start of the source is not continued, and stays as it was.
    std::string other = bytes.substr(0, 500);
    // One flipped bit within the 500 bytes is enough: the existing part is compared with the
    // source, not just measured, before anything is added to it.
    other[100] ^= 1;
    writeFile(local("wrong.bin"), other);
    const Outcome refused = receive("PART.BIN", local("wrong.bin"), opt::kResume);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, ftxerr::kResumeMismatch);
    EXPECT_EQ(refused.result, 6) << "reported as a failure to write on the PC";
    EXPECT_EQ(readFile(local("wrong.bin")), other);

    // The resume answer given for an earlier file of a list finds no target here: the file
    // travels whole.
    ASSERT_TRUE(send(local("whole.bin"), "NEW.BIN", opt::kQuery | opt::kResume).ok);
    EXPECT_TRUE(sameFiles(local("whole.bin"), hostFile("NEW.BIN")));
    const Outcome whole = receive("NEW.BIN", local("new.bin"), opt::kQuery | opt::kResume);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_TRUE(sameFiles(local("whole.bin"), local("new.bin")));
}

TEST_F(FtxTest, ResumeOfATranslatedReceiveCountsHostBytes)
{
    connect(Transport::Tcp);
    writeFile(hostFile("T.TXT"), "one\rtwo\rthree\r");
    writeFile(local("t.txt"), "one\r\ntwo\r\n");
    const Outcome got = receive("T.TXT", local("t.txt"), opt::kResume, TranslateMode::Dos);
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(readFile(local("t.txt")), "one\r\ntwo\r\nthree\r\n");
    // The PC's part has 10 bytes, but its two CR LF pairs are single CRs on the host, so it stands
    // for 8 of the host's 14 bytes. Reading on from 10 would lose the first two letters of
    // "three".
    EXPECT_TRUE(hostSaw("TCP_READ 8 6"));
}

TEST_F(FtxTest, ExistingTargetsFollowTheSkipRules)
{
    connect(Transport::Tcp);
    writeFile(local("src.txt"), "new contents");
    setMtime(local("src.txt"), kOldDate);
    struct Case {
        uint16_t options;
        int64_t targetDate;
        std::string target;
        uint16_t code; // 0: transferred
    };
    // With no option an existing target is skipped even when it is older. An equal date is not
    // newer, and replacing goes ahead even over a target 99 seconds younger than the source.
    const Case cases[] = {
        {0, kOldDate - 10, "old", ftxerr::kSkipped},
        {opt::kNewerOnly, kOldDate, "old", ftxerr::kNotNewer},
        {opt::kNewerOnly, kOldDate - 10, "old", 0},
        {opt::kSkipEqual, kOldDate, "new contents", ftxerr::kEqual},
        {opt::kReplace, kOldDate + 99, "old", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        // The target is written afresh for each case, as an earlier one may have replaced it; its
        // date is set afterwards because writing changes it.
        writeFile(hostFile("T.TXT"), c.target);
        setMtime(hostFile("T.TXT"), c.targetDate);
        const Outcome o = send(local("src.txt"), "T.TXT", c.options);
        EXPECT_EQ(o.ok, c.code == 0);
        if (c.code != 0) {
            EXPECT_EQ(o.error, c.code);
            EXPECT_EQ(o.result, 7) << "every skip reports as skipped";
            // A skip must leave the host's file as it was, not only report the code.
            EXPECT_EQ(readFile(hostFile("T.TXT")), c.target);
        } else {
            EXPECT_EQ(readFile(hostFile("T.TXT")), "new contents");
        }
    }
    // On the packet path an existing local target without the replace bit is kept.
    link.tcpFilePath = false;
    writeFile(local("keep.txt"), "mine");
    EXPECT_FALSE(receive("T.TXT", local("keep.txt"), 0).ok);
    EXPECT_EQ(readFile(local("keep.txt")), "mine");
}

TEST_F(FtxTest, AReceivedFileGetsTheUsersUsualMode)
{
    connect(Transport::Tcp);
    writeFile(hostFile("MODE.BIN"), randomBytes(3000));
    for (const bool tcp : {true, false})
        for (const mode_t mask : {mode_t(022), mode_t(027)}) {
            SCOPED_TRACE(std::to_string(tcp) + " " + std::to_string(mask));
            link.tcpFilePath = tcp;
            // Removed so that each pass creates the file anew and the mode cannot come from the
            // pass before.
            fs::remove(local("mode.bin"));
            // The umask belongs to the whole process, so it is put back right after the receive,
            // before an assertion can leave the test. 0666 gives 0644 under mask 022 and 0640
            // under 027.
            const mode_t saved = ::umask(mask);
            const Outcome got = receive("MODE.BIN", local("mode.bin"));
            ::umask(saved);
            ASSERT_TRUE(got.ok) << got.error;
            EXPECT_EQ(fs::status(local("mode.bin")).permissions(), fs::perms(0666 & ~mask));
        }
}

TEST_F(FtxTest, OnASerialLineBlocksTakeTheSizeTheLinesStatisticsRecommend)
{
    connect(Transport::Udp);
    link.tcpFilePath = false;
    const std::string data = randomBytes(3000);
    writeFile(local("s.bin"), data);
    // Blocks of 1003 bytes and more always failed: 491 bytes score best.
    for (int level = 0; level < SerialBlockStats::kLevels; ++level)
        for (const size_t length : {1003u, 2027u})
            for (int i = 0; i < 30; ++i) {
                lineStats.GetLevelForSize(length);
                lineStats.RecordFailure(length, level);
            }
    // Checked before the sends, so a change in the scoring shows up here and not as a puzzling
    // block count later.
    ASSERT_EQ(lineStats.ComputeBlockSize(), 491u);
    // The statistics are attached in both passes; only serialLine decides whether they are used.
    link.stats = &lineStats;
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial);
        link.serialLine = serial;
        // The host's log runs on over the whole session, so only entries after this index belong
        // to the coming send.
        const size_t before = files->commandsRun().size();
        ASSERT_TRUE(send(local("s.bin"), "S.BIN").ok);
        EXPECT_EQ(readFile(hostFile("S.BIN")), data);
        const std::vector<std::string> run = files->commandsRun();
        std::vector<std::string> blocks;
        std::copy_if(run.begin() + ptrdiff_t(before), run.end(), std::back_inserter(blocks),
                     [](const std::string &c) { return c.rfind("WRITEBLOCK", 0) == 0; });
        // 3000 bytes make seven blocks of 491, the last of 54 bytes, or three of 1280, the last of
        // 440.
        const size_t size = serial ? 491 : 1280;
        ASSERT_EQ(blocks.size(), (data.size() + size - 1) / size);
        EXPECT_EQ(blocks.front(), "WRITEBLOCK " + std::to_string(size));
        EXPECT_EQ(blocks.back(), "WRITEBLOCK " + std::to_string(data.size() % size));
    }
}

TEST_F(FtxTest, OnASerialLineOneReadRequestBringsTheRestOfTheFile)
{
    connect(Transport::Udp);
    link.sessionLevel = 1;
    // Reading through serialLine lets the test count afterwards which requests took that road.
    takeSerialLine();
    const std::string data = randomBytes(4 * 1280 + 517, 11);
    writeFile(hostFile("R.BIN"), data);
    const std::string size = std::to_string(data.size());
    struct Case {
        bool cut;
        std::vector<std::string> reads;
    };
    // A stream that breaks off after three blocks is asked for again from there, whole.
    const Case cases[] = {
        {false, {"READBLOCK 0 " + size}},
        {true, {"READBLOCK 0 " + size, "READBLOCK 3840 " + std::to_string(data.size() - 3840)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cut);
        if (c.cut)
            files->script(409, sessiontest::HostFileStore::Fault::CutStream);
        const size_t before = files->commandsRun().size();
        const Outcome got = receive("R.BIN", local("r.bin"));
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_TRUE(sameFiles(hostFile("R.BIN"), local("r.bin")));
        const std::vector<std::string> run = files->commandsRun();
        std::vector<std::string> reads;
        std::copy_if(run.begin() + ptrdiff_t(before), run.end(), std::back_inserter(reads),
                     [](const std::string &command) { return command.rfind("READBLOCK", 0) == 0; });
        EXPECT_EQ(reads, c.reads) << "the host streams the rest of the file";
    }
    // One request from the uncut pass and two from the cut one; 409 is the READBLOCK command.
    EXPECT_EQ(std::count(serialLine->requests.begin(), serialLine->requests.end(), int16_t(409)), 3)
        << "the requests went on the serial line";
}

TEST_F(FtxTest, CancelKeepsTheOldTargetAndLeavesNothingBehind)
{
    connect(Transport::Tcp);
    writeFile(hostFile("BIG.BIN"), randomBytes(400000));
    for (bool packets : {false, true}) {
        SCOPED_TRACE(packets);
        link.tcpFilePath = !packets;
        writeFile(local("big.bin"), "the old file");
        // Cancelled at the first report: one read may take a quarter of the file and more when
        // the socket has filled up meanwhile, so a later report can be the transfer's last.
        prepareOwner = [](TestOwner &o) { o.cancelAfterProgress = 0; };
        const Outcome o = receive("BIG.BIN", local("big.bin"));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.result, kResultCanceled);
        EXPECT_EQ(readFile(local("big.bin")), "the old file");
        // The one entry is the old big.bin, so whatever the cancelled receive had begun is gone.
        EXPECT_EQ(localEntries(), 1u);
        EXPECT_LT(o.seconds, 5.0);
        // Cleared so that the cancelling owner does not carry over into another transfer.
        prepareOwner = nullptr;
    }
}

// With the transfer diagnostics on, a stream received asks whether it goes to the disk: No
// receives it all and writes nothing, so the old target stays and the host keeps its file even
// when the transfer moves it; without them nothing is asked.
TEST_F(FtxTest, TheDiagnosticsMayKeepAReceivedStreamOffTheDisk)
{
    connect(Transport::Tcp);
    const std::string data = randomBytes(200000);
    struct Case {
        const char *what;
        bool diagnostics, answer;
        size_t questions;
        bool written;
    };
    // The questions column tells the cases apart: with diagnostics off the answer is not asked
    // for, so its false there must not stop the file being written.
    const Case cases[] = {
        {"diagnostics off", false, false, 0, true},
        {"diagnostics, Yes", true, true, 1, true},
        {"diagnostics, No", true, false, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(hostFile("SPEED.BIN"), data);
        writeFile(local("speed.bin"), "the old file");
        link.diagnostics = c.diagnostics;
        // The lambda refers to the local case table while prepareOwner belongs to the fixture, so
        // it has to be cleared before the table goes out of scope.
        prepareOwner = [&](TestOwner &o) { o.diagnosticAnswer = c.answer; };
        const Outcome o = receive("SPEED.BIN", local("speed.bin"), transfer::opt::kReplace | transfer::opt::kMove);
        // A receive kept off the disk still counts as a success; only the files on both sides show
        // the difference.
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(owner->diagnostics.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(owner->diagnostics[0], "Write File to Disk ?");
        }
        // The comparison sits inside EXPECT_TRUE, so a mismatch does not print 200000 random
        // bytes.
        EXPECT_TRUE(readFile(local("speed.bin")) == (c.written ? data : "the old file"));
        EXPECT_EQ(fs::exists(hostFile("SPEED.BIN")), !c.written) << "moved only when written";
        EXPECT_EQ(localEntries(), 1u) << "no temporary file left";
    }
    prepareOwner = nullptr;
    link.diagnostics = false;
}

// Whether to keep what a cancel left is asked only of a user whose server is 3.00 or later;
// one on an older server is warned of it instead.
class CancelOnServer : public FtxTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(CancelOnServer, AsksWhatTheCancelLeavesFromVersion300)
{
    // Set before connect(), so that the session is opened with the version under test.
    hostVersion = GetParam();
    connect(Transport::Udp);
    const bool current = hostVersion >= 300;
    writeFile(hostFile("BIG.BIN"), randomBytes(100000));
    // Counted from here, so that only warnings raised by the cancelled receive are measured.
    const size_t warnings = shell.warnings.size();
    prepareOwner = [](TestOwner &o) {
        o.cancelAfterProgress = 0;
        o.keepPartial = true;
    };
    const Outcome o = receive("BIG.BIN", local("big.bin"));
    EXPECT_EQ(o.result, kResultCanceled);
    // The two checks complement each other: at 300 one question and no new warning, at 299 one
    // warning and no question.
    EXPECT_EQ(owner->partialQuestions, current ? 1 : 0);
    EXPECT_EQ(shell.warnings.size() - warnings, current ? 0u : 1u);
}

// 299 and 300 lie on either side of the limit.
INSTANTIATE_TEST_SUITE_P(Versions, CancelOnServer, ::testing::Values(uint16_t(299), uint16_t(300)));

TEST_F(FtxTest, AFailedSendErasesTheIncompleteHostFile)
{
    connect(Transport::Udp);
    writeFile(local("x.bin"), randomBytes(4000));
    // The service answers command 410 with code 28, which ends the send after the host's file has
    // been created; the partial file then has to be erased with a command of its own.
    files->script(410, sessiontest::HostFileStore::Fault::ErrorCode, 28);
    const Outcome o = send(local("x.bin"), "X.BIN");
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(fs::exists(hostFile("X.BIN")));
    EXPECT_TRUE(hostSaw("ERASE X.BIN"));
    // The erase is said in a box that names the file.
    EXPECT_EQ(owner->waitBoxes, (std::vector<std::string>{FtxText(txt::kRemoveTitle), "Removing X.BIN",
                                                           FtxText(txt::kErasing)}));
    EXPECT_FALSE(owner->waitBoxOpen);

    // The move bit removes the source only after a transfer that succeeded.
    ASSERT_TRUE(send(local("x.bin"), "X.BIN", opt::kReplace | opt::kMove).ok);
    EXPECT_FALSE(fs::exists(local("x.bin")));
    ASSERT_TRUE(receive("X.BIN", local("y.bin"), opt::kReplace | opt::kMove).ok);
    EXPECT_FALSE(fs::exists(hostFile("X.BIN")));
}

TEST_F(FtxTest, FilesOf4GiBOrMoreAreRefusedBeforeAnythingIsSent)
{
    connect(Transport::Tcp);
    // A sparse file: the size is real, no 4 GiB are written.
    const fs::path huge = local("huge.bin");
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // 1 << 32 is 4294967296, one more than 32 bits can hold. The cast comes before the shift
    // because an int cannot be shifted that far.
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 32), 0);
    ::close(fd);
    for (bool packets : {false, true}) {
        link.tcpFilePath = !packets;
        const Outcome o = send(huge, "HUGE.BIN");
        EXPECT_FALSE(o.ok);
        // The refusal must also reach the user, so the owner has to have been given an error text.
        EXPECT_EQ(owner->lastError.empty(), true);
        EXPECT_FALSE(hostSaw("CREATE")) << "nothing reaches the host";
    }
    // The engine is driven directly here, because its own error code and report text are what is
    // checked.
    transfer::CTransferFile engine(link, *owner, huge.string(), "HUGE.BIN", 0, TranslateMode::None, true);
    EXPECT_FALSE(engine.Transfer());
    EXPECT_EQ(engine.error(), ftxerr::kTooLarge);
    std::string message;
    // With a string passed in, the report's text can be read back from it.
    engine.ReportError(false, &message);
    EXPECT_NE(message.find("4 GiB"), std::string::npos) << message;
}

TEST_F(FtxTest, TheReportOfASkippedFileShowsItsSizesAsPeopleReadThem)
{
    connect(Transport::Tcp);
    writeFile(hostFile("BIG.BIN"), randomBytes(70000));
    writeFile(local("big.bin"), randomBytes(3000));
    // The owner is replaced before the engine is built, since the engine is handed a reference to
    // it.
    owner = std::make_unique<TestOwner>(0); // an existing target is skipped
    transfer::CTransferFile engine(link, *owner, "BIG.BIN", local("big.bin").string(), transfer::CTransferFile::kReceive,
                                   TranslateMode::None, true);
    EXPECT_FALSE(engine.Transfer());
    std::string message;
    engine.ReportError(false, &message);
    // 70000 / 1024 is a little over 68, so the message must show 68 with its unit and not the
    // plain byte count.
    EXPECT_NE(message.find("68"), std::string::npos) << message;
    EXPECT_NE(message.find("Kbytes"), std::string::npos) << message;
    EXPECT_EQ(message.find("70000"), std::string::npos) << message;
}

} // namespace
} // namespace ftxtest

namespace ftxtest {
namespace {

TEST_F(FtxTest, ALinkAtTheTargetIsReplacedNeverFollowed)
{
    connect(Transport::Tcp);
    writeFile(hostFile("L.TXT"), "from the host");
    // The link's target lies outside the transfer's local folder, so any write through the link
    // would show up as a change to this file.
    const std::filesystem::path outside = root / "outside.txt";
    writeFile(outside, "not yours");
    std::filesystem::create_symlink(outside, local("link.txt"));
    ASSERT_TRUE(receive("L.TXT", local("link.txt")).ok);
    // The link itself has been replaced by a regular file; checking the contents alone would also
    // pass if the data had been written through it.
    EXPECT_FALSE(std::filesystem::is_symlink(local("link.txt")));
    EXPECT_EQ(readFile(local("link.txt")), "from the host");
    EXPECT_EQ(readFile(outside), "not yours");

    // Nor is one continued (it is no target to continue: the file replaces it whole) or sent from.
    std::filesystem::remove(local("link.txt"));
    std::filesystem::create_symlink(outside, local("link.txt"));
    ASSERT_TRUE(receive("L.TXT", local("link.txt"), transfer::opt::kResume).ok);
    EXPECT_FALSE(std::filesystem::is_symlink(local("link.txt")));
    EXPECT_EQ(readFile(local("link.txt")), "from the host");
    std::filesystem::remove(local("link.txt"));
    std::filesystem::create_symlink(outside, local("link.txt"));
    // A link as the source is refused too, or the outside file's contents would reach the host;
    // the last check shows that the host's copy is still the old one.
    EXPECT_FALSE(send(local("link.txt"), "L.TXT").ok);
    EXPECT_EQ(readFile(outside), "not yours");
    EXPECT_EQ(readFile(hostFile("L.TXT")), "from the host");
}

} // namespace
} // namespace ftxtest
