// The frame layer against published check values and lrzsz's own first bytes, escaping round
// trips, the header search's limits, the file information block and its name rules, and the
// adaptive subpacket length.
#include "LineFixture.h"
#include "ScriptedPeer.h"
#include "RecordingProgress.h"

#include "transfer/AdaptiveBlockLength.h"
#include "transfer/FileInfo.h"
#include "transfer/HostCommand.h"
#include "transfer/TransferFigures.h"
#include "transfer/ZmodemCrc.h"
#include "transfer/ZmodemWire.h"

#include <gtest/gtest.h>

#include <deque>

namespace transfer::test {
namespace {

using namespace zm;

// Checks the parts beneath a whole file transfer one at a time, without a session. For the wire
// tests, LoopLine is one byte queue: ZmodemWire writes frames into it and then reads the same
// bytes back, and WireFixture adds a RecordingProgress whose messages and trace lines are compared
// too. Because written and unread bytes share that queue, a test purges it before it builds the
// next frame from scratch. One test runs the installed rz and sz on a pseudo terminal to pin the
// expected first bytes. The other tests call the parsing, naming, block length, figure and command
// functions directly.
std::span<const uint8_t> bytesOf(std::string_view s) { return {reinterpret_cast<const uint8_t *>(s.data()), s.size()}; }

// What is written comes back to be read: one wire tests its own encoder against its decoder.
class LoopLine final : public SerialLine {
public:
    // The timeout is ignored: an empty queue returns 0 at once, so a test of a silent line does
    // not wait out its 100 ms. A short queue gives what it has, which may be less than max.
    int read(uint8_t *buf, size_t max, int) override
    {
        size_t n = std::min(max, data.size());
        std::copy_n(data.begin(), n, buf);
        data.erase(data.begin(), data.begin() + long(n));
        return int(n);
    }
    // Takes the whole span at once and reports success; neither the timeout nor the callback is
    // consulted, so no test here meets a blocked or partial write.
    bool write(std::span<const uint8_t> d, int, const std::function<bool()> &) override
    {
        data.insert(data.end(), d.begin(), d.end());
        return true;
    }
    // With both directions in one queue, this also throws away frames just written but not yet
    // read.
    void purge() override { data.clear(); }
    // The header search counts its garbage limit from this speed, so changing it moves the 9600 +
    // 1400 limit used below.
    uint32_t speed() const override { return 9600; }
    std::string text() const { return std::string(data.begin(), data.end()); }
    std::deque<uint8_t> data;
};

struct WireFixture : ::testing::Test {
    LoopLine line;
    RecordingProgress progress;
    // Members are built in declaration order, so line and progress must stay above wire, which is
    // built from them.
    ZmodemWire wire{line, progress, [] { return true; }, [] {}};
};

TEST(Crc, PublishedCheckValues)
{
    EXPECT_EQ(crc16(bytesOf("123456789")), 0x31C3);
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    // Running over data and its complemented CRC, low byte first, leaves the residue.
    std::string s = "123456789";
    // crc32() returns the complemented value, 0xCBF43926 here, so the appended bytes are 26 39 F4
    // CB. The loop below uses crc32Update from 0xFFFFFFFF without a final complement, because the
    // residue is compared with the raw register.
    uint32_t c = crc32(bytesOf(s));
    for (int i = 0; i < 4; ++i)
        s += char(c >> (8 * i));
    uint32_t reg = 0xFFFFFFFF;
    for (uint8_t b : bytesOf(s))
        reg = crc32Update(reg, b);
    EXPECT_EQ(reg, kCrc32Residue);
    // ScriptedPeer has its own crc16; if it drifted from the program's, the two sides would
    // disagree about good frames.
    EXPECT_EQ(ScriptedPeer::crc16("123456789"), 0x31C3);
}

// The first bytes lrzsz writes: rz's ZRINIT and sz's "rz\r" with ZRQINIT.
constexpr std::string_view kRzFirst = "**\x18"
                                      "B0100000023be50\r\x8a\x11";
// The literal is split after \x18 because a following B would be read as another hex digit of the
// escape. The end is CR, LF with bit 7 set (0x8A) and XON (0x11).
constexpr std::string_view kSzFirst = "rz\r**\x18"
                                      "B00000000000000\r\x8a\x11";

// Runs the program on the slave side of a pseudo terminal and collects from the master side until
// XON, the last byte of a hex header. If nothing comes for 3 seconds it returns what it has, so
// the caller's comparison fails instead of hanging.
std::string firstBytesOf(const std::vector<std::string> &argv)
{
    PtyPair pty;
    const std::string dir = freshFolder("golden");
    PeerProcess peer(argv, pty.slave, dir, dir + "/err");
    std::string got;
    ScriptedPeer reader(pty.master);
    while (got.find('\x11') == std::string::npos) {
        int c = reader.readByte(3000);
        if (c < 0)
            break;
        got += char(c);
    }
    peer.wait(std::chrono::milliseconds(0));
    return got;
}

TEST_F(WireFixture, HexHeadersEqualTheFirstBytesOfRzAndSz)
{
    // These assertions come first: the constants must match the installed programs before the
    // encoder is measured against them.
    ASSERT_EQ(firstBytesOf({"rz"}), kRzFirst);
    const std::string file = freshFolder("golden-src") + "/f";
    writeFile(file, "x");
    ASSERT_EQ(firstBytesOf({"sz", file}), kSzFirst);

    wire.sendHexHeader(ZRINIT, flagsHeader(CANFC32 | CANOVIO | CANFDX));
    EXPECT_EQ(line.text(), kRzFirst);
    line.purge();
    wire.sendHexHeader(ZRQINIT, positionHeader(0));
    // substr(3) skips "rz\r", which sz types ahead of its header and sendHexHeader does not write.
    EXPECT_EQ(line.text(), kSzFirst.substr(3));

    line.purge();
    // Now the decoder gets rz's own bytes. The flag byte 0x23 is 0x20 + 0x02 + 0x01, that is
    // CANFC32, CANOVIO and CANFDX.
    wire.put(bytesOf(kRzFirst));
    wire.flush();
    Header h{};
    EXPECT_EQ(wire.readHeader(h, 100), ZRINIT);
    EXPECT_EQ(h[ZF0], CANFC32 | CANOVIO | CANFDX);
    EXPECT_TRUE(wire.headerSeen);
}

TEST_F(WireFixture, UpperCaseHexIsNoise)
{
    // The same header as rz's, but with the CRC digits BE50 in capitals; hex digits count only in
    // lower case, so headerSeen must stay false as well.
    wire.put(bytesOf("**\x18"
                     "B0100000023BE50\r\n"));
    wire.flush();
    Header h{};
    EXPECT_EQ(wire.readHeader(h, 100), kError);
    EXPECT_FALSE(wire.headerSeen);
}

// The received line names every header result: the failed reads, the standard's types, the
// three past them, and a number for the rest.
TEST(WireTrace, TheReceivedLineNamesEveryHeaderResult)
{
    struct Case {
        const char *what;
        int type; // the header sent; -1 none (a silent line), -2 a spoiled one
        std::string shown;
    };
    // The position 7 shows that the header's value is printed behind the name. Types 20 and 22 get
    // a ZTYPE name, while 23 is past the named range and appears as hex 0x17 with a question mark.
    const Case cases[] = {
        {"silence", -1, "hdr TIMEOUT "},
        {"a spoiled header", -2, "hdr ERROR "},
        {"ZRPOS", ZRPOS, "hdr ZRPOS 7"},
        {"type 20", 20, "hdr ZTYPE20 7"},
        {"type 22", 22, "hdr ZTYPE22 7"},
        {"type 23", 23, "hdr 0x17? 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoopLine line;
        RecordingProgress progress;
        ZmodemWire wire{line, progress, [] { return true; }, [] {}};
        // Type -1 writes nothing, so the read meets an empty line; -2 writes the header with
        // capital hex digits that the search rejects.
        if (c.type >= 0)
            wire.sendHexHeader(c.type, positionHeader(7));
        else if (c.type == -2)
            wire.put(bytesOf("**\x18" "B0100000023BE50\r\n"));
        wire.flush();
        Header h{};
        wire.readHeader(h, 100);
        EXPECT_EQ(progress.lastRxLine.substr(0, c.shown.size()), c.shown);
    }
}

TEST_F(WireFixture, FiveCansEndTheSearch)
{
    // 0x18 is both the cancel character and the ZDLE that introduces headers and escapes, so the
    // search has to count a run of them, even straight after garbage.
    wire.put(bytesOf("garbage\x18\x18\x18\x18\x18"));
    wire.flush();
    Header h{};
    EXPECT_EQ(wire.readHeader(h, 100), ZCAN);
}

TEST_F(WireFixture, NoiseWithinTheGarbageLimitStillFindsTheHeader)
{
    std::string noise = randomBytes(1000, 7);
    // A '*' could look like the start of a header and a run of 0x18 like a cancel, so both are
    // taken out and the only header in the stream is the one sent next.
    for (char &c : noise)
        if (c == '*' || c == '\x18')
            c = 'x';
    wire.put(bytesOf(noise));
    wire.sendHexHeader(ZRPOS, positionHeader(4096));
    Header h{};
    EXPECT_EQ(wire.readHeader(h, 100), ZRPOS);
    EXPECT_EQ(headerPosition(h), 4096u);

    // Beyond speed + 1400 characters the search gives up.
    std::string lots(9600 + 1400, 'x');
    // With speed() at 9600 the limit is 11000 characters; the noise uses it up before the first
    // '*', so the good header behind it is not reached.
    wire.put(bytesOf(lots));
    wire.sendHexHeader(ZRPOS, positionHeader(1));
    EXPECT_EQ(wire.readHeader(h, 100), kError);
}

TEST_F(WireFixture, SubpacketsRoundTripEveryByteValue)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // Counting from 0 to 255 never puts CR right after '@', so the pair is added by hand, once
    // plain and once with bit 7 set on the CR.
    all += "@\r@\x8d";
    for (bool crc32bits : {false, true})
        for (bool escapeAll : {false, true}) {
            line.purge();
            wire.txCrc32 = crc32bits;
            wire.escapeAll = escapeAll;
            wire.sendBinaryHeader(ZDATA, positionHeader(77));
            wire.sendData(bytesOf(all), ZCRCG);
            wire.flush();
            const std::string sent = line.text();
            if (escapeAll) {
                // c & 0x60 is zero for 0x00-0x1F and 0x80-0x9F, so no control character but ZDLE
                // may appear bare. A raw CR (0x0D) would fail; escaped, it travels as ZDLE and
                // 0x4D, which passes.
                for (unsigned char c : sent.substr(4))
                    EXPECT_TRUE(c & 0x60 || c == ZDLE) << int(c);
            }
            EXPECT_EQ(sent.find("@\r"), std::string::npos); // CR after '@' always escaped
            Header h{};
            ASSERT_EQ(wire.readHeader(h, 100), ZDATA);
            // The header's own format tells the reader which CRC width the data has, and readData
            // relies on it, so the header must be read first.
            EXPECT_EQ(wire.rxCrc32, crc32bits);
            uint8_t buf[1024];
            size_t len = 0;
            EXPECT_EQ(wire.readData(buf, sizeof buf, len, 100), GOTCRCG);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), len), all);
        }
}

