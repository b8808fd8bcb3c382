// Locks, transactions and delete as the server carries them out, seen through the library by
// two sessions: this thread's, and that of a second thread with a context of its own.
#include "QdbFixture.h"

#include <functional>
#include <thread>

using namespace qdbtest;

namespace {

class Locks : public QdbTest {
protected:
    void SetUp() override
    {
        QdbTest::SetUp();
        server.addAccount("clerk", "pw");
        openItems();
        ASSERT_EQ(QDB_Read("0", ""), QDB_OK);
    }
    // fn runs on a thread logged in as "clerk" on ITEMS, record 0; its session ends with it.
    void asClerk(const std::function<void()> &fn)
    {
        std::thread([&] {
            ASSERT_EQ(QDB_SelHost(server.host().c_str()), QDB_OK);
            ASSERT_EQ(QDB_Init("clerk", "pw"), QDB_OK);
            ASSERT_EQ(QDB_UseDB("SALES"), QDB_OK);
            ASSERT_EQ(QDB_SelDB("SALES"), QDB_OK);
            ASSERT_EQ(QDB_SelTable("ITEMS", ""), QDB_OK);
            ASSERT_EQ(QDB_Read("0", ""), QDB_OK);
            fn();
            QDB_Finish();
        }).join();
    }
    std::string code()
    {
        char value[7] = {};
        EXPECT_EQ(QDB_GetField("CODE", value, QDB_SIZE_FROM_FIELD), QDB_OK);
        return value;
    }
};

TEST_F(Locks, ATableLockKeepsOtherSessionsFromWriting)
{
    ASSERT_EQ(QDB_LockTable("ITEMS"), QDB_OK);
    asClerk([] {
        EXPECT_EQ(QDB_LockTable("ITEMS"), kLocked);
        EXPECT_EQ(QDB_PutField("CODE", "C3", QDB_SIZE_FROM_FIELD), kLocked);
        const char *values[] = {"C3"};
        EXPECT_EQ(QDB_PutWriteN("CODE", values, 1), kLocked);
        EXPECT_EQ(QDB_Delete(""), kLocked);
        EXPECT_EQ(QDB_RecUnLock("ITEMS"), kLocked);
        char owner[33] = {};
        ASSERT_EQ(QDB_WhoLock("ITEMS", owner), QDB_OK);
        EXPECT_STREQ(owner, "demo");
    });
    EXPECT_EQ(QDB_PutField("CODE", "D4", QDB_SIZE_FROM_FIELD), QDB_OK); // the holder writes
    ASSERT_EQ(QDB_RecUnLock("ITEMS"), QDB_OK);
    asClerk([] { EXPECT_EQ(QDB_PutField("CODE", "C3", QDB_SIZE_FROM_FIELD), QDB_OK); });
    EXPECT_EQ(code(), "C3");
}

TEST_F(Locks, DatabaseLocksEndWithTheirSession)
{
    ASSERT_EQ(QDB_DBLock("SALES"), QDB_OK);
    EXPECT_EQ(QDB_DBIsLock("SALES"), kLocked);
    asClerk([] {
        EXPECT_EQ(QDB_DBLock("SALES"), kLocked);
        EXPECT_EQ(QDB_DBUnLock("SALES"), kLocked);
        EXPECT_EQ(QDB_AppendBlank(), kLocked);
    });
    ASSERT_EQ(QDB_Finish(), QDB_OK);
    asClerk([] {
        EXPECT_EQ(QDB_DBIsLock("SALES"), QDB_OK);
        EXPECT_EQ(QDB_DBLock("SALES"), QDB_OK);
    });
}

TEST_F(Locks, RollBackRestoresCommitKeeps)
{
    int32_t status = -1;
    ASSERT_EQ(QDB_TRStatus(&status), QDB_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(QDB_Commit(), kNoTransaction);
    EXPECT_EQ(QDB_RollBack(), kNoTransaction);

    ASSERT_EQ(QDB_BeginTransaction(), QDB_OK);
    ASSERT_EQ(QDB_TRStatus(&status), QDB_OK);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(QDB_PutField("CODE", "T1", QDB_SIZE_FROM_FIELD), QDB_OK);
    ASSERT_EQ(QDB_Delete(""), QDB_OK);
    ASSERT_EQ(QDB_RollBack(), QDB_OK);
    EXPECT_EQ(code(), "A1");
    ASSERT_EQ(QDB_TRStatus(&status), QDB_OK);
    EXPECT_EQ(status, 0);

    ASSERT_EQ(QDB_BeginTransaction(), QDB_OK);
    ASSERT_EQ(QDB_PutField("CODE", "T2", QDB_SIZE_FROM_FIELD), QDB_OK);
    ASSERT_EQ(QDB_Commit(), QDB_OK);
    EXPECT_EQ(code(), "T2");
    ASSERT_EQ(QDB_BeginTransaction(), QDB_OK);
    ASSERT_EQ(QDB_EndTransaction(), QDB_OK);
    EXPECT_EQ(QDB_RollBack(), kNoTransaction);
}

TEST_F(Locks, DeleteRemovesTheCurrentRecord)
{
    ASSERT_EQ(QDB_Delete(""), QDB_OK);
    EXPECT_EQ(code(), "B2"); // the next record moved up
    ASSERT_EQ(QDB_Delete(""), QDB_OK);
    char value[7] = {};
    EXPECT_EQ(QDB_GetField("CODE", value, QDB_SIZE_FROM_FIELD), kNoSuchObject);
    EXPECT_EQ(QDB_Delete(""), kNoSuchObject);
}

} // namespace
