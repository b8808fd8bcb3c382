// The file requests against the test host: records, the print-path codes, the host character
// set, and the checks on what an answer claims.
#include "session_test_support.h"

#include "session/FileRequests.h"
#include "session/HostCharset.h"

#include <cstring>
#include <span>
#include <string>

using namespace session;
using namespace sessiontest;

namespace {

// The hook is installed as a plain function, so its answer lives in a global that SetUp resets for
// each test.
bool g_pathUsable = false;
bool pathUsable() { return g_pathUsable; }

class FileRequests : public WireTest {
protected:
    // Packets are built from a pointer to this profile; as a fixture member it outlives the ones a
    // test creates.
    PacketProfile p = {};
    void SetUp() override
    {
        // Must come first: it creates the host, whose port profile() reads.
        WireTest::SetUp();
        p = profile(false);
        p.timeOut = 16; // the table's tries: file requests take 5 seconds a try
        g_pathUsable = false;
        setTcpFilePathTest(&pathUsable);
    }
    void TearDown() override
    {
        setTcpFilePathTest(nullptr);
        WireTest::TearDown();
    }
    // The newest request with this command, or an empty Request if the host got none, so a missing
    // request shows as failed field checks.
    Request last(int16_t command)
    {
        const auto got = host->received(command);
        return got.empty() ? Request{} : got.back();
    }
    // The data length of the request as the host received it, sent once without waiting.
    uint16_t sentLength(CPacket &packet)
    {
        // Has an effect only while shell.fake is set; otherwise the wire reads the steady clock.
        shell.fakeClock.advance(1000); // no answer of the one before is awaited any more
        EXPECT_TRUE(packet.SendRequest()) << packet.caption();
        // The send does not wait, so the host needs a moment before last can find the request.
        settle();
        return last(packet.command()).length;
    }
};

// The name at the start of a find record, as the transfer's listing reads it.
std::string nameIn(std::span<const uint8_t> record)
{
    const char *text = reinterpret_cast<const char *>(record.data());
    // Bounded by the record, so a name without a closing zero ends where the record ends.
    return std::string(text, strnlen(text, record.size()));
}

TEST_F(FileRequests, PrintPathCodesNeedANegativeHandleAndAUsablePath)
{
    struct Case {
        int32_t handle;
        bool usable;
        int16_t open, close, create, tcpRead, tcpWrite;
        uint16_t openLength;
    };
    // The print codes need both conditions, and the last two rows each break one of them. An
    // ordinary open is 2 bytes of process, 256 of name and 4 of handle, 262 in all; the print form
    // is 4 bytes shorter.
    const Case cases[] = {
        {-5, true, PRS_OPEN, PRS_CLOSE, PRS_CREATE, PRS_READ, PRS_WRITE, 258},
        {5, true, OPEN, CLOSE, CREATE, TCP_READ, TCP_WRITE, 262},
        {-5, false, OPEN, CLOSE, CREATE, TCP_READ, TCP_WRITE, 262},
    };
    shell.fake = true;
    for (const Case &c : cases) {
        // Set before the packets are built, so that building and sending see the same answer from
        // the hook.
        g_pathUsable = c.usable;
        CPacketOpen open(&p, "A.TXT", c.handle);
        CPacketClose close(&p, "A.TXT", c.handle, 0x12345678);
        CPacketCreate create(&p, "A.TXT", 999, c.handle);
        CPacketTCPRead read(&p, c.handle);
        CPacketTCPWrite write(&p, c.handle);
        EXPECT_EQ(open.command(), c.open);
        EXPECT_EQ(close.command(), c.close);
        EXPECT_EQ(create.command(), c.create);
        EXPECT_EQ(read.command(), c.tcpRead);
        EXPECT_EQ(write.command(), c.tcpWrite);
        EXPECT_EQ(sentLength(open), c.openLength);
        // The ordinary read is the process word and two 32-bit values, 2 + 4 + 4 = 10 bytes, and
        // the write is 2 + 4 = 6. Their print forms are 2 bytes shorter.
        EXPECT_EQ(sentLength(read), c.usable && c.handle < 0 ? 8u : 10u);
        EXPECT_EQ(sentLength(write), c.usable && c.handle < 0 ? 4u : 6u);
    }
}

TEST_F(FileRequests, OpenCreateCloseAppendEraseExist)
{
    CPacketOpen open(&p, "DATA.TXT", 9);
    ASSERT_TRUE(open.Do());
    Request q = last(OPEN);
    EXPECT_EQ(q.u16(0), 77);
    EXPECT_EQ(q.text(2, 256), "DATA.TXT");
    EXPECT_EQ(q.u32(258), 9u);
    const HostFileAnswer a = open.fileAnswer();
    EXPECT_EQ(a.size, 1000u);
    EXPECT_EQ(a.dateTime, 0x5F000000u);
    EXPECT_EQ(a.type, 0x10);

    CPacketCreate create(&p, "NEW.TXT", 4321, 1);
    ASSERT_TRUE(create.Do());
    q = last(CREATE);
    ASSERT_EQ(q.length, 273);
    EXPECT_EQ(q.u32(258), 4321u);
    EXPECT_EQ(q.u16(266), 0x1080);

    // A folder is made with the CREATE command too. The size field of 8192 and the word 0x4080 at
    // offset 266, where the file above has 0x1080, tell the host the difference.
    CPacketMakeDir mkdir(&p, "FOLDER");
    ASSERT_TRUE(mkdir.Do());
    q = last(CREATE);
    EXPECT_EQ(q.text(2, 256), "FOLDER");
    EXPECT_EQ(q.u32(258), 8192u);
    EXPECT_EQ(q.u16(266), 0x4080);

    CPacketClose close(&p, "NEW.TXT", 1, 0x01020304);
    ASSERT_TRUE(close.Do());
    EXPECT_EQ(last(CLOSE).u32(258), 0x01020304u);

    CPacketAppend append(&p, "LOG.TXT");
    ASSERT_TRUE(append.Do());
    // Process word and name field only, 2 + 256 bytes; no handle follows.
    EXPECT_EQ(last(APPEND).length, 258);
    EXPECT_EQ(append.fileAnswer().size, 1000u);

    CPacketErase erase(&p, "OLD.TXT");
    ASSERT_TRUE(erase.Do(true)); // always waits for its answer
    EXPECT_EQ(last(ERASE).length, 258);
    EXPECT_EQ(erase.rc(), 0);

    CPacketFileExist exist(&p, 12);
    ASSERT_TRUE(exist.setName(std::string(255, 'x'), 0x01, 70000));
    ASSERT_TRUE(exist.Do());
    q = last(FILEEXIST);
    // 2 bytes of process, 256 of name, 4 of byte count, 1 for the value 0x01 and 4 for the 12
    // given to the constructor make 267.
    ASSERT_EQ(q.length, 267);
    EXPECT_EQ(q.text(2, 256).size(), 255u);
    EXPECT_EQ(q.u32(258), 70000u) << "the byte count the checksum covers";
    EXPECT_EQ(q.u8(262), 1);
    EXPECT_EQ(q.u32(263), 12u);
    EXPECT_EQ(exist.fileAnswer().checksum, 0xBEEF);
}

TEST_F(FileRequests, NamesMustFitTheirField)
{
    // 255 characters and the closing zero fill the 256-byte field exactly; the zero lands at
    // offset 2 + 255.
    CPacketOpen fits(&p, std::string(255, 'a'), 1);
    ASSERT_TRUE(fits.Do());
    EXPECT_EQ(last(OPEN).text(2, 256).size(), 255u);
    EXPECT_EQ(last(OPEN).u8(2 + 255), 0);

    CPacketOpen tooLong(&p, std::string(256, 'a'), 1);
    EXPECT_FALSE(tooLong.Do());
    // Still the one request from the name that fitted: the long name is refused before anything is
    // sent.
    EXPECT_EQ(host->received(OPEN).size(), 1u);
    EXPECT_NE(tooLong.answerError().find("256 characters"), std::string::npos);

    CPacketFileExist exist(&p, 0);
    EXPECT_FALSE(exist.setName(std::string(256, 'b'), 0));
}

TEST_F(FileRequests, ReadTakesAtMostTheBlockArea)
{
    CPacketRead read(&p);
    read.setBlock(50);
    ASSERT_TRUE(read.Do());
    EXPECT_EQ(last(READ).u16(2), 50);
    std::optional<BlockAnswer> a = read.readAnswer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->block, 50);
    ASSERT_EQ(a->data.size(), 100u);
    EXPECT_EQ(a->data[99], 99);

