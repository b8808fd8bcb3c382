// The shared instance block: its text form (an example block as a golden block), the
// checks of a reader, colour slots, profile use counts, purging, and several processes that
// start at the same moment.
#include "shell/CInstanceBlock.h"

#include "ShellTestFolder.h"

#define INSTANCE_PEER SHELL_INSTANCE_PEER
#include "../support/PeerProcess.h"

#include "support/CMapInstance.h"
#include "support/FirstInstance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

using app::CInstanceBlock;
using app::InstanceBlockContents;
using app::InstancePlacement;

std::span<const uint8_t> bytesOf(const std::string &s)
{
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

// An example block with one instance, as the bytes it holds.
constexpr char kExampleBytes[] = "1234 2 1 1 1234 D:\\P\\A.QPF\0SRV\0SP\0" "10.0.0.5\0" "2000 1 0 3 0 1 1 D:\\P\\A.QPF\0" "1 ";
const std::string kExample(kExampleBytes, sizeof kExampleBytes - 1);

TEST(InstanceBlockText, DocumentedExampleReadsAndWritesTheSame)
{
    ASSERT_EQ(kExample.size(), 73u);
    std::string block = kExample + std::string(app::kInstanceBlockSize - kExample.size(), '\0');
    std::string error;
    auto c = app::parseInstanceBlock(bytesOf(block), &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->m_hLockWnd, 1234u);
    EXPECT_EQ(c->m_nCounter, 2);
    EXPECT_EQ(c->m_nColorSlot, 1);
    ASSERT_EQ(c->instances.size(), 1u);
    const app::CInstance expected{1234, "D:\\P\\A.QPF", "SRV", "SP", "10.0.0.5", 2000, 1, 0, 3, 0, 1};
    EXPECT_EQ(c->instances[0], expected);
    ASSERT_EQ(c->profiles.size(), 1u);
    EXPECT_EQ(c->profiles[0], (app::CQpfSess{"D:\\P\\A.QPF", 1}));
    EXPECT_EQ(app::formatInstanceBlock(*c, app::kInstanceBlockSize), kExample);
}

TEST(InstanceBlockText, ZeroBlockIsTheFreshBlock)
{
    const std::string zeros(app::kInstanceBlockSize, '\0');
    auto c = app::parseInstanceBlock(bytesOf(zeros));
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, InstanceBlockContents{});
    EXPECT_EQ(c->m_nCounter, 1);
    EXPECT_EQ(c->m_nColorSlot, 1);
}

TEST(InstanceBlockText, ReaderRefusesDamagedBlocks)
{
    const struct {
        std::string bytes;
        bool padded; // filled up with zero bytes to the block's size
        const char *what;
    } cases[] = {
        {"0 1 1 99999 ", true, "instance count"},
        {"0 1 1 1 5 A.QPF-and-no-zero-byte-after-it", false, "runs past the end"},
        {"0 1 1 0 70000 ", true, "profile count"},
        {std::string("0 1 1 1 5 A\0B\0C\0D\0" "99999 1 0 0 0 0 0 ", 36), true, "port"},
        {"x", true, "lock window"},
        {"0 1 1 1 5 " + std::string(300, 'p'), true, "longer than 255"},
    };
    for (const auto &c : cases) {
        std::string block = c.bytes;
        if (c.padded)
            block.resize(app::kInstanceBlockSize, '\0');
        std::string error;
        EXPECT_FALSE(app::parseInstanceBlock(bytesOf(block), &error)) << c.what;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

TEST(InstanceBlockText, WriterNeverOverflowsNorStoresWhatCannotBeRead)
{
    InstanceBlockContents c;
    for (uint32_t i = 0; i < 200; ++i)
        c.instances.push_back({i + 1, "/home/user/profiles/a-rather-long-profile-name.qpf", "SRV", "US", "10.0.0.1"});
    std::string error;
    EXPECT_FALSE(app::formatInstanceBlock(c, app::kInstanceBlockSize, &error));
    EXPECT_NE(error.find("do not fit into 4096"), std::string::npos) << error;

    for (const std::string &bad : {std::string(256, 'x'), std::string("a\0b", 3), std::string(" leading")}) {
        InstanceBlockContents one;
        one.profiles.push_back({bad, 1});
        EXPECT_FALSE(app::formatInstanceBlock(one, app::kInstanceBlockSize, &error));
    }
}

TEST(InstanceBlockColours, FreeSlots)
{
    InstanceBlockContents c;
    EXPECT_EQ(CInstanceBlock::TakeFreeColourSlot(c), 1);
    for (uint8_t s = 0; s < 16; ++s)
        c.instances.push_back({uint32_t(s + 1), "p", "", "", "", 0, s});
    c.m_nColorSlot = 5;
    EXPECT_EQ(CInstanceBlock::TakeFreeColourSlot(c), 6);
    c.m_nColorSlot = 15;
    EXPECT_EQ(CInstanceBlock::TakeFreeColourSlot(c), 0);
    c.instances.erase(c.instances.begin() + 3);
    EXPECT_EQ(CInstanceBlock::TakeFreeColourSlot(c), 3);
}

class InstanceBlock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(block.lastError(), ""); }
    void TearDown() override
    {
        for (uint32_t window : running)
            markRunning(window, false);
    }
    // An instance whose main window is this one runs, as the instance itself tells it at start.
    void markRunning(uint32_t window, bool on)
    {
        SetAppMainWindow(window);
        on ? AppInstanceRunning("OrvexWS") : AppInstanceHalted("OrvexWS");
        SetAppMainWindow(0);
        if (on)
            running.insert(window);
    }
    std::set<uint32_t> running;
    CInstanceBlock block;
};

