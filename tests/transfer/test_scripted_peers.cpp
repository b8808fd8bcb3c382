// Peers played from the protocol's description for what lrzsz never sends: a challenge, a
// remote command, line-end conversion, refused and broken files, and an
// XMODEM receiver slow to acknowledge the end.
#include "ScriptedSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace transfer::test {
namespace {

namespace fs = std::filesystem;
using namespace zm;
using namespace std::chrono_literals;

TEST_F(ScriptedSession, ChallengeIsAnsweredWithItsOwnValue)
{
    const std::string file = folder + "/../challenge.bin";
    writeFile(file, "payload");
    auto result = sending({file});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRQINIT);
    peer.hexHeader(ZCHALLENGE, {0x12, 0x34, 0x56, 0x78});
    PeerHeader ack = peer.readHeader(kWait);
    EXPECT_EQ(ack.type, ZACK);
    EXPECT_EQ(ack.position(), 0x78563412u);
    peer.hexHeader(ZRINIT, {0, 0, 0, CANFC32 | CANFDX | CANOVIO});
    EXPECT_EQ(peer.readHeader(kWait).type, ZFILE);
    EXPECT_EQ(peer.readSubpacket(kWait, true).substr(0, 14), std::string("challenge.bin\0", 14));
    peer.hexHeader(ZSKIP, 0u);
    EXPECT_EQ(peer.readHeader(kWait).type, ZFIN);
    peer.hexHeader(ZFIN, 0u);
    const std::string rest = peer.drain(300); // the line end of our header, then "OO"
    EXPECT_EQ(rest.substr(rest.size() - std::min<size_t>(2, rest.size())), "OO");
    EXPECT_EQ(result.get(), 1); // one file skipped
}

TEST_F(ScriptedSession, RemoteCommandIsNeverRun)
{
    const std::string marker = folder + "/ran";
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    peer.hexHeader(ZCOMMAND, {0, 0, 0, 0});
    peer.subpacket("touch " + marker + std::string(1, '\0'), 'k', false);
    PeerHeader answer = peer.readHeader(kWait);
    EXPECT_EQ(answer.type, ZCOMPL);
    EXPECT_EQ(answer.position(), 0xFFFFFFFFu); // failed
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ScriptedSession, LineEndConversionDropsCrAndEndsAtSub)
{
    settings.conversion = 1;
    const std::string data = "one\r\ntwo\r\n\x1aignored";
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("notes.txt\0", 10) + std::to_string(data.size()) + " 0 0 0 1 " + std::to_string(data.size()), ZCNL);
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket(data, 'h', true);
    peer.binHeader32(ZEOF, {uint8_t(data.size()), 0, 0, 0});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(readFile(folder + "/notes.txt"), "one\ntwo\n");
    ASSERT_EQ(host.offers.size(), 1u);
    EXPECT_EQ(host.offers[0].name, "notes.txt");
    EXPECT_EQ(host.offers[0].folder, folder);
}

TEST_F(ScriptedSession, RefusedNamesDeclinedOffersAndExistingFilesAreSkipped)
{
    writeFile(folder + "/keep.txt", "mine");
    host.answer = OfferAnswer::Skip;
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    for (const char *name : {".profile", "keep.txt", "declined.txt"}) {
        offer(std::string(name) + std::string("\0" "4 0 0 0", 8));
        EXPECT_EQ(peer.readHeader(kWait).type, ZSKIP) << name;
    }
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
    // Only the last one was asked about; nothing was written or replaced.
    ASSERT_EQ(host.offers.size(), 1u);
    EXPECT_EQ(host.offers[0].name, "declined.txt");
    EXPECT_EQ(readFile(folder + "/keep.txt"), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// lrzsz's sz flushes its tty as it exits, and with it now and then the "OO" it just wrote: the
// receive ends a few round trips after its ZFIN, not at its longest wait.
// A sender that repeats its opening before our invitation reaches it is answered each time;
// the repeats cost nothing of the invitations' budget.
TEST_F(ScriptedSession, ARepeatedOpeningIsAnsweredNotCounted)
{
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    for (int repeat = 0; repeat < 6; ++repeat) {
        peer.hexHeader(ZRQINIT, 0u);
        EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT) << repeat;
    }
    offer(std::string("after.bin\0" "3 0 0 0 1 3", 21));
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket("abc", 'h', true);
    peer.binHeader32(ZEOF, {3, 0, 0, 0});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    finishAsSender();
    EXPECT_EQ(result.get(), 0) << progress.all();
    EXPECT_EQ(readFile(folder + "/after.bin"), "abc");
}

TEST_F(ScriptedSession, AReceiveWhoseOverAndOutIsLostEndsWithinItsRoundTrips)
{
    settings.receiveTimeoutMs = 10000;
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    peer.hexHeader(ZFIN, 0u);
    EXPECT_EQ(peer.readHeader(kWait).type, ZFIN);
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(1500)), std::future_status::ready)
        << "the receive waited out its longest wait for the lost \"OO\"";
    EXPECT_EQ(result.get(), 0);
}