    // A length word above 1280, or above what came, is refused rather than read past the area.
    for (const uint16_t claimed : {uint16_t(1281), uint16_t(65535), uint16_t(200)}) {
        // The answer has 6 bytes of header and 100 of data. 1281 is one above the block area,
        // 65535 is the largest value the word can hold, and 200 is within the area but more than
        // arrived.
        host->script(READ, Reaction::answer(Record(6 + 100).u16(2, 1).u16(4, claimed)));
        CPacketRead bad(&p);
        // The exchange itself succeeds; the false length is noticed only when the answer is read.
        ASSERT_TRUE(bad.Do());
        EXPECT_FALSE(bad.readAnswer()) << claimed;
        EXPECT_NE(bad.answerError().find(std::to_string(claimed)), std::string::npos) << bad.answerError();
    }
}

TEST_F(FileRequests, WriteAndBlocks)
{
    CPacketWrite write(&p);
    const std::vector<uint8_t> data(300, 0xAB);
    ASSERT_TRUE(write.setBlock(4, data));
    // One byte over the area is refused, and the block set before it stays in place: the request
    // sent next still carries block 4.
    EXPECT_FALSE(write.setBlock(5, std::vector<uint8_t>(1281)));
    ASSERT_TRUE(write.Do());
    Request q = last(WRITE);
    // The whole area travels whatever the block holds: 6 + 1280 bytes. The length word says 300,
    // and the byte after the data is zero.
    ASSERT_EQ(q.length, 1286);
    EXPECT_EQ(q.u16(2), 4);
    EXPECT_EQ(q.u16(4), 300);
    EXPECT_EQ(q.u8(6 + 299), 0xAB);
    EXPECT_EQ(q.u8(6 + 300), 0);
    EXPECT_EQ(write.block(), 4);

    CPacketReadBlock readBlock(&p);
    readBlock.setBlockRequest(2, 2560, 1280);
    ASSERT_TRUE(readBlock.Do());
    q = last(READBLOCK);
    ASSERT_EQ(q.length, 52);
    EXPECT_EQ(q.u32(4), 2560u);
    EXPECT_EQ(q.u32(8), 1280u);
    std::optional<ReadBlockAnswer> b = readBlock.readAnswer();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->offset, 2560u);
    EXPECT_EQ(b->data.size(), 1280u);
    // The answer is 56 bytes long but claims 5000 bytes of data, so reading it must fail.
    host->script(READBLOCK, Reaction::answer(Record(56).u32(8, 5000)));
    ASSERT_TRUE(readBlock.Do());
    EXPECT_FALSE(readBlock.readAnswer());

    CPacketWriteBlock writeBlock(&p);
    // An empty block is allowed and sends the 52-byte header alone.
    ASSERT_TRUE(writeBlock.setBlockRequest(0, 0, {}));
    ASSERT_TRUE(writeBlock.Do());
    EXPECT_EQ(last(WRITEBLOCK).length, 52);
    ASSERT_TRUE(writeBlock.setBlockRequest(1, 1280, data));
    ASSERT_TRUE(writeBlock.Do());
    q = last(WRITEBLOCK);
    // Unlike WRITE, only the real data follows the header, so 300 bytes make a request of 352.
    ASSERT_EQ(q.length, 52 + 300);
    EXPECT_EQ(q.u32(4), 1280u);
    EXPECT_EQ(q.u32(8), 300u);
    EXPECT_EQ(writeBlock.written(), 300);
}