TEST_F(InstanceBlock, FreshBlockNumbersFromOne)
{
    EXPECT_EQ(block.NextInstanceCounter(true), 1);
    EXPECT_EQ(block.NextInstanceCounter(false), 2);
    EXPECT_EQ(block.NextInstanceCounter(true), 2);
    CInstanceBlock second;
    EXPECT_EQ(second.NextInstanceCounter(false), 3);
}

TEST_F(InstanceBlock, RegisterUpdateFindRemove)
{
    ASSERT_TRUE(block.RegisterInstance("/p/A.QPF", "SRV", "10.0.0.5", 2000, "SP", 11, 1, 0, 7));
    ASSERT_TRUE(block.RegisterInstance("/p/B.QPF", "SRV", "10.0.0.5", 2000, "SP", 12, 2, 0, 7));
    EXPECT_EQ(block.FindInstanceByProfile("/p/A.QPF"), 11u);
    // One profile whatever the case and what follows the first dot of the file name; a dot
    // in a folder name does not cut.
    EXPECT_EQ(block.FindInstanceByProfile("/p/A.tmp"), 11u);
    EXPECT_EQ(block.FindInstanceByProfile("/P/a.qpf"), 11u);
    EXPECT_EQ(block.FindInstanceByProfile("/p/AB.QPF"), 0u);
    EXPECT_EQ(block.FindInstanceByProfile("/q/A.QPF"), 0u);
    EXPECT_FALSE(CInstanceBlock::SameProfile("/p/.cfg/A.QPF", "/p/.cfg/B.QPF"));

    EXPECT_EQ(block.CountServerSessions("10.0.0.5", 7), 0);
    ASSERT_TRUE(block.UpdateInstance(std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, 11, 1, 55, 7, 1));
    EXPECT_EQ(block.CountServerSessions("10.0.0.5", 7), 1);
    EXPECT_EQ(block.CountServerSessions("10.0.0.5", 8), 0);
    const app::CInstance *e = block.FindInstanceByWnd(11);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_strProfile, "/p/A.QPF");
    EXPECT_EQ(e->m_wPort, 2000);
    EXPECT_EQ(e->m_nColorSlot, 1);
    // Slot 0 is free once the list has an entry.
    EXPECT_EQ(block.FindInstanceByWnd(12)->m_nColorSlot, 0);
    EXPECT_FALSE(block.UpdateInstance("/x", "", "", 1, "", 99, 0, 0, 0, 0));

    markRunning(11, true);
    markRunning(12, true);
    EXPECT_TRUE(block.FindLocalSession(55, 1, "10.0.0.5"));
    EXPECT_FALSE(block.FindLocalSession(55, 2, "10.0.0.5"));
    EXPECT_TRUE(block.RemoveInstance(11));
    EXPECT_FALSE(block.RemoveInstance(11));
    EXPECT_EQ(block.FindInstanceByProfile("/p/A.QPF"), 0u);
}