TEST_F(WireFixture, ASpoiledSubpacketFailsItsCheck)
{
    wire.txCrc32 = true;
    wire.sendBinaryHeader(ZDATA, positionHeader(0));
    wire.sendData(bytesOf("hello, line"), ZCRCW);
    // With nothing escaped, three lead bytes, the type, four position bytes and four CRC bytes
    // fill 0 to 11, so index 12 is 'h', which becomes 'i'. The header must stay intact, or the
    // assertion below fails before the data is looked at.
    line.data[12] ^= 0x01; // inside the data
    Header h{};
    ASSERT_EQ(wire.readHeader(h, 100), ZDATA);
    uint8_t buf[64];
    size_t len = 0;
    EXPECT_EQ(wire.readData(buf, sizeof buf, len, 100), kError);
    // And a subpacket longer than the buffer is refused.
    line.purge();
    wire.sendBinaryHeader(ZDATA, positionHeader(0));
    // 100 bytes against the 64-byte buffer: readData must report an error rather than write past
    // its end.
    wire.sendData(bytesOf(randomBytes(100, 3)), ZCRCE);
    ASSERT_EQ(wire.readHeader(h, 100), ZDATA);
    EXPECT_EQ(wire.readData(buf, sizeof buf, len, 100), kError);
}

TEST_F(WireFixture, BrokenSubpacketsAreToldApart)
{
    struct Case {
        std::string after; // what follows a hex ZDATA header
        int result;
        const char *told;
    };
    // Each tail breaks at another place: '%' (0x25) is no valid character after ZDLE; ZDLE k ends
    // the data, but another ZDLE h stands where its CRC should be; five cancels come in the middle
    // of the data.
    const Case cases[] = {
        {"ab\x18%", kError, "Bad escape sequence 25"},
        {"ab\x18k\x18h", kError, "Bad data subpacket"},
        {"ab\x18\x18\x18\x18\x18", ZCAN, "Sender Cancelled"}, // the spelling of CRC-16 senders
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told);
        line.purge();
        // Cleared for each case, so that back() cannot be a message left by the one before.
        progress.messages.clear();
        wire.sendHexHeader(ZDATA, positionHeader(0));
        wire.put(bytesOf(c.after));
        wire.flush();
        Header h{};
        ASSERT_EQ(wire.readHeader(h, 100), ZDATA);
        uint8_t buf[64];
        size_t len = 0;
        EXPECT_EQ(wire.readData(buf, sizeof buf, len, 100), c.result);
        ASSERT_FALSE(progress.messages.empty());
        EXPECT_EQ(progress.messages.back(), c.told) << progress.all();
    }
    // A whole one is shown on the Rx line, as the sent one on the Tx line.
    line.purge();
    wire.sendHexHeader(ZDATA, positionHeader(0));
    wire.sendData(bytesOf("abc"), ZCRCW);
    EXPECT_EQ(progress.lastTxLine, "data ZCRCW 3 bytes");
    Header h{};
    ASSERT_EQ(wire.readHeader(h, 100), ZDATA);
    uint8_t buf[64];
    size_t len = 0;
    EXPECT_EQ(wire.readData(buf, sizeof buf, len, 100), GOTCRCW);
    EXPECT_EQ(progress.lastRxLine, "data ZCRCW 3 bytes");
}