TEST_F(ScriptedSession, ABrokenReceiveLeavesNoFile)
{
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("part.bin\0" "5000 0 0 0 1 5000", 26));
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket(randomBytes(1000, 5), 'i', true);
    peer.raw(std::string(10, '\x18') + std::string(10, '\b'));
    EXPECT_EQ(result.get(), -1);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ScriptedSession, ShortFileAtTheEndIsNotKept)
{
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("short.bin\0" "5000 0 0 0 1 5000", 27));
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket(randomBytes(1000, 5), 'h', true);
    peer.binHeader32(ZEOF, {0xE8, 0x03, 0, 0}); // 1000 of the 5000 announced
    EXPECT_EQ(result.get(), -1);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ScriptedSession, AnOverlongSubpacketIsAskedForAgain)
{
    const std::string data = randomBytes(1024, 6);
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("long.bin\0" "1024 0 0 0 1 1024", 26));
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket(randomBytes(9000, 7), 'i', true);
    PeerHeader again = peer.readHeader(kWait);
    EXPECT_EQ(again.type, ZRPOS);
    EXPECT_EQ(again.position(), 0u);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket(data, 'h', true);
    peer.binHeader32(ZEOF, {0x00, 0x04, 0, 0});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
    EXPECT_TRUE(readFile(folder + "/long.bin") == data);
}

TEST_F(ScriptedSession, AStaleSubpacketIsAskedAboutOnce)
{
    // A sender repeating data we have gets one ZRPOS; the ZDLE "k" ending the stale subpacket
    // is no frame of its own, or every repeat would breed a second one.
    const std::string data = randomBytes(300, 8);
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("stale.bin\0" "300 0 0 0 1 300", 25));
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket(data.substr(0, 100), 'k', true);
    EXPECT_EQ(peer.readHeader(kWait).type, ZACK);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    peer.subpacket(data.substr(0, 100), 'k', true);
    PeerHeader again = peer.readHeader(kWait);
    EXPECT_EQ(again.type, ZRPOS);
    EXPECT_EQ(again.position(), 100u);
    peer.binHeader32(ZDATA, {100, 0, 0, 0});
    peer.subpacket(data.substr(100), 'h', true);
    peer.binHeader32(ZEOF, {0x2C, 0x01, 0, 0});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    finishAsSender();
    EXPECT_EQ(result.get(), 0);
    EXPECT_TRUE(readFile(folder + "/stale.bin") == data);
}

TEST_F(ScriptedSession, AnAckToTheTenthEotIsSuccess)
{
    settings.protocol = kXmodemChecksum;
    const std::string file = folder + "/../x.bin";
    writeFile(file, randomBytes(100, 9));
    auto result = sending({file});
    peer.raw("\x15"); // NAK: checksums
    std::string block;
    for (int i = 0; i < 132; ++i)
        block += char(peer.readByte(kWait));
    EXPECT_EQ(block[0], '\x01');
    peer.raw("\x06");
    for (int eot = 1; eot <= 10; ++eot) {
        EXPECT_EQ(peer.readByte(kWait), 0x04) << eot;
        peer.raw(eot < 10 ? "\x15" : "\x06");
    }
    EXPECT_EQ(result.get(), 0);
}

TEST_F(ScriptedSession, NoiseThatAnswersABlockIsToldAndTheBlockGoesAgain)
{
    settings.protocol = kXmodemChecksum;
    const std::string file = folder + "/../noise.bin";
    writeFile(file, randomBytes(100, 7));
    auto result = sending({file});
    peer.raw("\x15"); // NAK: checksums
    const auto readBlock = [&] {
        std::string block;
        for (int i = 0; i < 132; ++i)
            block += char(peer.readByte(kWait));
        return block;
    };
    const auto errorsAfter = [&](int before) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (progress.errors <= before && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return progress.errors > before;
    };
    const std::string first = readBlock();
    // One character alone: told as it is.
    int before = progress.errors;
    peer.raw("x");
    ASSERT_TRUE(errorsAfter(before));
    peer.raw("\x15");
    EXPECT_EQ(readBlock(), first);
    // Several at once: told as noise, once.
    peer.raw("abc\x15");
    EXPECT_EQ(readBlock(), first);
    peer.raw("\x06");
    EXPECT_EQ(peer.readByte(kWait), 0x04);
    peer.raw("\x06");
    EXPECT_EQ(result.get(), 0);
    const std::vector<std::string> want = {"0x78 ???", "NAK", "Noise on the line", "NAK"};
    std::vector<std::string> told;
    for (const std::string &m : progress.messages)
        if (std::find(want.begin(), want.end(), m) != want.end())
            told.push_back(m);
    EXPECT_EQ(told, want) << progress.all();
}

