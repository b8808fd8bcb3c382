// Instance table and first-instance detection across processes, including an instance that
// is killed in the middle of an update.
#include "PeerProcess.h"

#include "support/CInstanceTbl.h"
#include "support/CMapInstance.h"
#include "support/FirstInstance.h"
#include "support/RegStore.h"

#include "platform/message.h"
#include "platform/sharedmem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

namespace {

std::string blockText(const CMapInstance &map, size_t n)
{
    return std::string(reinterpret_cast<const char *>(map.GetMemPtr()), n);
}

uint32_t runningDword(const std::string &app, const std::string &name)
{
    std::string key;
    FormSection(key, "Running", app);
    uint8_t b[4] = {};
    uint32_t length = 4;
    if (!GetRegistryEntry(key, name, b, length, HKEY_USERS))
        return 0;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

TEST(InstanceTable, TextFormAndSlotRules)
{
    CInstanceTbl t;
    std::istringstream in(std::string("3 17 0 17 ") + std::string(8, '\0'));
    t.ReadData(in, 100);
    EXPECT_EQ(t.Slots(), (std::vector<uint32_t>{17, 0, 17}));
    EXPECT_EQ(t.CountInstances(), 1); // the same id twice counts once
    EXPECT_TRUE(t.SearchInstance(17));
    EXPECT_FALSE(t.SearchInstance(17, 0) == false);
    EXPECT_EQ(t.AssignIndex(5), 1);
    EXPECT_EQ(t.AssignIndex(6), 3);
    std::ostringstream out;
    t.WriteData(out);
    EXPECT_EQ(out.str(), "4 17 5 17 6 ");
    // A slot the caller may not take is passed over, and none is given beyond the bound.
    const auto notSlot4 = [](size_t i) { return i != 4; };
    EXPECT_EQ(t.AssignIndex(7, 6, notSlot4), 5);
    EXPECT_EQ(t.Slots(), (std::vector<uint32_t>{17, 5, 17, 6, 0, 7}));
    EXPECT_EQ(t.AssignIndex(8, 6, notSlot4), -1);

    struct Case { std::vector<uint32_t> slots; uint16_t index; bool higher; };
    const Case cases[] = {
        {{1, 0, 3}, 1, false}, {{1, 2, 0}, 1, true}, {{1, 0, 0}, 1, false}, {{1}, 5, false}, {{1, 2}, 1, true},
    };
    for (const Case &c : cases) {
        std::ostringstream text;
        text << c.slots.size() << ' ';
        for (uint32_t id : c.slots)
            text << id << ' ';
        CInstanceTbl tt;
        std::istringstream tin(text.str());
        tt.ReadData(tin, 100);
        EXPECT_EQ(tt.IsHigherInstance(c.index), c.higher) << text.str() << " slot " << c.index;
    }

    // A count that the text cannot hold, and text that is no table, stay within bounds.
    CInstanceTbl bad;
    std::istringstream huge("4000000000 1 2 ");
    bad.ReadData(huge, 16);
    EXPECT_EQ(bad.GetSize(), 16u);
    std::istringstream empty(std::string(16, '\0'));
    bad.ReadData(empty, 16);
    EXPECT_EQ(bad.GetSize(), 0u);
}

TEST(InstanceTable, SlotsOfOneProcess)
{
    CMapInstance map("InstTblOne", 2048);
    ASSERT_NE(map.GetMemPtr(), nullptr);
    EXPECT_EQ(map.InstanceToIndex(11), 0);
    EXPECT_EQ(blockText(map, 5), "1 11 ");
    EXPECT_EQ(map.InstanceToIndex(22), 1);
    EXPECT_EQ(blockText(map, 8), "2 11 22 ");
    EXPECT_TRUE(map.IsHigherInstance(1));
    EXPECT_FALSE(map.IsHigherInstance(0));
    EXPECT_TRUE(map.ResetIndexOfInstance(0));
    EXPECT_EQ(blockText(map, 7), "2 0 22 ");
    EXPECT_FALSE(map.IsHigherInstance(0)); // a free slot
    EXPECT_EQ(map.InstanceToIndex(33), 0);
    EXPECT_EQ(map.CountInstances(), 2);
    EXPECT_TRUE(map.SearchInstance(22));
    EXPECT_FALSE(map.ResetIndexOfInstance(7)); // past the table
    EXPECT_FALSE(map.ResetIndexOfInstance(-1));
    EXPECT_EQ(map.InstanceToIndex(0), -1); // 0 is a free slot, never an id
    std::string trace;
    map.CountInstances(&trace);
    EXPECT_NE(trace.find("-Inst[1]=22"), std::string::npos) << trace;

    // A second holder joins the block and keeps its content.
    CMapInstance again("InstTblOne", 2048);
    EXPECT_EQ(again.CountInstances(), 2);

    CMapInstance none;
    EXPECT_EQ(none.GetMemPtr(), nullptr);
    EXPECT_EQ(none.InstanceToIndex(1), -1);
    EXPECT_EQ(none.CountInstances(), -1);
    EXPECT_FALSE(none.IsHigherInstance(0));
    EXPECT_FALSE(none.SearchInstance(1));
}

// A block someone else made under the table's name is never used, and the table says why, so
// that the program can tell the user it runs without it.
TEST(InstanceTable, ABlockOthersMayReadIsRefusedWithItsReason)
{
    CMapInstance first("InstTblForeign", 2048);
    ASSERT_NE(first.GetMemPtr(), nullptr);
    EXPECT_EQ(first.openError(), "");
    // The block is opened again by its system's name; its mode now lets others read it.
    const std::string systemName = platform::SharedMemory("InstTblForeign", 2048).systemName();
    ASSERT_EQ(::chmod(systemName.c_str(), 0644), 0);
    CMapInstance second("InstTblForeign", 2048);
    EXPECT_EQ(second.GetMemPtr(), nullptr);
    EXPECT_NE(second.openError().find("mode 0644"), std::string::npos) << second.openError();
    EXPECT_EQ(second.InstanceToIndex(11), -1);
}

TEST(InstanceTable, SlotOfAnInstanceKilledMidUpdateIsReclaimed)
{
    const std::string block = "InstTblKill";
    CMapInstance mine(block, 2048);
    ASSERT_EQ(mine.InstanceToIndex(42), 0);

    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (uint32_t id = 1001; id <= 1004; ++id) {
        peers.push_back(std::make_unique<PeerProcess>(std::vector<std::string>{"table", block, std::to_string(id)}));
        ASSERT_GE(std::stoi(peers.back()->readLine()), 1);
    }
    // Let them churn through updates, then kill one wherever it is.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    peers[1]->kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // The table's lock is free again at once, the table still parses, the killed instance
    // holds no slot, and the others still hold theirs.
    EXPECT_FALSE(mine.SearchInstance(1002));
    std::vector<int> slots;
    for (size_t i : {0u, 2u, 3u}) {
        peers[i]->sendLine("hold");
        slots.push_back(std::stoi(peers[i]->readLine()));
    }
    EXPECT_EQ(mine.CountInstances(), 4);
    for (uint32_t id : {42u, 1001u, 1003u, 1004u})
        EXPECT_TRUE(mine.SearchInstance(id)) << id;
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end()); // no slot given twice
    for (size_t i : {0u, 2u, 3u})
        EXPECT_EQ(peers[i]->stop(), 0) << "peer " << i;

    // Every slot but ours is now free and the next instance gets the lowest one.
    EXPECT_EQ(mine.CountInstances(), 1);
    EXPECT_EQ(mine.InstanceToIndex(43), 1);
    EXPECT_TRUE(mine.IsHigherInstance(1));
}

TEST(InstanceTable, AFreedSlotStillHeldByItsOwnerIsPassedOverAndTheTableGrows)
{
    const std::string block = "InstTblHeld";
    CMapInstance mine(block, 2048);
    PeerProcess owner({"table", block, "501"});
    ASSERT_GE(std::stoi(owner.readLine()), 0);
    owner.sendLine("hold");
    const int held = std::stoi(owner.readLine());
    ASSERT_EQ(held, 0);
    // A stale record naming the slot does not take it from its running owner...
    EXPECT_FALSE(mine.ResetIndexOfEndedInstance(held));
    EXPECT_TRUE(mine.SearchInstance(501));
    // ...but a plain free does, while the owner runs on and keeps the slot's lock.
    ASSERT_TRUE(mine.ResetIndexOfInstance(held));
    auto index = std::async(std::launch::async, [&] { return mine.InstanceToIndex(77); });
    if (index.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "InstanceToIndex does not return while a free slot is held";
        std::_Exit(1);
    }
    EXPECT_EQ(index.get(), 1);
    EXPECT_EQ(blockText(mine, 6), "2 0 77");
    EXPECT_EQ(owner.stop(), 0);
}

TEST(FirstInstance, OneFirstInstancePerNameUntilItEnds)
{
    EXPECT_TRUE(IsFirstInstance("FirstApp"));
    EXPECT_TRUE(IsFirstInstance("firstapp")); // case does not matter, and a second call agrees

    PeerProcess second({"first", "FIRSTAPP"});
    EXPECT_EQ(second.readLine(), "0");
    second.stop();

    PeerProcess other({"first", "OtherApp"});
    EXPECT_EQ(other.readLine(), "1");
    other.kill(); // a first instance that crashes frees the name at once
    EXPECT_TRUE(IsFirstInstance("OtherApp"));

    std::string trace;
    IsFirstInstance("FirstApp", false, &trace);
    EXPECT_EQ(trace, "IsFirstInstance: szMutexName='FIRSTAPP_First'\nIsFirstInstance(OUT)-bFirst=TRUE");
}

TEST(FirstInstance, RunningListDropsEndedInstances)
{
    const std::string app = "RUNAPP";
    SetAppMainWindow(0);
    IsFirstInstance(app, true);
    EXPECT_EQ(runningDword(app, "Count"), 0u); // no main window yet: nothing recorded

    PeerProcess a({"running", app, "101"}), b({"running", app, "102"});
    const uint32_t windowA = 101, windowB = 102;
    ASSERT_EQ(a.readLine(), "ok");
    ASSERT_EQ(b.readLine(), "ok");
    SetAppMainWindow(100);
    AppInstanceRunning(app);
    EXPECT_EQ(runningDword(app, "Count"), 3u);

    a.kill(); // crashed without unlisting itself
    AppInstanceRunning(app);
    EXPECT_EQ(runningDword(app, "Count"), 2u);
    const uint32_t first = runningDword(app, "hWnd0"), second = runningDword(app, "hWnd1");
    EXPECT_NE(first, windowA);
    EXPECT_NE(second, windowA);
    EXPECT_TRUE((first == windowB) != (second == windowB));

    b.stop();
    AppInstanceHalted(app);
    std::string key;
    FormSection(key, "Running", app);
    HKEY root = HKEY_USERS;
    RegChangeUserByCurrentUser(key, root);
    EXPECT_FALSE(platform::Registry::shared().keyExists(root, key)); // the last one removes the key
    SetAppMainWindow(0);
}

TEST(FirstInstance, CloseAnyRunningAsksTheOthersToClose)
{
    const std::string app = "CLOSEAPP";
    EXPECT_TRUE(CloseAnyRunning(app.c_str(), platform::WM_CLOSEREQUEST, 0, 0)); // nobody runs

    PeerProcess a({"closable", app, "201"}), b({"closable", app, "202"});
    ASSERT_EQ(a.readLine(), "ok");
    ASSERT_EQ(b.readLine(), "ok");
    SetAppMainWindow(200);
    AppInstanceRunning(app);
    EXPECT_EQ(runningDword(app, "Count"), 3u);
    EXPECT_TRUE(CloseAnyRunning(app.c_str(), platform::WM_CLOSEREQUEST, 0, 0));
    EXPECT_EQ(a.stop(), 0);
    EXPECT_EQ(b.stop(), 0);
    EXPECT_EQ(runningDword(app, "Count"), 1u); // only the caller is left
    EXPECT_EQ(runningDword(app, "hWnd0"), 200u);
    AppInstanceHalted(app);
    SetAppMainWindow(0);
}

TEST(FirstInstance, CloseAnyRunningClosesOnlyTheWindowsWhoseTitleHoldsTheFilter)
{
    const std::string app = "TITLEAPP";
    PeerProcess a({"closable", app, "301", "Session 1 - Orvex WS"}), b({"closable", app, "302", "Editor"});
    ASSERT_EQ(a.readLine(), "ok");
    ASSERT_EQ(b.readLine(), "ok");
    EXPECT_TRUE(WindowTitleContains(app, 301, "session 1"));
    EXPECT_FALSE(WindowTitleContains(app, 302, "session 1"));
    EXPECT_TRUE(WindowTitleContains(app, 302, ""));
    EXPECT_FALSE(WindowTitleContains(app, 399, "")); // no such instance
    std::string key;
    FormSection(key, "Running", app);
    SetRegistryEntry(key, "Title", "ORVEX WS", 0, REG_SZ, HKEY_USERS);
    EXPECT_TRUE(CloseAnyRunning(app.c_str(), platform::WM_CLOSEREQUEST, 0, 0));
    EXPECT_EQ(a.stop(), 0);
    // The other instance still runs and is still listed.
    EXPECT_EQ(runningDword(app, "Count"), 1u);
    EXPECT_EQ(runningDword(app, "hWnd0"), 302u);
    b.kill();
}