TEST_F(InstanceBlock, ProfileUseCounts)
{
    EXPECT_EQ(block.GetQpfUseCount("/p/A.QPF"), 0);
    ASSERT_TRUE(block.AddQpfUse("/p/A.QPF", 2));
    ASSERT_TRUE(block.AddQpfUse("/p/A.QPF", 1));
    EXPECT_EQ(block.GetQpfUseCount("/p/A.QPF"), 3);
    // The count of a profile file is found ignoring case, and kept once.
    ASSERT_TRUE(block.AddQpfUse("/P/a.qpf", 1));
    EXPECT_EQ(block.GetQpfUseCount("/p/a.QPF"), 4);
    ASSERT_TRUE(block.SetQpfUseCount("/p/A.qpf", 3));
    EXPECT_FALSE(block.SetQpfUseCount("/p/Unknown.QPF", 0));
    EXPECT_EQ(block.copy().profiles.size(), 1u);
    ASSERT_TRUE(block.SetQpfUseCount("/p/A.QPF", 0));
    EXPECT_EQ(block.GetQpfUseCount("/p/A.QPF"), 0);
    EXPECT_TRUE(block.copy().profiles.empty());
}

TEST(InstanceBlockPurge, EntriesAndSlotsOfKilledInstancesGoLiveOnesStay)
{
    const std::string tableName = "PurgeTable";
    CMapInstance table(tableName);
    CInstanceBlock block; // the real liveness test: the instances' running locks
    block.setInstanceTable(&table);
    std::vector<std::string> shown;
    block.setPurgeReport([&](const std::string &text) { shown.push_back(text); });
    PeerProcess a({"live", "/p/A.QPF", tableName}), b({"live", "/p/B.QPF", tableName});
    const int slotA = std::stoi(a.readLine()), slotB = std::stoi(b.readLine());
    ASSERT_NE(slotA, slotB);
    const uint32_t windowB = uint32_t(b.pid());
    ASSERT_TRUE(block.SetLockHwnd(windowB));
    EXPECT_EQ(block.PurgeDeadInstances(), 2);
    EXPECT_TRUE(shown.empty());

    b.kill();
    EXPECT_EQ(block.PurgeDeadInstances(), 1);
    EXPECT_EQ(block.FindInstanceByProfile("/p/B.QPF"), 0u);
    EXPECT_EQ(block.FindInstanceByProfile("/p/A.QPF"), uint32_t(a.pid()));
    EXPECT_EQ(block.GetLockHwnd(), 0u);
    EXPECT_EQ(shown, std::vector<std::string>{"Deleting instance with hWnd=" + std::to_string(windowB)
                                              + ": LockHwnd=" + std::to_string(windowB)});
    // The killed instance's slot is free for the next one; the live one keeps its own.
    EXPECT_FALSE(table.SearchInstance(windowB));
    EXPECT_TRUE(table.SearchInstance(uint32_t(a.pid())));
    EXPECT_EQ(table.InstanceToIndex(99), slotB);
    // A later purge of a stale entry naming that slot leaves its new holder alone.
    ASSERT_TRUE(block.RegisterInstance("/p/Stale.QPF", "", "", 0, "", 77777, uint16_t(slotB), 0, 0));
    EXPECT_EQ(block.PurgeDeadInstances(), 1);
    EXPECT_TRUE(table.SearchInstance(99));
    EXPECT_EQ(a.stop(), 0);
}

