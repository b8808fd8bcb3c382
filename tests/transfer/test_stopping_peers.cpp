// Transfers that one side ends or loses in the middle: a Cancel and a SIGTERM while a sender
// streams without a pause, a sender that falls silent inside a file, a receiver whose
// acknowledgement of a repeated subpacket is damaged or lost on the way back, an XMODEM or
// YMODEM receiver that is gone after the last block, and a receiver that never answers (every
// empty wait beeps).
#include "PeerRun.h"
#include "ScriptedSession.h"

#include "transfer/LineDrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

namespace transfer::test {
namespace {

namespace fs = std::filesystem;
using namespace zm;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kStopAt = 1u << 20;
constexpr int64_t kFileTime = 1600000000;

uintmax_t sizeOr0(const std::string &path)
{
    std::error_code ec;
    const uintmax_t n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

// A file sz streams for far longer than any bound below: sparse, so it costs no disk.
std::string longFile(const std::string &folder)
{
    const std::string path = folder + "/long.bin";
    writeFile(path, "");
    fs::resize_file(path, uint64_t(512) << 20);
    utimbuf t{kFileTime, kFileTime};
    ::utime(path.c_str(), &t);
    return path;
}

TEST(StoppedTransfer, CancelEndsAStreamingReceiveAtOnceAndKeepsThePart)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    NoiseRelay relay(61, {}, {});
    PeerProcess sz({"sz", longFile(source)}, relay.peerSide(), source, source + "/../sz.log");
    RecordingProgress progress;
    AcceptingHost host;
    TtyLine line(relay.ourSide());
    CZmodem engine(line, host, progress, quickSettings(kZmodem, target));

    // The user clicks Cancel once 1 MiB arrived; the click waits in the event queue until the
    // engine lets events run.
    std::atomic<Clock::rep> cancelledAt{0};
    std::atomic<bool> done{false};
    std::thread user([&] {
        while (!done && progress.lastPosition < kStopAt)
            std::this_thread::sleep_for(1ms);
        cancelledAt = Clock::now().time_since_epoch().count();
        host.stop = true;
    });
    const int result = engine.receive();
    const auto ended = Clock::now();
    done = true;
    user.join();
    EXPECT_EQ(result, -1);
    EXPECT_LT(ended - Clock::time_point(Clock::duration(cancelledAt.load())), 1s) << progress.all();
    EXPECT_LT(progress.lastPosition, uint64_t(256) << 20);
    // sz heard the cancel and ended by itself; the part stays for a resume.
    EXPECT_NE(sz.wait(10s), -1) << readFile(source + "/../sz.log");
    EXPECT_FALSE(fs::exists(target + "/long.bin"));
    EXPECT_GE(sizeOr0(target + "/.long.bin.zmodem-part"), kStopAt);
}

TEST(StoppedTransfer, SigtermEndsAStreamingReceiveAtOnce)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    NoiseRelay relay(62, {}, {});
    PeerProcess sz({"sz", longFile(source)}, relay.peerSide(), source, source + "/../sz.log");
    PeerProcess tool({ORVEXWS_ZMODEM_TOOL, "receive", "--yes", "--dir", target, "--timeout", "5000", "--tty",
                      ttyname(relay.ourSide())},
                     relay.ourSide(), target, source + "/../tool.log");
    const std::string part = target + "/.long.bin.zmodem-part";
    for (const auto deadline = Clock::now() + 30s; sizeOr0(part) < kStopAt && Clock::now() < deadline;)
        std::this_thread::sleep_for(2ms);
    ASSERT_GE(sizeOr0(part), kStopAt) << readFile(source + "/../tool.log");
    const auto signalled = Clock::now();
    tool.signal(SIGTERM);
    const int status = tool.wait(10s);
    EXPECT_LT(Clock::now() - signalled, 1500ms);
    EXPECT_GT(status, 0) << readFile(source + "/../tool.log"); // failed, and not killed
    EXPECT_NE(sz.wait(10s), -1) << readFile(source + "/../sz.log");
    EXPECT_GE(sizeOr0(part), kStopAt);
}

// After a broken-off receive the bytes a sender still had under way are read off the line
// until it falls quiet, so the terminal that reads it next shows none of them; a sender that
// never stops is left after the longest drain.
TEST(LineDrain, DropsWhatTheSenderStillSendsUntilTheLineIsQuiet)
{
    struct Case {
        const char *what;
        std::chrono::milliseconds sending;
        int quietMs, maxMs;
        bool drainedAll;
    };
    const Case cases[] = {{"a sender that stops", 400ms, 200, 5000, true},
                          {"a sender that goes on", 3000ms, 200, 600, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair pty;
        TtyLine line(pty.slave);
        // A sender whose line is full goes on trying, as a sender on a serial line does.
        ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
        std::atomic<size_t> sent{0};
        std::thread sender([&] {
            const std::string chunk(256, 'x');
            for (const auto end = Clock::now() + c.sending; Clock::now() < end;) {
                if (::write(pty.master, chunk.data(), chunk.size()) > 0)
                    sent += chunk.size();
                std::this_thread::sleep_for(10ms);
            }
        });
        std::this_thread::sleep_for(50ms);
        const auto start = Clock::now();
        const size_t dropped = DrainLine(line, c.quietMs, c.maxMs, [] { return true; });
        const auto took = Clock::now() - start;
        if (c.drainedAll) {
            sender.join();
            EXPECT_EQ(dropped, sent.load());
            uint8_t b = 0;
            EXPECT_EQ(line.read(&b, 1, 100), 0) << "nothing left for the terminal";
            EXPECT_GE(took, c.sending - 50ms);
        } else {
            EXPECT_LT(took, std::chrono::milliseconds(c.maxMs) + 500ms);
            EXPECT_GT(dropped, 0u);
            sender.join();
        }
    }
}

class SilentSender : public ScriptedSession {};

TEST_F(SilentSender, IsGivenUpAfterTheRetriesWithTheReason)
{
    settings.receiveTimeoutMs = 300;
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("stops.bin\0", 10) + std::to_string(256 << 10) + " 13727410000 0 0 1 " +
          std::to_string(256 << 10));
    EXPECT_EQ(peer.readHeader(kWait).type, ZRPOS);
    peer.binHeader32(ZDATA, {0, 0, 0, 0});
    const std::string block = randomBytes(1024, 63);
    for (int i = 0; i < 64; ++i)
        peer.subpacket(block, 'i', true);
    // Then nothing: count what the receiver asks before it gives up.
    unsigned requests = 0;
    const auto silent = Clock::now();
    while (result.wait_for(0s) != std::future_status::ready && Clock::now() - silent < 60s)
        if (peer.readHeader(100).type == ZRPOS)
            ++requests;
    ASSERT_EQ(result.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(result.get(), -1);
    EXPECT_GE(requests, 10u);
    EXPECT_LE(requests, 21u);
    EXPECT_LT(Clock::now() - silent, 21 * 300ms + 3s);
    bool said = false;
    for (const std::string &m : progress.messages)
        said = said || m.find("The sender fell silent") != std::string::npos;
    EXPECT_TRUE(said) << progress.all();
    EXPECT_EQ(sizeOr0(folder + "/.stops.bin.zmodem-part"), 64u << 10) << "the part stays for a resume";
}

// Where the sender falls silent: before the data of a file it offered, or after the receiver
// skipped its offer. The waits are the program's count of them at a short time-out each.
enum class Silence { AfterOffer, AfterSkip };

void PrintTo(Silence s, std::ostream *os) { *os << (s == Silence::AfterOffer ? "AfterOffer" : "AfterSkip"); }

class SilentSenderAt : public ScriptedSession, public ::testing::WithParamInterface<Silence> {};

TEST_P(SilentSenderAt, SaysItWaitsWithTheTriesLeftAndEndsWithTheReason)
{
    settings.receiveTimeoutMs = 200;
    if (GetParam() == Silence::AfterSkip)
        host.answer = OfferAnswer::Skip;
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("quiet.bin\0", 10) + "1000 13727410000 0 0 1 1000");
    EXPECT_EQ(peer.readHeader(kWait).type, GetParam() == Silence::AfterSkip ? ZSKIP : ZRPOS);
    const auto silent = Clock::now();
    while (result.wait_for(0s) != std::future_status::ready && Clock::now() - silent < 30s)
        peer.readHeader(100);
    ASSERT_EQ(result.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(result.get(), -1);
    EXPECT_FALSE(progress.success);
    const std::string waiting = GetParam() == Silence::AfterSkip ? "Waiting for the sender (the next file), "
                                                                 : "Waiting for the sender (data at 0), ";
    // Every wait is told, its count going down to the last.
    std::vector<int> left;
    for (const std::string &m : progress.messages)
        if (m.rfind(waiting, 0) == 0)
            left.push_back(std::stoi(m.substr(waiting.size())));
    ASSERT_GE(left.size(), 10u) << progress.all();
    EXPECT_TRUE(std::is_sorted(left.rbegin(), left.rend())) << progress.all();
    EXPECT_EQ(left.back(), 1) << progress.all();
    const std::string reason = GetParam() == Silence::AfterSkip ? "The sender fell silent between files: no answer to "
                                                                : "The sender fell silent: nothing came after ";
    ASSERT_FALSE(progress.messages.empty());
    bool told = false;
    for (const std::string &m : progress.messages)
        told = told || m.rfind(reason, 0) == 0;
    EXPECT_TRUE(told) << progress.all();
    EXPECT_LT(Clock::now() - silent, 10s);
    EXPECT_TRUE(fs::is_empty(folder)) << "no part without data to go on from";
}

INSTANTIATE_TEST_SUITE_P(Places, SilentSenderAt, ::testing::Values(Silence::AfterOffer, Silence::AfterSkip),
                         [](const auto &place) { return place.param == Silence::AfterOffer ? "AfterOffer" : "AfterSkip"; });

// A sender that gives up while the user thinks about its offer: by its cancel, or silently
// (the question kept it waiting past the receiver's own time-out). The host reads the line as
// its keyboard again, so the receiver ends at once with the reason and sends nothing of the
// protocol after the question: no cancel sequence, and at most the one request that finds
// the sender gone.
enum class GivingUp { ByCancel, Silently };

void PrintTo(GivingUp g, std::ostream *os) { *os << (g == GivingUp::ByCancel ? "ByCancel" : "Silently"); }

class SenderGivesUpDuringQuestion : public ScriptedSession, public ::testing::WithParamInterface<GivingUp> {};

TEST_P(SenderGivesUpDuringQuestion, EndsAtOnceAndTypesNothingOnTheHost)
{
    settings.receiveTimeoutMs = 500;
    host.answerAfter = 1500ms;
    auto result = receiving();
    EXPECT_EQ(peer.readHeader(kWait).type, ZRINIT);
    offer(std::string("late.bin\0", 9) + "1000 13727410000 0 0 1 1000");
    peer.drain(300); // the invitation's end, and the first NUL that keeps the sender waiting
    if (GetParam() == GivingUp::ByCancel)
        peer.raw(std::string(8, '\x18') + std::string(10, '\b'));
    const auto gaveUp = Clock::now();
    // Everything the receiver sends from here on, until it has ended.
    std::string after;
    while (result.wait_for(0s) != std::future_status::ready && Clock::now() - gaveUp < 30s)
        after += peer.drain(100);
    after += peer.drain(200);
    ASSERT_EQ(result.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(result.get(), -1);
    const std::string reason = GetParam() == GivingUp::ByCancel ? "The sender gave up while the question was open"
                                                                 : "The sender did not answer after the question";
    bool told = false;
    for (const std::string &m : progress.messages)
        told = told || m.rfind(reason, 0) == 0;
    EXPECT_TRUE(told) << progress.all();
    EXPECT_EQ(after.find('\x18' + std::string(9, '\x18')), std::string::npos) << "no cancel sequence";
    const size_t requests = std::count(after.begin(), after.end(), '*') / 2;
    if (GetParam() == GivingUp::ByCancel) {
        EXPECT_EQ(after.find_first_not_of('\0'), std::string::npos) << "only the keep-waiting NULs: " << ::testing::PrintToString(after);
        EXPECT_LT(Clock::now() - gaveUp, 1s) << "the question closed when the sender gave up";
    } else {
        EXPECT_LE(requests, 1u) << after.size();
        EXPECT_LT(Clock::now() - gaveUp, 1500ms + 2 * 500ms + 500ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SenderGivesUpDuringQuestion, ::testing::Values(GivingUp::ByCancel, GivingUp::Silently),
                         [](const auto &way) { return way.param == GivingUp::ByCancel ? "ByCancel" : "Silently"; });

TEST_F(ScriptedSession, EverySilentWaitBeepsAndAWaitThatGotBytesDoesNot)
{
    settings.startWaitMs = 200;
    const std::string file = folder + "/../beeps.bin";
    writeFile(file, "x");
    auto result = sending({file});
    EXPECT_EQ(peer.readHeader(kWait).type, ZRQINIT);
    // Noise the sender reads and waits on after; then nobody answers until it gives up.
    peer.raw("noise");
    EXPECT_EQ(result.get(), CZmodem::kSendFailed);
    const auto timeouts = unsigned(std::count(progress.messages.begin(), progress.messages.end(), "Timeout on pathname nak"));
    EXPECT_GT(timeouts, 0u) << progress.all();
    EXPECT_EQ(host.beeps, timeouts);
}

enum class AnswerFate { Damaged, Lost };

void PrintTo(AnswerFate fate, std::ostream *os) { *os << (fate == AnswerFate::Damaged ? "Damaged" : "Lost"); }

class SpoiledAcknowledgement : public ScriptedSession, public ::testing::WithParamInterface<AnswerFate> {};

TEST_P(SpoiledAcknowledgement, AfterAResendRequestCostsNoFile)
{
    const std::string file = folder + "/../spoiled.bin";
    const std::string data = randomBytes(24000, 64);
    writeFile(file, data);
    auto result = sending({file});
    ASSERT_EQ(peer.readHeader(kWait).type, ZRQINIT);
    peer.hexHeader(ZRINIT, {0, 0, 0, CANFC32 | CANFDX | CANOVIO}); // buffer 0: the sender streams
    ASSERT_EQ(peer.readHeader(kWait).type, ZFILE);
    peer.readSubpacket(kWait, true);
    peer.hexHeader(ZRPOS, 0u);

    std::string got;
    bool askedAgain = false, spoiled = false;
    PeerHeader h = peer.readHeader(kWait);
    for (;;) {
        if (h.type == ZEOF)
            break;
        ASSERT_EQ(h.type, ZDATA);
        ASSERT_EQ(h.position(), got.size());
        int end = -1;
        do {
            got += peer.readSubpacket(kWait, true, &end);
            if (!askedAgain && got.size() >= 4096) {
                // As after a subpacket with a bad CRC: the same place again.
                askedAgain = true;
                peer.hexHeader(ZRPOS, uint32_t(got.size()));
                do
                    h = peer.readHeader(kWait);
                while (h.type != -1 && !(h.type == ZDATA && h.position() == got.size()));
                end = -2;
                break;
            }
        } while (end == 'i');
        if (end == -2)
            continue;
        ASSERT_NE(end, -1) << "the sender stopped\n" << progress.all();
        if (end == 'k') {
            // The repeated subpacket asks for an answer; its first answer never reads right.
            if (askedAgain && !spoiled) {
                spoiled = true;
                if (GetParam() == AnswerFate::Damaged)
                    peer.raw("**\x18" "B0300000000" "ffff\r\x8a\x11"); // ZACK, its CRC wrong
            } else {
                peer.hexHeader(ZACK, uint32_t(got.size()));
            }
        }
        h = peer.readHeader(kWait);
    }
    EXPECT_TRUE(spoiled);
    EXPECT_EQ(h.position(), data.size());
    peer.hexHeader(ZRINIT, {0, 0, 0, CANFC32 | CANFDX | CANOVIO});
    EXPECT_EQ(peer.readHeader(kWait).type, ZFIN);
    peer.hexHeader(ZFIN, 0u);
    EXPECT_EQ(result.get(), 0) << progress.all();
    EXPECT_TRUE(got == data);
}

INSTANTIATE_TEST_SUITE_P(Answers, SpoiledAcknowledgement, ::testing::Values(AnswerFate::Damaged, AnswerFate::Lost),
                         [](const auto &param) {
                             return std::string(param.param == AnswerFate::Damaged ? "Damaged" : "Lost");
                         });

// A receiver of XMODEM or YMODEM blocks that takes every block of the file and then is gone.
struct DeadEndCase {
    const char *name;
    int protocol;
    int result;          // of the send
    const char *message; // what the user is told
};

void PrintTo(const DeadEndCase &c, std::ostream *os) { *os << c.name; }

class DeadReceiver : public ScriptedSession, public ::testing::WithParamInterface<DeadEndCase> {
protected:
    // One block: its number and data, or number -1 for EOT or nothing.
    std::pair<int, std::string> readBlock(bool crc)
    {
        int first;
        do // past the batch's "rb" CR
            first = peer.readByte(kWait);
        while (first >= 0 && first != 0x01 && first != 0x02);
        if (first < 0)
            return {-1, {}};
        const int number = peer.readByte(kWait), complement = peer.readByte(kWait);
        std::string data;
        for (size_t i = 0, n = first == 0x02 ? 1024 : 128; i < n; ++i)
            data += char(peer.readByte(kWait));
        for (int i = 0; i < (crc ? 2 : 1); ++i)
            peer.readByte(kWait);
        EXPECT_EQ(number + complement, 255);
        return {number, data};
    }
};

TEST_P(DeadReceiver, IsNoGoodEndAfterTheLastBlock)
{
    const bool ymodem = GetParam().protocol == kYmodemBatch;
    settings.protocol = GetParam().protocol;
    settings.sendTimeoutMs = 300;
    const std::string file = folder + "/../dead.bin";
    const std::string data = randomBytes(2500, 65);
    writeFile(file, data);
    auto result = sending({file});
    if (ymodem) {
        peer.raw("C");
        const auto [number, info] = readBlock(true);
        ASSERT_EQ(number, 0);
        EXPECT_EQ(info.substr(0, 9), std::string("dead.bin\0", 9));
        // The file's count of 128-byte blocks in the last two bytes of a short block 0.
        EXPECT_EQ(uint8_t(info[126]) | uint8_t(info[127]) << 8, (2500 + 127) / 128);
        peer.raw("\x06");
    }
    peer.raw(ymodem ? "C" : "\x15");
    std::string got;
    while (got.size() < data.size()) {
        const auto [number, block] = readBlock(ymodem);
        ASSERT_GT(number, 0) << progress.all();
        got += block;
        peer.raw("\x06");
    }
    EXPECT_EQ(got.substr(0, data.size()), data);
    // Gone: the EOTs meet silence, and the send fails.
    EXPECT_EQ(result.get(), GetParam().result) << progress.all();
    EXPECT_GT(progress.errors, 0);
    EXPECT_NE(progress.all().find(GetParam().message), std::string::npos) << progress.all();
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, DeadReceiver,
    ::testing::Values(DeadEndCase{"Xmodem", kXmodemChecksum, CZmodem::kSendFailed, "No acknowledgement of the end of file"},
                      DeadEndCase{"Ymodem", kYmodemBatch, CZmodem::kSendFailed, "No acknowledgement of the end of file"}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace transfer::test
