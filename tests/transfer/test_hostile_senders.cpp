// Senders that lie or flood, played from the protocol's description: data past the announced
// length, a file of unknown length past its bound, offers that cannot be taken (a name too long
// for the folder, a length that does not read, 4 GiB or more, a files-left count at the edge of
// int), the part a broken-off file keeps and the parts found as a receive starts; an XMODEM
// send with nobody on the line and an XMODEM block with a wrong complement of its number.
#include "ScriptedSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace transfer::test {
namespace {

namespace fs = std::filesystem;
using namespace zm;
using namespace std::chrono_literals;

// Sent as octal text, since ZMODEM file information carries the time that way. Both constants must
// name the same second: tests compare a part's file time with kTime after offering kTimeOctal.
constexpr int64_t kTime = 1600000000;
const std::string kTimeOctal = "13727410000";

// Polls without waiting and leaves the result in place, so get() can still be called afterwards.
bool ready(std::future<int> &f) { return f.wait_for(0s) == std::future_status::ready; }

// The largest file a folder held, looked at every millisecond while it lives.
class FolderWatch {
public:
    explicit FolderWatch(std::string folder) : m_folder(std::move(folder)), m_thread([this] { run(); }) {}
    // The flag must be set before the join, or run() would never leave its loop.
    ~FolderWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    uintmax_t largest() const { return m_largest; }

private:
    void run()
    {
        // Samples the folder, so a size that lasted less than one round can be missed: largest()
        // is a lower bound on what was really there. The error code form makes a folder that
        // cannot be opened count as empty.
        while (!m_stop) {
            std::error_code ec;
            for (const auto &e : fs::directory_iterator(m_folder, ec))
                if (e.is_regular_file(ec))
                    m_largest = std::max<uintmax_t>(m_largest, e.file_size(ec) == uintmax_t(-1) ? 0 : e.file_size(ec));
            std::this_thread::sleep_for(1ms);
        }
    }
    std::string m_folder;
    std::atomic<uintmax_t> m_largest{0};
    std::atomic<bool> m_stop{false};
    // Declared last because members are initialised in this order: the thread starts at once and
    // run() uses the folder name and both atomics.
    std::thread m_thread;
};

class HostileSender : public ScriptedSession {
protected:
    // Offers a file, expects the engine's ZRPOS, starts the data at 0 and then streams 1 KiB
    // subpackets until the engine gives up or 16 MiB went. Returns the bytes streamed.
    uint64_t flood(std::future<int> &result, const std::string &info)
    {
        // The receiver speaks first, so the offer waits for its ZRINIT; the data in turn waits for
        // ZRPOS, which shows that the offer was taken.
        EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
        offer(info);
        EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
        ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
        // Tells the peer when the engine has returned and nobody reads the line any more. The
        // lambda refers to result, so it may be used only while the caller's future lives.
        peer.giveUp = [&] { return ready(result); };
        peer.binHeader32(ZDATA, {0, 0, 0, 0});
        // The first 60 bytes fit either test's limit, so the transfer starts properly. After one
        // block 1084 bytes have gone, past an announced 100; after five, 5180, past a bound of
        // 5000. The 'i' ending means that the frame goes on and no answer is awaited.
        peer.subpacket(randomBytes(60, 1), 'i', true);
        uint64_t sent = 60;
        const std::string block = randomBytes(1024, 2);
        // The 16 MiB stop keeps an engine that never gives up from hanging the test; the callers
        // then fail on their own limit of 1 MiB.
        while (!ready(result) && sent < (16u << 20)) {
            peer.subpacket(block, 'i', true);
            sent += block.size();
        }
        return sent;
    }
    // Offers that the engine must skip, then the end of the batch.
    void expectSkipped(const std::string &info, const std::string &what)
    {
        offer(info);
        EXPECT_EQ(peer.readHeader(kWait).type, ZSKIP) << what;
    }
};

TEST_F(HostileSender, DataPastTheAnnouncedLengthIsNeverWritten)
{
    // Must be watching before the receive starts, or early growth would go unseen.
    FolderWatch watch(folder);
    auto result = receiving();
    // The explicit length of 10 keeps the NUL that parts the name from the fields; a plain literal
    // would end there. The first field, 100, is the announced length.
    const uint64_t sent = flood(result, std::string("flood.bin\0", 10) + "100 " + kTimeOctal + " 0 0 1 100");
    EXPECT_EQ(result.get(), -1);
    EXPECT_LT(sent, 1u << 20);
    EXPECT_LE(watch.largest(), 100u);
    EXPECT_TRUE(fs::is_empty(folder)); // the part of a file that lied is not kept
    EXPECT_NE(progress.all().find("more than 100 bytes"), std::string::npos) << progress.all();
}

TEST_F(HostileSender, AFileOfUnknownLengthStopsAtItsBound)
{
    // Set before receiving() starts the engine, so the bound holds for the whole transfer.
    settings.unknownLengthMax = 5000;
    FolderWatch watch(folder);
    auto result = receiving();
    const uint64_t sent = flood(result, std::string("blob\0", 5)); // a name and nothing else
    EXPECT_EQ(result.get(), -1);
    EXPECT_LT(sent, 1u << 20);
    EXPECT_LE(watch.largest(), 5000u);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(HostileSender, OffersThatCannotBeTakenAreSkippedAndTheBatchGoesOn)
{
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    struct Row {
        std::string info, what;
    };
    // The literals are split after "\0" because a digit straight after it would be read as part of
    // the octal escape. The length past 64 bits is 2^64 + 1, which would wrap to 1 if overflow
    // went unnoticed; 4294967296 is 2^32, one more than a four-byte position can hold.
    const Row rows[] = {
        {std::string(300, 'n') + std::string("\0" "4 0 0 0 2 8", 12), "a name past 255 bytes"},
        {std::string("huge.bin\0" "18446744073709551617 0 0 0 2 8", 40), "a length past 64 bits"},
        {std::string("letters.bin\0" "x12 0 0 0 2 8", 25), "a length that is no number"},
        {std::string("big.bin\0" "4294967296 0 0 0 2 8", 29), "4 GiB"},
    };
    for (const Row &r : rows)
        expectSkipped(r.info, r.what);
    // A files-left count of INT_MIN is left unknown, not counted down past it.
    offer(std::string("last.bin\0" "4 0 0 0 -2147483648 4", 30));
    // ZRPOS and not ZSKIP: the odd count does not cost the file its transfer, and four skips
    // before it did not end the batch.
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket("data", 'h', true);
    peer.binHeader32(ZEOF, {4, 0, 0, 0});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(readFile(folder + "/last.bin"), "data");
    // Exactly one entry, hidden names included, so neither a skipped offer nor a leftover part
    // remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(HostileSender, ABrokenOffFileKeepsItsPartWithTheSendersTime)
{
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    const std::string data = randomBytes(2000, 3);
    offer(std::string("cut.bin\0", 8) + "5000 " + kTimeOctal + " 0 0 1 5000");
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    // The 'k' ending asks for a ZACK. Waiting for it before the cancel makes sure that the engine
    // has taken all 2000 bytes; otherwise the part could be shorter.
    peer.subpacket(data, 'k', true);
    EXPECT_EQ(peer.readHeader(kWait).type, ZACK);
    // The ZMODEM cancel sequence: a run of CAN bytes, then backspaces.
    peer.raw(std::string(10, '\x18') + std::string(10, '\b'));
    EXPECT_EQ(result.get(), -1);
    const std::string part = folder + "/.cut.bin.zmodem-part";
    EXPECT_TRUE(readFile(part) == data);
    struct stat st{};
    ASSERT_EQ(::stat(part.c_str(), &st), 0);
    // The time has to be the sender's, because a later receive uses it to tell whether a part
    // belongs to the offered file, as the LeftoverParts cases show.
    EXPECT_EQ(st.st_mtime, kTime);
    EXPECT_FALSE(fs::exists(folder + "/cut.bin"));
}

// partTime is the time given to the leftover part, and expectedStart the position that the engine
// must ask for when the file is offered.
struct PartCase {
    const char *name;
    PartAnswer answer;
    int64_t partTime;
    uint32_t expectedStart;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const PartCase &c, std::ostream *os) { *os << c.name; }

class LeftoverParts : public HostileSender, public ::testing::WithParamInterface<PartCase> {};

TEST_P(LeftoverParts, AreOfferedAndResumedOnlyWhenKeptAndTheirOwn)
{
    const PartCase c = GetParam();
    const std::string data = randomBytes(10000, 4);
    const std::string part = folder + "/.kept.bin.zmodem-part";
    writeFile(part, data.substr(0, 4096));
    timespec times[2] = {{c.partTime, 0}, {c.partTime, 0}};
    ::utimensat(AT_FDCWD, part.c_str(), times, 0);
    host.partAnswer = c.answer;

    // The part, its time and the host's answer must all be in place by now, since the engine looks
    // for parts as it starts. Reading ZRINIT first makes sure that the host was already asked when
    // host.parts is checked.
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    ASSERT_EQ(host.parts.size(), 1u);
    EXPECT_EQ(host.parts[0].name, "kept.bin");
    EXPECT_EQ(host.parts[0].size, 4096u);
    // Only the Remove answer deletes the part at once. One with another time is still there now
    // and is turned down when the offer arrives.
    EXPECT_EQ(fs::exists(part), c.answer == PartAnswer::Keep);
    offer(std::string("kept.bin\0", 9) + "10000 " + kTimeOctal + " 0 0 1 10000");
    PeerHeader at = peer.readHeader(kWait);
    ASSERT_EQ(at.type, ZRPOS);
    EXPECT_EQ(at.position(), c.expectedStart);
    ASSERT_EQ(host.offers.size(), 1u);
    EXPECT_EQ(host.offers[0].resumeAt, c.expectedStart);
    // Positions go low byte first, so 4096 is 0x00, 0x10. Two bytes are enough for the starts used
    // here.
    peer.binHeader32(ZDATA, {uint8_t(c.expectedStart), uint8_t(c.expectedStart >> 8), 0, 0});
    // Resumed at 4096, this sends 4096 bytes and then 1808; from 0 it sends one more full piece.
    // The last piece ends with 'h', which closes the frame so that a header can follow.
    for (size_t from = c.expectedStart; from < data.size(); from += 4096)
        peer.subpacket(data.substr(from, 4096), from + 4096 >= data.size() ? 'h' : 'i', true);
    // 0x2710 is 10000, the full length of the file wherever the data started.
    peer.binHeader32(ZEOF, {0x10, 0x27, 0, 0});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
    EXPECT_TRUE(readFile(folder + "/kept.bin") == data);
    EXPECT_FALSE(fs::exists(part));
}

INSTANTIATE_TEST_SUITE_P(Parts, LeftoverParts,
                         ::testing::Values(PartCase{"Kept", PartAnswer::Keep, kTime, 4096},
                                           PartCase{"Removed", PartAnswer::Remove, kTime, 0},
                                           PartCase{"OfAnotherFile", PartAnswer::Keep, kTime + 60, 0}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(ScriptedSession, FreeSpaceQuestionGetsTheFoldersRoom)
{
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    peer.hexHeader(ZFREECNT, 0u);
    PeerHeader answer = peer.readHeader(kWait);
    EXPECT_EQ(answer.type, ZACK);
    struct statvfs s{};
    ASSERT_EQ(::statvfs(folder.c_str(), &s), 0);
    // The answer travels in the four position bytes of a header, so more room than that can
    // express is cut to the largest 32-bit value.
    const uint64_t room = std::min<uint64_t>(uint64_t(s.f_bavail) * s.f_frsize, 0xFFFFFFFFu);
    // Subtracts the smaller from the larger because both are unsigned. The 64 MiB of slack allows
    // for other programs using the disk between the two measurements.
    EXPECT_LE(answer.position() > room ? answer.position() - room : room - answer.position(), 64u << 20);
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
}

TEST_F(ScriptedSession, AnXmodemSendWithNobodyThereEndsWithinItsTimeOut)
{
    settings.protocol = kXmodemChecksum;
    settings.sendTimeoutMs = 1500;
    const std::string file = folder + "/../alone.bin";
    writeFile(file, randomBytes(3000, 5));
    const auto started = std::chrono::steady_clock::now();
    auto result = sending({file});
    EXPECT_NE(result.get(), 0);
    // Leaves room above the 1.5 second timeout for a slow machine, yet fails if the engine waits
    // on without end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
}

TEST_F(ScriptedSession, AnXmodemBlockWhoseNumberDoesNotMatchItsComplementIsAskedAgain)
{
    settings.protocol = kXmodemChecksum;
    const std::string data = randomBytes(128, 6);
    // Builds block number 1: SOH, the number, the given complement, 128 data bytes and the low
    // eight bits of their sum. The right complement is 255 - 1 = 254, or 0xFE, so 0xFD spoils
    // nothing but the number check.
    auto block = [&](uint8_t complement) {
        unsigned sum = 0;
        for (char c : data)
            sum += uint8_t(c);
        return std::string{char(0x01), char(1), char(complement)} + data + char(uint8_t(sum));
    };
    // XMODEM sends no file name, so the receive is started here with one of its own.
    auto result = std::async(std::launch::async, [this] {
        TtyLine line(pty.slave);
        CZmodem engine(line, host, progress, settings);
        return engine.receive("plain.bin");
    });
    ASSERT_EQ(peer.readByte(kWait), 0x15); // NAK: checksums
    peer.raw(block(0xFD));
    EXPECT_EQ(peer.readByte(kWait), 0x15) << progress.all(); // after the rest of the block passed
    peer.raw(block(0xFE));
    EXPECT_EQ(peer.readByte(kWait), 0x06);
    // EOT ends the file and needs its own ACK before the receive can return.
    peer.raw("\x04");
    EXPECT_EQ(peer.readByte(kWait), 0x06);
    EXPECT_EQ(result.get(), 0) << progress.all();
    EXPECT_EQ(readFile(folder + "/plain.bin"), data);
    EXPECT_NE(progress.all().find("Block number 1 and its complement 253 do not match"), std::string::npos)
        << progress.all();
    // The refused block counts once, and the good repeat adds nothing.
    EXPECT_EQ(progress.errors, 1);
}

} // namespace
} // namespace transfer::test