TEST_F(WireFixture, AHeaderSpoiledOnAPathThatSetsBit7AsksForAnEightBitPath)
{
    // 0xAA is '*' (0x2A) with bit 7 set. The reader still follows the header, and must give the
    // hint about the path before the CRC message.
    wire.put(bytesOf("\xaa\xaa\x18"
                     "B0100000023be51\r\n")); // the CRC's last digit is wrong
    wire.flush();
    Header h{};
    EXPECT_EQ(wire.readHeader(h, 100), kError);
    const std::string told = progress.all();
    EXPECT_NE(told.find("8 bit transparent path required\nBad CRC"), std::string::npos) << told;
}

TEST(FileInfoBlock, ReadsTheNumbersTheSenderGave)
{
    // The length is given because the NUL after the name would end a plain C string: 9 bytes for
    // the name and its NUL, 33 for the numbers. The length is decimal, but date and mode are
    // octal: 13727410000 is 1600000000.
    std::string six("data.bin\0" "9000 13727410000 100644 0 3 12000", 9 + 33);
    FileInfo a = parseFileInfo(bytesOf(six));
    EXPECT_EQ(a.name, "data.bin");
    EXPECT_EQ(a.length, 9000u);
    EXPECT_EQ(a.mtime, 1600000000);
    EXPECT_EQ(a.mode, 0100644u);
    EXPECT_EQ(a.filesLeft, 3);
    EXPECT_EQ(a.bytesLeft, 12000u);

    // With only four numbers the last two fields stay unset, which differs from a sender that says
    // 0.
    std::string four("x\0" "5 0 0 0", 9);
    FileInfo b = parseFileInfo(bytesOf(four));
    EXPECT_EQ(b.length, 5u);
    EXPECT_FALSE(b.filesLeft);
    EXPECT_FALSE(b.bytesLeft);

    // The date is written back in octal, the third and fourth numbers as 0, and a NUL closes the
    // block: 15 + 27 + 1 = 43 bytes.
    std::vector<uint8_t> built = buildFileInfo("with blank.txt", 1500, 1600000000, 2, 1500);
    EXPECT_EQ(std::string(built.begin(), built.end()), std::string("with blank.txt\0" "1500 13727410000 0 0 2 1500\0", 43));
}