TEST_F(InstanceBlock, AProfilePathLongerThanTheBlockTakesIsStillListed)
{
    const std::string longPath = "/p/" + std::string(300, 'd') + "/A.QPF";
    ASSERT_TRUE(block.RegisterInstance(longPath, "SRV", "10.0.0.1", 1, "US", 41, 0, 0, 0)) << block.lastError();
    ASSERT_TRUE(block.AddQpfUse(longPath, 1)) << block.lastError();
    EXPECT_EQ(block.FindInstanceByProfile(longPath), 41u);
    EXPECT_EQ(block.GetQpfUseCount(longPath), 1);
    ASSERT_TRUE(block.UpdateInstance(longPath, "SRV", "10.0.0.1", 1, "US", 41, 0, 0, 0, 1));
    EXPECT_EQ(block.CountServerSessions("10.0.0.1", 0), 1);
}

TEST_F(InstanceBlock, PlacementsAndEnabling)
{
    ASSERT_TRUE(block.RegisterInstance("/p/A.QPF", "", "", 0, "", 51, 0, 0, 0));
    ASSERT_TRUE(block.RegisterInstance("/p/B.QPF", "", "", 0, "", 52, 1, 0, 0));
    ASSERT_TRUE(block.RegisterInstance("/p/C.QPF", "", "", 0, "", 53, 2, 0, 0));
    InstancePlacement first;
    first.showCmd = 1, first.left = 10, first.top = 20, first.right = 110, first.bottom = 220;
    block.setWindowPlacement([&](uint32_t w) -> std::optional<InstancePlacement> {
        if (w == 51)
            return first;
        return std::nullopt;
    });
    block.setCascadeStep(18, 22);
    const InstancePlacement next = block.GetCascadePlacement(0);
    EXPECT_EQ(next.length, 44u);
    EXPECT_EQ(next.showCmd, 0u);
    EXPECT_EQ(std::vector<int>({next.left, next.top, next.right, next.bottom}), std::vector<int>({28, 42, 128, 242}));
    EXPECT_EQ(block.GetCascadePlacement(51), first);
    EXPECT_EQ(block.GetCascadePlacement(52), InstancePlacement{}); // its window cannot be seen

    std::vector<std::pair<uint32_t, uintptr_t>> sent;
    block.setSender([&](uint32_t w, uint32_t m, uintptr_t wParam, bool wait) {
        EXPECT_EQ(m, CInstanceBlock::WM_ENABLE);
        EXPECT_FALSE(wait);
        sent.push_back({w, wParam});
        return true;
    });
    block.EnableInstanceWindows(52, false);
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, uintptr_t>>{{51, 0}, {53, 0}}));
}

TEST_F(InstanceBlock, NewWindowIsPlacedBesideTheFirstOnlyWhenItJoins)
{
    InstancePlacement first;
    first.left = -30, first.top = 20, first.right = 610, first.bottom = 500;
    block.setWindowPlacement([&](uint32_t w) -> std::optional<InstancePlacement> {
        // The placements come while the block is free: the other window may be waiting for it.
        CInstanceBlock probe;
        EXPECT_TRUE(probe.LoadInstanceBlock());
        return w == 61 ? std::optional(first) : std::nullopt;
    });
    block.setCascadeStep(18, 22);
    std::vector<std::pair<uint32_t, InstancePlacement>> placed;
    block.setWindowPlacer([&](uint32_t w, const InstancePlacement &p) { placed.push_back({w, p}); });

    ASSERT_TRUE(block.RegisterInstance("/p/A.QPF", "", "", 0, "", 61, 0, 0, 0));
    EXPECT_TRUE(placed.empty()); // the first window has nothing to stand beside
    ASSERT_TRUE(block.RegisterInstance("/p/B.QPF", "", "", 0, "", 62, 1, 0, 0));
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].first, 62u);
    EXPECT_EQ(std::vector<int>({placed[0].second.left, placed[0].second.top, placed[0].second.right,
                                placed[0].second.bottom}),
              std::vector<int>({-12, 42, 628, 522}));
    // A registration again (the frame's, once it exists) leaves the window where it is.
    ASSERT_TRUE(block.RegisterInstance("/p/B.QPF", "SRV", "", 0, "", 62, 1, 0, 0));
    EXPECT_EQ(placed.size(), 1u);
}

