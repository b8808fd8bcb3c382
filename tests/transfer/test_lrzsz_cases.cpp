// lrzsz peers for the cases around the matrix: a receiver resuming a partial file, a sender
// kept waiting past its time-out while the user thinks about its offer, a sender with 8 KiB
// subpackets, a YMODEM name that needs a long block 0, a sender that appends to the file
// there, and the mode a received file gets.
#include "PeerRun.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace transfer::test {
namespace {

using namespace std::chrono_literals;

// The cases run the ZMODEM engine, or the command-line tool, against a real lrzsz process and then
// compare the target folder with what was sent. Each one makes fresh folders, writes its source
// file, joins the two ends through a relay and judges both sides: run.ours is the engine's result
// and run.peer the status of the lrzsz program. The engine's result is asserted first, since the
// later checks mean little after a failed transfer. The relay also counts what crossed in each
// direction, which shows resends and resumes that equal files would hide.
TEST(LrzszPeer, SenderResumesWhereTheReceiverAsks)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    // The sizes make a resume visible on the line: 30000 - 12288 leaves 17712 bytes, and with 4000
    // for framing the bound below is 21712, under the 30000 that a full send needs.
    const std::string data = randomBytes(30000, 11);
    writeFile(source + "/resumed.bin", data);
    // rz -r finds the first 12 KiB already there and asks for the rest.
    writeFile(target + "/resumed.bin", data.substr(0, 12288));
    NoiseRelay relay(1, {}, {});
    // rz runs in the target folder, because it looks for the partial file by name in its own
    // working directory.
    PeerRun run = runAgainstPeer(relay, {"rz", "-r", "-t", "10"}, target, quickSettings(kZmodem, target),
                                 [&](CZmodem &e) { return e.send({source + "/resumed.bin"}); }, 10s);
    ASSERT_EQ(run.ours, 0) << run.log;
    EXPECT_EQ(run.peer, 0) << run.log;
    EXPECT_TRUE(readFile(target + "/resumed.bin") == data) << run.log;
    // Only the missing part crossed the line.
    EXPECT_LT(relay.towardPeer().bytes, 30000u - 12288u + 4000u) << run.log;
}

// sz waits 60 s for the answer to its offer, and a user may think longer than that: the
// receiver keeps it waiting while the question is open.
TEST(LrzszPeer, SenderWaitsWhileTheUserThinksPastItsTimeOut)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    const std::string data = randomBytes(5000, 14);
    writeFile(source + "/pondered.bin", data);
    NoiseRelay relay(4, {}, {});
    // The last argument keeps the offer unanswered for 65 s, five more than sz waits, so this case
    // takes over a minute.
    PeerRun run = runAgainstPeer(relay, {"sz", source + "/pondered.bin"}, source, quickSettings(kZmodem, target),
                                 [](CZmodem &e) { return e.receive(); }, 10s, 65s);
    ASSERT_EQ(run.ours, 0) << run.log;
    EXPECT_EQ(run.peer, 0) << run.log;
    EXPECT_TRUE(readFile(target + "/pondered.bin") == data);
}

TEST(LrzszPeer, EightKilobyteSubpacketsAreTaken)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    const std::string data = randomBytes(40000, 12);
    writeFile(source + "/big.bin", data);
    NoiseRelay relay(2, {}, {});
    PeerRun run = runAgainstPeer(relay, {"sz", "-8", source + "/big.bin"}, source,
                                 quickSettings(kZmodem, target), [](CZmodem &e) { return e.receive(); }, 10s);
    ASSERT_EQ(run.ours, 0) << run.log;
    EXPECT_EQ(run.peer, 0) << run.log;
    EXPECT_TRUE(readFile(target + "/big.bin") == data);
    // The one ZRPOS is the request that starts the file. A rejected subpacket would be asked for
    // again and repaired, so the file comparison alone would still pass.
    EXPECT_EQ(relay.towardPeer().zrpos, 1u) << run.log; // none asked again
}

TEST(LrzszPeer, YmodemNameBeyond128BytesGoesInALongBlock)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    // The name comes to 144 characters, too many for a 128-byte block 0 even before the size and
    // date are added.
    const std::string name = std::string(140, 'n') + ".bin";
    const std::string data = randomBytes(3000, 13);
    writeFile(source + "/" + name, data);
    NoiseRelay relay(3, {}, {});
    PeerRun run = runAgainstPeer(relay, {"rb", "-y", "-t", "10"}, target, quickSettings(kYmodemBatch, target),
                                 [&](CZmodem &e) { return e.send({source + "/" + name}); }, 10s);
    ASSERT_EQ(run.ours, 0) << run.log;
    EXPECT_EQ(run.peer, 0) << run.log;
    EXPECT_TRUE(readFile(target + "/" + name) == data) << run.log;
}