TEST_F(FileRequests, FolderNamesTravelInTheHostCharacterSet)
{
    // "é" (ANSI 0xE9) is OEM 0x82, which the host calls 0xC9; "Ø" has no OEM form here.
    CPacketFFirst find(&p, "CAF\xE9*", 6);
    // The answer is a 2-byte word and then the 800-byte record, so offset 272 of the record is
    // written at 2 + 272.
    host->script(FIND, Reaction::answer(Record(802).text(2, "CAF\xC9.TXT").u8(2 + 272, 0x40)));
    ASSERT_TRUE(find.Do());
    Request q = last(FIND);
    EXPECT_EQ(q.text(2, 256), "CAF\xC9*");
    EXPECT_EQ(q.u16(258), 6);
    EXPECT_EQ(nameIn(find.findRecord()), "CAF\xE9.TXT");
    EXPECT_EQ(find.findRecord()[272], 0x40);

    // The search goes on from the record it is given, so the one from find is passed in.
    CPacketFNext next(&p, find.findRecord());
    ASSERT_TRUE(next.Do());
    q = last(FIND_NEXT);
    ASSERT_EQ(q.length, 802);
    EXPECT_EQ(q.text(2, 800), "CAF\xE9.TXT"); // the record goes back as it was converted
    EXPECT_EQ(nameIn(next.findRecord()), "FILE.TXT");
    // The next step goes on from the record just found.
    ASSERT_TRUE(next.Do());
    EXPECT_EQ(last(FIND_NEXT).text(2, 800), "FILE.TXT");

    CPacketDirRead dir(&p, "/USR/*", 3);
    ASSERT_TRUE(dir.Do());
    q = last(DIR_READ);
    EXPECT_EQ(q.u16(2), 3);
    EXPECT_EQ(q.text(4, 256), "/USR/*");
    EXPECT_EQ(dir.text(), "LIST_1.TMP");

    // The euro sign (ANSI 0x80) is the host's 0xE7 both ways, outside the tables.
    CPacketFFirst euro(&p, "\x80*", 6);
    host->script(FIND, Reaction::answer(Record(802).text(2, "PRICE\xE7.TXT").u8(2 + 272, 0x40)));
    ASSERT_TRUE(euro.Do());
    EXPECT_EQ(last(FIND).text(2, 256), "\xE7*");
    EXPECT_EQ(nameIn(euro.findRecord()), "PRICE\x80.TXT");
}