TEST(InstancePlacementPacking, RectanglesCrossAsFourSignedFields)
{
    InstancePlacement p;
    p.left = -1200, p.top = -8, p.right = 32767, p.bottom = 0;
    const auto back = CInstanceBlock::UnpackPlacement(CInstanceBlock::PackPlacement(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::vector<int>({back->left, back->top, back->right, back->bottom}),
              std::vector<int>({-1200, -8, 32767, 0}));
    EXPECT_FALSE(CInstanceBlock::UnpackPlacement(0)); // the answer of a window that has none
}

TEST_F(InstanceBlock, FullBlockRefusesTheChangeAndStaysReadable)
{
    const std::string longName(200, 'q');
    uint32_t registered = 0;
    while (block.RegisterInstance(longName, "SRV", "10.0.0.1", 1, "US", registered + 1, 0, 0, 0))
        ++registered;
    EXPECT_GT(registered, 10u);
    EXPECT_LT(registered, 20u);
    EXPECT_NE(block.lastError().find("do not fit"), std::string::npos);
    CInstanceBlock other;
    ASSERT_TRUE(other.LoadInstanceBlock()) << other.lastError();
    EXPECT_EQ(other.copy().instances.size(), registered);
    EXPECT_EQ(block.copy().instances.size(), registered);
}

TEST_F(InstanceBlock, CloseRequestsGoToEveryOtherInstance)
{
    ASSERT_TRUE(block.RegisterInstance("/p/A.QPF", "", "", 0, "", 31, 1, 0, 0));
    ASSERT_TRUE(block.RegisterInstance("/p/B.QPF", "", "", 0, "", 32, 2, 0, 0));
    std::vector<std::pair<uint32_t, bool>> sent;
    block.setSender([&](uint32_t w, uint32_t m, uintptr_t, bool wait) {
        EXPECT_EQ(m, CInstanceBlock::WM_CLOSEREQUEST);
        // The block is free while the others close.
        CInstanceBlock probe;
        EXPECT_TRUE(probe.LoadInstanceBlock());
        sent.push_back({w, wait});
        return true;
    });
    block.BroadcastCloseRequest(31);
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, bool>>{{32, true}}));
    sent.clear();
    block.BroadcastCloseRequest(0);
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, bool>>{{31, false}, {32, false}}));
}

// Starts peers that wait for a go file, then take a number and register at the same moment.
void startTogether(int peers)
{
    const auto dir = shelltest::freshFolder("peers" + std::to_string(peers));
    const std::string go = (dir / "go").string();
    CInstanceBlock holder; // keeps the block alive between the peers
    const int32_t before = holder.NextInstanceCounter(false);
    std::vector<std::pair<pid_t, FILE *>> children;
    for (int i = 0; i < peers; ++i) {
        const std::string out = (dir / ("out" + std::to_string(i))).string();
        const std::string profile = "/p/peer" + std::to_string(i) + ".qpf";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char *> argv{const_cast<char *>(SHELL_INSTANCE_PEER), const_cast<char *>(go.c_str()),
                                 const_cast<char *>(profile.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, SHELL_INSTANCE_PEER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        children.push_back({pid, nullptr});
    }
    shelltest::writeFile(go, "");
    std::set<int> numbers;
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(children[i].first, &status, 0), children[i].first);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        numbers.insert(std::stoi(shelltest::readFile(dir / ("out" + std::to_string(i)))));
    }
    EXPECT_EQ(numbers.size(), size_t(peers));
    EXPECT_EQ(*numbers.begin(), before);
    EXPECT_EQ(*numbers.rbegin(), before + peers - 1);
    ASSERT_TRUE(holder.LoadInstanceBlock()) << holder.lastError();
    EXPECT_EQ(holder.copy().m_nCounter, before + peers);
    EXPECT_EQ(holder.copy().instances.size(), size_t(peers));
    EXPECT_EQ(holder.copy().profiles.size(), size_t(peers));
    std::set<uint8_t> slots;
    for (const auto &e : holder.copy().instances)
        slots.insert(e.m_nColorSlot);
    EXPECT_EQ(slots.size(), size_t(peers));
}

TEST(InstanceBlockProcesses, TwoStartingTogether)
{
    startTogether(2);
}

TEST(InstanceBlockProcesses, ThreeStartingTogether)
{
    startTogether(3);
}

} // namespace