TEST(ZmodemTool, ReceivesFromSzOverANamedTty)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    const std::string data = randomBytes(5000, 14);
    writeFile(source + "/tool.bin", data);
    NoiseRelay relay(4, {}, {});
    // The logs go beside the source folder, not into it.
    PeerProcess sz({"sz", source + "/tool.bin"}, relay.peerSide(), source, source + "/../sz.log");
    // Both ends are separate processes here, and the tool is given its terminal by name. Nobody
    // can answer a question, hence --yes.
    PeerProcess tool({ORVEXWS_ZMODEM_TOOL, "receive", "--yes", "--dir", target, "--timeout", "2000", "--tty",
                      ttyname(relay.ourSide())},
                     relay.ourSide(), target, source + "/../tool.log");
    // A process still running at its limit is killed, so a hang shows as a failed status and not
    // as a stuck test.
    EXPECT_EQ(tool.wait(15s), 0) << readFile(source + "/../tool.log");
    EXPECT_EQ(sz.wait(5s), 0);
    EXPECT_TRUE(readFile(target + "/tool.bin") == data);
}

struct AppendCase {
    const char *name;
    bool fileThere;
    bool replace;
};

// gtest finds this by the type's namespace. Without it the parameter is printed as raw bytes,
// including a pointer that can differ between runs.
void PrintTo(const AppendCase &c, std::ostream *os) { *os << c.name; }

class LrzszAppend : public ::testing::TestWithParam<AppendCase> {};

// The sender's wish to append has to win whatever the replace setting says, and with no file there
// it has to act as a plain receive.
TEST_P(LrzszAppend, DataGoesAfterTheFileThere)
{
    const AppendCase c = GetParam();
    const std::string source = freshFolder("source"), target = freshFolder("target");
    // An empty string when there is no file lets one comparison, before + added, serve all three
    // cases.
    const std::string before = c.fileThere ? randomBytes(7000, 15) : std::string();
    const std::string added = randomBytes(9000, 16);
    writeFile(source + "/log.bin", added);
    if (c.fileThere) {
        writeFile(target + "/log.bin", before);
        // 0640 differs from the 0644 a new file gets under the common umask 022, so a file that
        // was rebuilt without its old mode would be noticed.
        std::filesystem::permissions(target + "/log.bin", std::filesystem::perms(0640));
    }
    ZmodemSettings settings = quickSettings(kZmodem, target);
    settings.replace = c.replace;
    NoiseRelay relay(17, {}, {});
    PeerRun run = runAgainstPeer(relay, {"sz", "--append", source + "/log.bin"}, source, settings,
                                 [](CZmodem &e) { return e.receive(); }, 10s);
    ASSERT_EQ(run.ours, 0) << run.log;
    EXPECT_EQ(run.peer, 0) << run.log;
    EXPECT_TRUE(readFile(target + "/log.bin") == before + added) << run.log;
    if (c.fileThere) {
        EXPECT_EQ(std::filesystem::status(target + "/log.bin").permissions(), std::filesystem::perms(0640));
        // Asserted, not expected, because the next line indexes the first offer.
        ASSERT_EQ(run.offers.size(), 1u);
        EXPECT_TRUE(run.offers[0].appends);
    }
    // One entry means that the data went into the file itself, with no second name and no
    // temporary part left over.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, LrzszAppend,
                         ::testing::Values(AppendCase{"OntoAFileWithReplaceOn", true, true},
                                           AppendCase{"OntoAFileWithReplaceOff", true, false},
                                           AppendCase{"WithNoFileThere", false, false}),
                         [](const auto &param) { return std::string(param.param.name); });

// A received file gets the mode any new file of the user gets.
class ReceivedMode : public ::testing::TestWithParam<mode_t> {};

TEST_P(ReceivedMode, FollowsTheUmask)
{
    const std::string source = freshFolder("source"), target = freshFolder("target");
    writeFile(source + "/mode.bin", randomBytes(3000, 18));
    // The umask belongs to the whole process, so it is set only after the source is written and
    // put back before the first ASSERT, which would leave the function and pass the changed mask
    // on to later tests.
    const mode_t saved = ::umask(GetParam());
    NoiseRelay relay(18, {}, {});
    PeerRun run = runAgainstPeer(relay, {"sz", source + "/mode.bin"}, source, quickSettings(kZmodem, target),
                                 [](CZmodem &e) { return e.receive(); }, 10s);
    ::umask(saved);
    ASSERT_EQ(run.ours, 0) << run.log;
    // For 027 this is 0666 & ~027 = 0640. A private 0600, as temporary files often have, would
    // fail for all three masks.
    EXPECT_EQ(std::filesystem::status(target + "/mode.bin").permissions(),
              std::filesystem::perms(0666 & ~GetParam()));
}

// The two low octal digits make the name: 027 gives 2 and 7, so "Umask027".
INSTANTIATE_TEST_SUITE_P(Umasks, ReceivedMode, ::testing::Values(mode_t(022), mode_t(027), mode_t(002)),
                         [](const auto &param) { return "Umask0" + std::to_string(param.param >> 3 & 7) + std::to_string(param.param & 7); });

} // namespace
} // namespace transfer::test