TEST(FileInfoBlock, LocalNames)
{
    struct Row {
        std::string sent;
        bool numbers;
        std::string expected; // empty: refused
    };
    // With numbers, a path keeps its last part; without them, slashes become '_' and the final dot
    // goes. In the first row the part before the colon becomes the name, and the middle part, cut
    // to three characters, the extension. Names that are empty, start with a dot once the path is
    // gone, or hold control characters are refused.
    const Row rows[] = {
        {"A.BCDE.F:C", true, "F.BCD"},
        {"/usr/data/report.txt", true, "report.txt"},
        {"dir/sub/name.", false, "dir_sub_name"},
        {"with blank.txt", true, "with blank.txt"},
        {"../../etc/passwd", true, "passwd"},
        {"", true, ""},
        {".", true, ""},
        {"..", true, ""},
        {"a/..", true, ""},
        {".bashrc", true, ""},
        {"bell\x07name", true, ""},
        {"tab\tname", true, ""},
        {"..\x1b[2J", false, ""},
    };
    for (const Row &r : rows) {
        FileInfo info;
        info.name = r.sent;
        info.hasNumbers = r.numbers;
        std::string why;
        auto got = localFileName(info, false, why);
        // value_or("") lets a refusal match the empty expected name; a refusal must also give its
        // reason in why.
        EXPECT_EQ(got.value_or(""), r.expected) << r.sent;
        if (r.expected.empty()) {
            EXPECT_FALSE(why.empty()) << r.sent;
        }
    }
    FileInfo upper;
    upper.name = "README.TXT";
    upper.hasNumbers = true;
    std::string why;
    // The flag lowers an all-capitals name only while the sender has given no mode; once a mode is
    // set, the case is kept as sent.
    EXPECT_EQ(localFileName(upper, true, why).value_or(""), "readme.txt");
    upper.mode = 0100644;
    EXPECT_EQ(localFileName(upper, true, why).value_or(""), "README.TXT");
}