TEST(HostCharset, TablesAreThePublishedOnes)
{
    EXPECT_EQ(kPcToHost[0x15], 0xEB);
    EXPECT_EQ(kPcToHost[0x41], 0x41);
    EXPECT_EQ(kPcToHost[0x80], 0xD8);
    EXPECT_EQ(kPcToHost[0x98], 0x20); // no host equivalent: a blank
    EXPECT_EQ(kPcToHost[0xFD], 0xED);
    EXPECT_EQ(kHostToPc[0x90], 0x90);
    EXPECT_EQ(kHostToPc[0xA0], 0xDA);
    EXPECT_EQ(kHostToPc[0xEB], 0x15);
    EXPECT_EQ(kHostToPc[0xFF], 0x20);
    // What the host sends back for a PC character it has reads as that character again.
    // (0xDB and 0xDF both become 0xAE, which reads as 0xDB.)
    for (int c = 0x80; c < 0x100; ++c) {
        // A blank marks a character the host lacks, which cannot come back, and 0xDF loses to
        // 0xDB. The rest must return unchanged: 0x80 goes out as 0xD8 and has to read as 0x80
        // again.
        if (kPcToHost[c] == 0x20 || c == 0xDF)
            continue;
        EXPECT_EQ(kHostToPc[kPcToHost[c]], c) << std::hex << c;
    }
}

TEST_F(FileRequests, StreamRequestsOnTheTcpConnection)
{
    // This replaces the whole profile, so the longer timeout from SetUp has to be set again.
    p = profile(true);
    p.timeOut = 16;
    CPacketTCPRead read(&p, 3);
    read.setRange(100, 900);
    // The host sends a short answer packet and then 900 raw bytes with no packet around them,
    // matching the length asked for by setRange.
    Reaction r = Reaction::answer(Record(6));
    r.rawAfter = std::vector<uint8_t>(900, 0x5A);
    host->script(TCP_READ, r);
    ASSERT_TRUE(read.Do());
    Request q = last(TCP_READ);
    EXPECT_EQ(q.transport, Transport::Tcp);
    EXPECT_EQ(q.u16(0), 77);
    EXPECT_EQ(q.u32(2), 100u);
    EXPECT_EQ(q.u32(6), 900u);
    std::vector<uint8_t> file;
    uint8_t buf[512];
    // The buffer holds 512 bytes and TCP may split the stream anywhere, so the pieces are
    // collected until 900 are there. The limit of 200 rounds makes lost data fail the test and not
    // hang it.
    for (int i = 0; i < 200 && file.size() < 900; ++i) {
        const long n = read.TcpRecv(buf, sizeof buf);
        if (n > 0) {
            file.insert(file.end(), buf, buf + n);
        } else {
            settle(2);
        }
    }
    EXPECT_EQ(file, std::vector<uint8_t>(900, 0x5A));

    CPacketTCPWrite write(&p, 3);
    write.setLength(8192);
    ASSERT_TRUE(write.Do());
    EXPECT_EQ(last(TCP_WRITE).u32(2), 8192u);
    // The read and the write shared one connection.
    EXPECT_EQ(host->tcpConnections(), 1u);

    // A host notice waits for the sender between pieces.
    CPacketTCPXFerNotify notice(&p);
    // Nothing has been sent yet, so the check returns 0 at once and does not wait.
    EXPECT_EQ(notice.RecvIfAvailable(), 0);
    host->sendOnTcp(SessionTestHost::packet(TCP_XFER_NOTIFY, Record(6).u16(0, 7)));
    for (int i = 0; i < 200 && notice.RecvIfAvailable() == 0; ++i)
        settle(2);
    EXPECT_TRUE(notice.Send(9));
    // The read, the write and this notice make three requests; without the wait, last could look
    // before the notice arrives.
    ASSERT_TRUE(host->waitForRequests(3, std::chrono::seconds(2)));
    EXPECT_EQ(last(TCP_XFER_NOTIFY).u16(0), 9);
}

} // namespace
