// lrzsz and the zmodem tool where senders, receivers and lines misbehave: names with many dots
// and names that convert to one, the end of X/YMODEM sends, a file of 4 GiB, a receiver killed
// mid-file and resumed from its part, the free space of a small folder, and a sender whose
// receiver stops reading.
#include "PeerRun.h"
#include "ScriptedPeer.h"

#include "transfer/ZmodemDefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace transfer::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kFileTime = 1600000000;

void writeDated(const std::string &path, const std::string &data)
{
    writeFile(path, data);
    utimbuf t{kFileTime, kFileTime};
    ::utime(path.c_str(), &t);
}

uintmax_t sizeOr0(const std::string &path)
{
    std::error_code ec;
    const uintmax_t n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

TEST(LrzszFaults, NamesKeepTheirDotsAndNeverReplaceEachOther)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    // In the host's library form (with its drive suffix) a name becomes member and type; the
    // plain "PROG.SRC" after it would land on the same name and is refused, not written over it.
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"report.v1.final.txt", "report.v1.final.txt"}, {"evil.tar.gz", "evil.tar.gz"},
        {"LIB.SRC.PROG:C", "PROG.SRC"}, {"PROG.SRC", ""}};
    std::vector<std::string> args = {"sz"};
    for (size_t i = 0; i < sent.size(); ++i) {
        writeFile(source + "/" + sent[i].first, randomBytes(700 + i, uint32_t(20 + i)));
        args.push_back(source + "/" + sent[i].first);
    }
    ZmodemSettings settings = quickSettings(kZmodem, target);
    settings.replace = true;
    NoiseRelay relay(5, {}, {});
    PeerRun run = runAgainstPeer(relay, args, source, settings, [](CZmodem &e) { return e.receive(); }, 10s);
    EXPECT_EQ(run.ours, 0) << run.log;
    for (const auto &[name, stored] : sent)
        if (!stored.empty()) {
            EXPECT_TRUE(readFile(target + "/" + stored) == readFile(source + "/" + name)) << name << "\n" << run.log;
        }
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3) << run.log;
    EXPECT_NE(run.log.find("received before in this batch"), std::string::npos) << run.log;
}

