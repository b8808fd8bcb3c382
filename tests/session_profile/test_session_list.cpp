// The shared session list: queuing and taking profiles within one process and between
// processes, the accounts a taken profile keeps, and a holder killed in the middle.
#include "ProfileTestShell.h"

#include "session/profile/CProfile.h"
#include "session/profile/SessionList.h"

#include "platform/bytes.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>

namespace session::profile::test {
namespace {

class SessionList : public ::testing::Test {
protected:
    void SetUp() override { sh.sessionList = std::make_unique<SessionListBlock>(); }
    void TearDown() override
    {
        // The block outlives this test while peers hold it; leave it empty for the next.
        std::fill_n(sh.sessionList->memory().data(), kSessionListBlockSize, uint8_t(0));
    }

    ProfileTestShell sh;
};

TEST_F(SessionList, WithoutBlockNothingIsQueued)
{
    auto block = std::move(sh.sessionList);
    CProfile p;
    CProfile::QueueRefusal why{};
    EXPECT_FALSE(p.QueueForNewInstances(1, &why));
    EXPECT_EQ(why, CProfile::QueueRefusal::NoList);
    EXPECT_FALSE(p.TakeQueuedProfile());
    sh.sessionList = std::move(block);
}

TEST_F(SessionList, EmptyBlockGivesNothingAndStaysUntouched)
{
    CProfile p;
    EXPECT_FALSE(p.TakeQueuedProfile());
    EXPECT_EQ(p.m_bOwnProfile, 1);
    const auto bytes = sh.sessionList->memory().bytes();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(SessionList, CountTwoServesTwoInstances)
{
    CProfile writer;
    writer.SetDefaults();
    writer.m_server = "HOSTA";
    writer.m_nCols = 100;
    writer.m_strHostAccount = "HOSTACC";
    ASSERT_TRUE(writer.QueueForNewInstances(2));
    EXPECT_EQ(platform::loadLe16(sh.sessionList->memory().data()), 1);

    CProfile first;
    ASSERT_TRUE(first.TakeQueuedProfile());
    EXPECT_EQ(first.m_server, "HOSTA");
    EXPECT_EQ(first.m_nCols, 100);
    EXPECT_EQ(first.m_bOwnProfile, 0);
    EXPECT_TRUE(sh.app.handedOver);
    EXPECT_EQ(platform::loadLe16(sh.sessionList->memory().data() + 2), 1); // count left

    CProfile second;
    ASSERT_TRUE(second.TakeQueuedProfile());
    EXPECT_EQ(platform::loadLe16(sh.sessionList->memory().data()), 0);
    CProfile third;
    EXPECT_FALSE(third.TakeQueuedProfile());
}

TEST_F(SessionList, AccountFollowsOnlyWithSessionsAutoAccount)
{
    for (bool autoAccount : {false, true}) {
        SCOPED_TRACE(autoAccount);
        sh.app.genFlags = autoAccount ? 0x100000 : 0;
        CProfile writer;
        writer.SetDefaults();
        writer.m_strHostAccount = "HOSTACC";
        ASSERT_TRUE(writer.QueueForNewInstances(1));
        // A second entry rewrites the first; its account must survive that.
        CProfile other;
        other.SetDefaults();
        ASSERT_TRUE(other.QueueForNewInstances(1));
        CProfile taker;
        taker.m_strAccount = "MINE";
        ASSERT_TRUE(taker.TakeQueuedProfile());
        EXPECT_EQ(taker.m_strAccount, autoAccount ? "HOSTACC" : "");
        CProfile rest;
        ASSERT_TRUE(rest.TakeQueuedProfile());
    }
}

TEST_F(SessionList, NinthEntryIsRefusedAndTheBlockKeepsEight)
{
    CProfile p;
    p.SetDefaults();
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(p.QueueForNewInstances(1)) << i;
    const std::vector<uint8_t> before(sh.sessionList->memory().bytes().begin(),
                                      sh.sessionList->memory().bytes().end());
    CProfile::QueueRefusal why{};
    EXPECT_FALSE(p.QueueForNewInstances(1, &why));
    EXPECT_EQ(why, CProfile::QueueRefusal::ListFull);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), sh.sessionList->memory().data()));
    EXPECT_EQ(platform::loadLe16(sh.sessionList->memory().data()), 8);
}

TEST_F(SessionList, ABrokenBlockReadsAsEmpty)
{
    // Counts past the eight entries the block holds: far past, and the first past.
    for (uint16_t count : {uint16_t(0x4000), uint16_t(9)}) {
        SCOPED_TRACE(count);
        std::fill_n(sh.sessionList->memory().data(), kSessionListBlockSize, uint8_t(0xA5));
        platform::storeLe16(sh.sessionList->memory().data(), count);
        CProfile p;
        EXPECT_FALSE(p.TakeQueuedProfile());
        EXPECT_EQ(p.m_bOwnProfile, 1);
        EXPECT_EQ(platform::loadLe16(sh.sessionList->memory().data()), count) << "taking writes nothing";

        // Queuing starts the list again, and the new entry is the only one.
        CProfile writer;
        writer.SetDefaults();
        writer.m_server = "FRESH";
        ASSERT_TRUE(writer.QueueForNewInstances(1));
        EXPECT_EQ(platform::loadLe16(sh.sessionList->memory().data()), 1);
        CProfile taker;
        ASSERT_TRUE(taker.TakeQueuedProfile());
        EXPECT_EQ(taker.m_server, "FRESH");
        EXPECT_FALSE(CProfile().TakeQueuedProfile());
    }
}

TEST_F(SessionList, TwoProcessesHandSessionsAndSurviveAKilledHolder)
{
    PeerProcess writer({});
    ASSERT_EQ(writer.readLine(), "ready");
    writer.sendLine("queue 2 HOSTP");
    ASSERT_EQ(writer.readLine(), "queued");

    // Taken here, in another process than the writer.
    CProfile first;
    ASSERT_TRUE(first.TakeQueuedProfile());
    EXPECT_EQ(first.m_server, "HOSTP");

    // A peer takes the lock, scribbles over the count and dies holding it.
    PeerProcess holder({});
    ASSERT_EQ(holder.readLine(), "ready");
    holder.sendLine("hold");
    ASSERT_EQ(holder.readLine(), "holding");
    EXPECT_FALSE(sh.sessionList->lock().tryLock());
    holder.kill();

    // The lock is free at once; the torn count is refused, not read past the block.
    CProfile second;
    EXPECT_FALSE(second.TakeQueuedProfile());
    std::fill_n(sh.sessionList->memory().data(), kSessionListBlockSize, uint8_t(0));

    // And the list works on between the survivors.
    writer.sendLine("queue 1 HOSTQ");
    ASSERT_EQ(writer.readLine(), "queued");
    writer.sendLine("take");
    EXPECT_EQ(writer.readLine(), "taken HOSTQ");
    writer.sendLine("take");
    EXPECT_EQ(writer.readLine(), "none");
    EXPECT_EQ(writer.stop(), 0);
}

} // namespace
} // namespace session::profile::test
