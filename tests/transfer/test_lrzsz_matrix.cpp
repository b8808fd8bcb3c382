// Every protocol in both directions against lrzsz over a pty relay, clean and under noise,
// with one file and with a batch holding an empty file and a name with a blank.
#include "PeerRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

namespace transfer::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class Proto { ZmodemSend, ZmodemReceive, YmodemSend, YmodemReceive, XChecksumSend,
                   XChecksumReceive, XCrcSend, XCrcReceive, X1KSend, X1KReceive };
enum class Line { Clean, Light, Heavy };
enum class Files { One, Batch };

struct Case {
    Proto proto;
    Line line;
    Files files;
};

struct ProtoInfo {
    const char *name;
    bool weSend;
    bool batch; // carries names, sizes and dates
    bool zmodem;
    int protocol; // our protocol code
    std::vector<std::string> peer; // the lrzsz command; the files follow for senders
};

const ProtoInfo &infoOf(Proto p)
{
    static const ProtoInfo table[] = {
        {"ZmodemSend", true, true, true, kZmodem, {"rz", "-y", "-t", "10"}},
        {"ZmodemReceive", false, true, true, kZmodem, {"sz"}},
        {"YmodemSend", true, true, false, kYmodemBatch, {"rb", "-y", "-t", "10"}},
        {"YmodemReceive", false, true, false, kYmodemBatch, {"sb"}},
        {"XChecksumSend", true, false, false, kXmodemChecksum, {"rx", "-t", "10"}},
        {"XChecksumReceive", false, false, false, kXmodemChecksumForced, {"sx"}},
        {"XCrcSend", true, false, false, kXmodemChecksum, {"rx", "-c", "-t", "10"}},
        {"XCrcReceive", false, false, false, kXmodemCrc, {"sx"}},
        {"X1KSend", true, false, false, kXmodem1K, {"rx", "-c", "-t", "10"}},
        {"X1KReceive", false, false, false, kXmodemCrc, {"sx", "-k"}},
    };
    return table[int(p)];
}

const char *lineName(Line l) { return l == Line::Clean ? "Clean" : l == Line::Light ? "LightNoise" : "HeavyNoise"; }

struct NoisePair {
    Noise data, answers;
};

NoisePair noiseFor(Line l, bool zmodem)
{
    switch (l) {
    case Line::Clean: return {};
    case Line::Light:
        // One flip that always lands inside the data, a few random faults, and a short stall.
        // ZMODEM's answers get one spoiled byte early as well; a spoiled XMODEM ACK costs a
        // time-out that races lrzsz's own and proves nothing more.
        return {Noise{60, 15, 15, 15, 3000, 6000, 300}, Noise{0, 0, 0, 0, zmodem ? 30 : -1, -1, 0}};
    case Line::Heavy: return {Noise{30000, 10000, 5000, 5000, 100, -1, 0}, Noise{30000, 10000, 0, 5000, -1, -1, 0}};
    }
    return {};
}

constexpr int64_t kFileTime = 1600000000; // 2020-09-13, a date no fresh file has

struct SourceSet {
    std::vector<std::string> names;
    std::vector<std::string> contents;
};

SourceSet makeSources(const std::string &folder, Files files)
{
    SourceSet s;
    if (files == Files::One) {
        s.names = {"single.bin"};
        s.contents = {randomBytes(9000, 1)};
    } else {
        s.names = {"alpha.bin", "empty", "with blank.txt"};
        s.contents = {randomBytes(6000, 2), std::string(), randomBytes(1500, 3)};
    }
    for (size_t i = 0; i < s.names.size(); ++i) {
        std::string path = folder + "/" + s.names[i];
        writeFile(path, s.contents[i]);
        utimbuf t{kFileTime, kFileTime};
        ::utime(path.c_str(), &t);
    }
    return s;
}

class LrzszMatrix : public ::testing::TestWithParam<Case> {};