// An XMODEM receive of one checksummed file; the sender's part is the test's.
class XmodemReceiver : public ScriptedSession {
protected:
    std::future<int> receivingOne()
    {
        settings.protocol = kXmodemChecksum;
        return std::async(std::launch::async, [this] {
            TtyLine line(pty.slave);
            CZmodem engine(line, host, progress, settings);
            return engine.receive("one.bin");
        });
    }
    // Block n of 128 bytes with its checksum, spoiled when asked.
    static std::string block(uint8_t n, bool spoiled = false)
    {
        std::string b = {'\x01', char(n), char(~n)};
        const std::string data = randomBytes(128, n);
        unsigned sum = 0;
        for (char c : data)
            sum += uint8_t(c);
        return b + data + char(uint8_t(sum + (spoiled ? 1 : 0)));
    }
};

// Lone CANs before a block are not a cancel, but each costs one of the five tries: with the
// noise after them the receiver gives up on the fifth, in the third round.
TEST_F(XmodemReceiver, ALoneCanCostsATry)
{
    auto result = receivingOne();
    EXPECT_EQ(peer.readByte(kWait), 0x15); // NAK: checksums
    int answers = 0;
    for (int round = 0; round < 5 && result.wait_for(0s) != std::future_status::ready; ++round) {
        peer.raw("\x18x");
        const int c = peer.readByte(kWait);
        if (c == 0x18)
            break; // the cancel sequence
        EXPECT_EQ(c, 0x15);
        ++answers;
    }
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(answers, 2) << progress.all();
}

// After a spoiled block the receiver asks again with NAK, shown as an error, and waits 4 s for
// the block (not the block wait of 5 s); its silence then gives the time-out message.
TEST_F(XmodemReceiver, AfterASpoiledBlockTheNakWaitsFourSeconds)
{
    settings.receiveTimeoutMs = 10000;
    auto result = receivingOne();
    EXPECT_EQ(peer.readByte(kWait), 0x15);
    peer.raw(block(1));
    EXPECT_EQ(peer.readByte(kWait), 0x06);
    peer.raw(block(2, true));
    // The receiver lets the rest pass (3 s of silence), then asks again.
    EXPECT_EQ(peer.readByte(5000), 0x15);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(peer.readByte(12000), 0x15) << "asked again after its wait and the silence after it";
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(waited, std::chrono::milliseconds(6800));
    EXPECT_LT(waited, std::chrono::milliseconds(7900));
    peer.raw("\x18\x18");
    EXPECT_EQ(result.get(), -1);
    const std::string all = progress.all();
    EXPECT_NE(all.find("NAK\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Timeout: nothing came from the other side."), std::string::npos) << all;
}

// A protocol code the direction does not offer is told to the user and transfers nothing:
// the line stays silent, no other protocol is tried.
TEST_F(ScriptedSession, AProtocolTheDirectionDoesNotOfferIsRefusedWithItsMessage)
{
    const std::string file = folder + "/../refused.bin";
    writeFile(file, "data");
    struct Case {
        bool receive;
        int protocol;
        const char *message;
    };
    const Case cases[] = {
        {false, kXmodemChecksumForced, "only receives"},
        {false, kXmodemCrc, "only receives"},
        {true, kYmodemBatch1K, "only sends"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        settings.protocol = c.protocol;
        host.notices.clear();
        if (c.receive)
            EXPECT_EQ(receiving().get(), -1);
        else
            EXPECT_EQ(sending({file}).get(), CZmodem::kSendFailed);
        ASSERT_EQ(host.notices.size(), 1u);
        EXPECT_NE(host.notices[0].find(c.message), std::string::npos) << host.notices[0];
        EXPECT_FALSE(progress.success);
        EXPECT_EQ(peer.drain(300), "") << "nothing went on the line";
    }
}

} // namespace
} // namespace transfer::test