TEST(AdaptiveLength, StartsFromTheSpeedAndTheReceiversBuffer)
{
    AdaptiveBlockLength a;
    // The first argument is the line speed, the second the receiver's buffer, where 0 sets no cap:
    // 2400 alone gives 1024, but a buffer of 512 holds it to 512.
    a.start(1200, 0, 0);
    EXPECT_EQ(a.length(), 256u);
    a.start(2400, 0, 0);
    EXPECT_EQ(a.length(), 1024u);
    a.start(2400, 512, 0);
    EXPECT_EQ(a.length(), 512u);
    a.start(300, 0, 0);
    EXPECT_EQ(a.length(), 128u);
}

TEST(AdaptiveLength, RepeatedErrorsHalveThenRaiseTheLevel)
{
    AdaptiveBlockLength a;
    a.start(9600, 0, 0);
    const uint64_t fast = 1000000; // the line keeps up: no level rises from the rate alone
    a.reposition(5000, fast);      // sets the error position
    // The first call only sets the position and these four repeats are tolerated; from the fifth
    // on, each repeat halves the length until 256, after which further ones raise the level
    // instead.
    for (int i = 0; i < 4; ++i)
        a.reposition(5000, fast);
    EXPECT_EQ(a.length(), 1024u);
    a.reposition(5000, fast); // the fifth repeat
    EXPECT_EQ(a.length(), 512u);
    a.reposition(5000, fast);
    EXPECT_EQ(a.length(), 256u);
    for (int i = 0; i < 5; ++i)
        a.reposition(5000, fast);
    EXPECT_EQ(a.level(), AdaptiveBlockLength::kMaxLevel);
    EXPECT_EQ(a.length(), 256u);

    // Error-free blocks win the level back, then the length doubles to the saved one.
    for (int i = 0; i < 40 && a.level() > 0; ++i)
        a.afterBlock(fast);
    EXPECT_EQ(a.level(), 0);
    for (int i = 0; i < 10; ++i)
        a.afterBlock(fast);
    EXPECT_EQ(a.length(), 1024u);
}