TEST_P(LrzszMatrix, MovesTheFilesOrFailsInTime)
{
    const Case c = GetParam();
    const ProtoInfo &p = infoOf(c.proto);
    const std::string source = freshFolder("source");
    const std::string target = freshFolder("target");
    const SourceSet files = makeSources(source, c.files);

    const NoisePair noise = noiseFor(c.line, p.zmodem);
    NoiseRelay relay(0x5EED + uint64_t(c.proto) * 7 + uint64_t(c.files),
                     p.weSend ? noise.data : noise.answers, p.weSend ? noise.answers : noise.data);

    std::vector<std::string> peerArgs = p.peer;
    if (!p.weSend)
        for (const std::string &n : files.names)
            peerArgs.push_back(source + "/" + n);
    else if (!p.batch)
        peerArgs.push_back(files.names[0]);

    ZmodemSettings settings;
    settings.protocol = p.protocol;
    settings.pcFolder = target;
    // Short waits keep the runs bounded; a line that only spoils must fail fast.
    const bool heavy = c.line == Line::Heavy;
    settings.receiveTimeoutMs = heavy ? 500 : 1000;
    settings.sendTimeoutMs = heavy ? 800 : 2500;
    settings.startWaitMs = heavy ? 800 : 2500;

    const PeerRun run = runAgainstPeer(
        relay, peerArgs, p.weSend ? target : source, settings,
        [&](CZmodem &engine) {
            if (!p.weSend)
                return engine.receive(p.batch ? std::string() : files.names[0]);
            std::vector<std::string> paths;
            for (const std::string &n : files.names)
                paths.push_back(source + "/" + n);
            return engine.send(paths);
        },
        heavy ? 1s : 10s);
    const int result = run.ours;
    const std::string &why = run.log;

    if (c.line == Line::Heavy) {
        EXPECT_NE(result, 0) << why;
        EXPECT_LT(run.took, 25s) << why;
        EXPECT_GT(relay.towardPeer().mutations() + relay.towardUs().mutations(), 10u) << why;
        // Nothing half-received stays behind under the file's name or a temporary one.
        if (!p.weSend)
            for (const auto &entry : fs::directory_iterator(target))
                ADD_FAILURE() << "left behind: " << entry.path() << "\n" << why;
        return;
    }

    ASSERT_EQ(result, 0) << why;
    EXPECT_EQ(run.peer, 0) << why;
    for (size_t i = 0; i < files.names.size(); ++i) {
        const std::string path = target + "/" + files.names[i];
        ASSERT_TRUE(fs::exists(path)) << path << "\n" << why;
        const std::string got = readFile(path);
        if (p.batch) {
            EXPECT_EQ(got.size(), files.contents[i].size()) << path;
            EXPECT_TRUE(got == files.contents[i]) << path << "\n" << why;
            struct stat st{};
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_mtime, kFileTime) << path;
        } else {
            // XMODEM knows no length: the last block arrives padded with SUB.
            ASSERT_GE(got.size(), files.contents[i].size()) << path;
            EXPECT_LT(got.size() - files.contents[i].size(), 1024u);
            EXPECT_TRUE(got.compare(0, files.contents[i].size(), files.contents[i]) == 0) << path;
            EXPECT_EQ(got.find_first_not_of('\x1a', files.contents[i].size()), std::string::npos);
        }
    }
    if (!p.weSend) {
        EXPECT_EQ(run.received.size(), files.names.size());
        // Offers were asked for, in order, with the names the files got.
        ASSERT_EQ(run.offers.size(), files.names.size());
        for (size_t i = 0; i < files.names.size(); ++i)
            EXPECT_EQ(run.offers[i].name, files.names[i]);
    } else {
        EXPECT_EQ(run.sent, files.names.size());
    }
    if (c.line == Line::Light) {
        const DirectionLog data = p.weSend ? relay.towardPeer() : relay.towardUs();
        const DirectionLog answers = p.weSend ? relay.towardUs() : relay.towardPeer();
        EXPECT_GE(data.mutations(), 1u) << why;
        // The receiver asked again: more ZRPOS than the one per file, or NAKs beyond the start.
        const uint64_t resends = p.zmodem ? answers.zrpos : answers.naks;
        const uint64_t baseline = p.zmodem ? files.names.size() : 0;
        EXPECT_GT(resends, baseline) << why;
    }
}

std::string caseText(const Case &c)
{
    return std::string(infoOf(c.proto).name) + "_" + lineName(c.line) + (c.files == Files::One ? "_OneFile" : "_Batch");
}

// Short parameter texts keep the test names readable in ctest.
void PrintTo(const Case &c, std::ostream *os) { *os << caseText(c); }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int proto = 0; proto <= int(Proto::X1KReceive); ++proto)
        for (Line l : {Line::Clean, Line::Light, Line::Heavy})
            for (Files f : {Files::One, Files::Batch}) {
                if (f == Files::Batch && !infoOf(Proto(proto)).batch)
                    continue; // XMODEM moves one file without a name
                cases.push_back({Proto(proto), l, f});
            }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info) { return caseText(info.param); }

INSTANTIATE_TEST_SUITE_P(Lrzsz, LrzszMatrix, ::testing::ValuesIn(allCases()), caseName);

} // namespace
} // namespace transfer::test