struct EndCase {
    const char *name;
    int protocol;
    std::vector<std::string> peer;
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class SendEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SendEnd, ComesSoonAfterTheLastAcknowledgement)
{
    // The engine's own waits as the program has them, lrzsz's as it comes: the end is the
    // receiver's answer to the first EOT, or to the second when the first met the emptying of
    // its input right after it acknowledged the last block.
    const EndCase c = GetParam();
    const std::string source = freshFolder("source"), target = freshFolder("target");
    writeFile(source + "/end.bin", randomBytes(5000, 30));
    for (int round = 0; round < 3; ++round) {
        fs::remove(target + "/end.bin");
        ZmodemSettings settings;
        settings.protocol = c.protocol;
        NoiseRelay relay(uint64_t(40 + round), {}, {});
        PeerRun run = runAgainstPeer(relay, c.peer, target, settings,
                                     [&](CZmodem &e) { return e.send({source + "/end.bin"}); }, 15s);
        EXPECT_EQ(run.ours, 0) << run.log;
        EXPECT_GE(run.eotsSent, 1u) << run.log;
        EXPECT_LE(run.eotsSent, 2u) << "round " << round << "\n" << run.log;
        const std::string got = readFile(target + "/end.bin");
        EXPECT_EQ(got.substr(0, 5000), readFile(source + "/end.bin")) << run.log;
    }
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, SendEnd,
                         ::testing::Values(EndCase{"Ymodem", kYmodemBatch, {"rb"}},
                                           EndCase{"XmodemChecksum", kXmodemChecksum, {"rx", "end.bin"}},
                                           EndCase{"XmodemCrc", kXmodem1K, {"rx", "-c", "end.bin"}}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(LrzszFaults, AFileOf4GiBIsRefusedAndTheRestGoes)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    writeFile(source + "/huge.bin", "");
    fs::resize_file(source + "/huge.bin", uint64_t(1) << 32); // sparse
    writeFile(source + "/small.bin", randomBytes(3000, 31));
    NoiseRelay relay(6, {}, {});
    PeerRun run = runAgainstPeer(relay, {"rz", "-y", "-t", "10"}, target, quickSettings(kZmodem, target),
                                 [&](CZmodem &e) { return e.send({source + "/huge.bin", source + "/small.bin"}); },
                                 10s);
    EXPECT_EQ(run.ours, 1) << run.log; // one file failed
    EXPECT_EQ(run.peer, 0) << run.log;
    EXPECT_TRUE(readFile(target + "/small.bin") == readFile(source + "/small.bin")) << run.log;
    EXPECT_FALSE(fs::exists(target + "/huge.bin"));
    EXPECT_LT(relay.towardPeer().bytes, 10000u) << run.log;
}

TEST(LrzszFaults, AKilledReceiverLeavesAPartTheNextReceiveResumes)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    const std::string data = randomBytes(6u << 20, 32);
    writeDated(source + "/big.bin", data);
    const std::string part = target + "/.big.bin.zmodem-part";
    uintmax_t kept = 0;
    {
        // The line stalls at 3 MiB, so the receiver is surely inside the file when it is killed.
        NoiseRelay relay(7, {}, Noise{0, 0, 0, 0, -1, 3 << 20, 20000});
        PeerProcess sz({"sz", source + "/big.bin"}, relay.peerSide(), source, source + "/../sz.log");
        PeerProcess tool({ORVEXWS_ZMODEM_TOOL, "receive", "--yes", "--dir", target, "--timeout", "5000", "--tty",
                          ttyname(relay.ourSide())},
                         relay.ourSide(), target, source + "/../tool.log");
        const auto deadline = Clock::now() + 30s;
        while (sizeOr0(part) < (1u << 20) && Clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        tool.wait(0ms); // SIGKILL
        sz.wait(0ms);
        kept = sizeOr0(part);
        ASSERT_GE(kept, 1u << 20) << readFile(source + "/../tool.log");
        ASSERT_LT(kept, data.size());
    }
    struct stat st{};
    ASSERT_EQ(::stat(part.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, kFileTime); // it names the file it belongs to

    NoiseRelay relay(8, {}, {});
    PeerRun run = runAgainstPeer(relay, {"sz", "-r", source + "/big.bin"}, source, quickSettings(kZmodem, target),
                                 [](CZmodem &e) { return e.receive(); }, 20s);
    ASSERT_EQ(run.ours, 0) << run.log;
    EXPECT_EQ(run.peer, 0) << run.log;
    ASSERT_EQ(run.parts.size(), 1u);
    EXPECT_EQ(run.parts[0].size, kept);
    ASSERT_EQ(run.offers.size(), 1u);
    EXPECT_EQ(run.offers[0].resumeAt, kept);
    EXPECT_TRUE(readFile(target + "/big.bin") == data);
    EXPECT_FALSE(fs::exists(part));
    // Only what was missing crossed the line.
    EXPECT_LT(relay.towardUs().bytes, data.size() - kept + (256u << 10)) << run.log;
}

TEST(ZmodemTool, AnswersTheFreeSpaceOfItsFolder)
{
    // A 1 MiB file system of the tool's own, in a mount namespace where it may mount one.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace for an unprivileged user here";
    const std::string small = freshFolder("small");
    PtyPair pty;
    ScriptedPeer peer(pty.master);
    PeerProcess tool({"unshare", "-rm", "sh", "-c",
                      "mount -t tmpfs -o size=1m tmpfs \"$0\" && exec \"$1\" receive --yes --dir \"$0\" "
                      "--timeout 3000 --tty \"$2\"",
                      small, ORVEXWS_ZMODEM_TOOL, ttyname(pty.slave)},
                     pty.slave, small, small + "/../tool.log");
    EXPECT_EQ(peer.readHeader(10000).type, zm::ZRINIT) << readFile(small + "/../tool.log");
    peer.hexHeader(zm::ZFREECNT, 0u);
    PeerHeader answer = peer.readHeader(3000);
    EXPECT_EQ(answer.type, zm::ZACK);
    EXPECT_LE(answer.position(), 1u << 20);
    EXPECT_GE(answer.position(), 1u << 19);
    peer.hexHeader(zm::ZFIN, 0u);
    EXPECT_EQ(peer.readHeader(3000).type, zm::ZFIN);
    peer.raw("OO");
    EXPECT_EQ(tool.wait(10s), 0) << readFile(small + "/../tool.log");
}

// The tool sends to a receiver that takes the file and then stops reading.
class StalledReceiver : public ::testing::Test {
protected:
    void start(int timeoutMs)
    {
        writeFile(folder + "/../stall.bin", randomBytes(8u << 20, 33));
        tool = std::make_unique<PeerProcess>(
            std::vector<std::string>{ORVEXWS_ZMODEM_TOOL, "send", "--timeout", std::to_string(timeoutMs), "--tty",
                                     ttyname(pty.slave), folder + "/../stall.bin"},
            pty.slave, folder, folder + "/../tool.log");
        ASSERT_EQ(peer.readHeader(10000).type, zm::ZRQINIT);
        peer.hexHeader(zm::ZRINIT, {0, 0, 0, zm::CANFC32 | zm::CANFDX | zm::CANOVIO});
        ASSERT_EQ(peer.readHeader(10000).type, zm::ZFILE);
        peer.readSubpacket(3000, true);
        peer.hexHeader(zm::ZRPOS, 0u);
        // Nothing more is read: the line fills, and the tool waits in a write.
        int last = -1, now = 0;
        for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline && (now == 0 || now != last);) {
            last = now;
            std::this_thread::sleep_for(200ms);
            ::ioctl(pty.master, FIONREAD, &now);
        }
        ASSERT_GT(now, 0);
    }
    PtyPair pty;
    ScriptedPeer peer{pty.master};
    std::string folder = freshFolder("stall");
    std::unique_ptr<PeerProcess> tool;
};

TEST_F(StalledReceiver, EndsTheSendWithinTheTimeOut)
{
    start(2000);
    // From the moment the line is seen full, not from before the set-up, which load stretches
    // (the 8 MiB file, the tool's start, the handshake): the tool is already waiting then.
    const auto stalled = Clock::now();
    const int status = tool->wait(10s);
    EXPECT_GT(status, 0) << readFile(folder + "/../tool.log"); // failed, and not killed
    EXPECT_LT(Clock::now() - stalled, 8s);
}

TEST_F(StalledReceiver, EndsTheSendSoonAfterSigterm)
{
    start(600000);
    const auto signalled = Clock::now();
    tool->signal(SIGTERM);
    const int status = tool->wait(5s);
    EXPECT_GT(status, 0) << readFile(folder + "/../tool.log");
    EXPECT_LT(Clock::now() - signalled, 1500ms);
}

} // namespace
} // namespace transfer::test