TEST(AdaptiveLength, GuardsItsDivisions)
{
    AdaptiveBlockLength a;
    a.start(0, 0, 0);
    // At speed 0 there is nothing to divide by, so fixed answers come back: 65535 for the rate and
    // 0 for the efficiency.
    EXPECT_EQ(a.expectedRate(0), 65535u);
    EXPECT_EQ(a.efficiency(0), 0u);
    a.start(9600, 0, 0);
    EXPECT_GT(a.expectedRate(3), 0u);
}

TEST(TransferFigures, GuardTheirDivisions)
{
    EXPECT_EQ(bitsPerSecond(1000, 0), 0u);
    // A byte counts as ten bits on the line: 1000 * 10 / 2 = 5000.
    EXPECT_EQ(bitsPerSecond(1000, 2), 5000u);
    EXPECT_EQ(secondsLeft(10, 0, 100), 0u);
    EXPECT_EQ(secondsLeft(0, 50, 100), 0u);
    // 50 bytes in 10 seconds leave 50 more at the same rate, so 10 seconds. Nothing done, no time
    // passed or more done than the total all give 0.
    EXPECT_EQ(secondsLeft(10, 50, 100), 10u);
    EXPECT_EQ(secondsLeft(10, 150, 100), 0u);
    EXPECT_EQ(percentDone(50, 0), 0);
    EXPECT_EQ(percentDone(50, ZmodemProgress::kUnknownLength), 0);
    EXPECT_EQ(percentDone(150, 100), 100);
    EXPECT_EQ(clockText(3725), "01:02:05");
}

TEST(HostCommand, QuotesNamesIntoTheHostFolder)
{
    // The name goes in before the folder's ":B" suffix. In the next line "/X/B" and "C:D" already
    // say where they belong and are left alone, and the slash that ends "/USR/" is not doubled.
    EXPECT_EQ(quoteHostNames({"NAME"}, "/USR/DATA:B"), "\"/USR/DATA/NAME:B\" ");
    EXPECT_EQ(quoteHostNames({"A", "/X/B", "C:D", "MY FILE"}, "/USR/"), "\"/USR/A\" \"/X/B\" \"C:D\" \"/USR/MY FILE\" ");
    // Receiving on the PC means SEND on the host. The two blanks are the one that quoteHostNames
    // puts after each name and the command's own.
    EXPECT_EQ(receiveCommand("ZMODEM", *quoteHostNames({"F"}, "/H"), false, 1), "ZMODEM SEND \"/H/F\"  (SKIP DOS\r");
    // A CR, LF, DEL or quote in a name or the folder would run or break a host command.
    for (const std::string &bad : std::vector<std::string>{"A\rRM X", "A\nB", "A\"B", "A\x7F", "A\x01"}) {
        std::string refused;
        EXPECT_FALSE(quoteHostNames({"OK", bad}, "/H", &refused)) << bad;
        EXPECT_EQ(refused, bad);
        // The folder ends up in the same command line, so a bad one is refused even when the name
        // is good.
        EXPECT_FALSE(quoteHostNames({"OK"}, "/H" + bad));
        // The refusal text is shown to the user and must not carry the raw control characters of
        // the name it reports.
        EXPECT_EQ(CommandLineNameRefusedText(bad).find_first_of("\r\n\x7F\x01"), std::string::npos);
    }
    EXPECT_EQ(sendCommand("ZMODEM", "", true, 0), "ZMODEM REC (REPLACE \r");
    EXPECT_EQ(sendCommand("ZMODEM", "/H/T", false, 2), "ZMODEM REC /H/T(SKIP WINDOWS\r");
}

} // namespace
} // namespace transfer::test
