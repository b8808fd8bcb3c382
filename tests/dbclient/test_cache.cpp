// The database slots and the field-list cache: what is answered locally, what goes to the
// server, and that the cache always follows the server's current database.
#include "QdbFixture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace qdbtest;

namespace {

class Cache : public QdbTest {
protected:
    std::vector<char> list = std::vector<char>(QDB_FIELD_LIST_SIZE);

    std::string nameAt(size_t i) const { return std::string(&list[i * 43], 32); }
    size_t requestsOf(int32_t funId) const
    {
        size_t n = 0;
        for (const auto &r : server.requests())
            n += r.funId == funId;
        return n;
    }
};

std::string pad32(std::string s)
{
    s.resize(32, ' ');
    return s;
}

TEST_F(Cache, SelectedTableAnswersFieldLookupsWithoutTraffic)
{
    openItems();
    ASSERT_EQ(Q_InfoFields("*", list.data()), QDB_OK);
    EXPECT_EQ(nameAt(0), pad32("CODE"));
    EXPECT_EQ(nameAt(5), pad32("QTY"));
    EXPECT_EQ(list[6 * 43], 0);
    ASSERT_EQ(Q_InfoFields(" WHEN , CODE,NOPE", list.data()), QDB_OK);
    EXPECT_EQ(nameAt(0), pad32("WHEN"));
    EXPECT_EQ(nameAt(1), pad32("CODE"));
    EXPECT_EQ(Q_InfoFields("NOPE", list.data()), QDB_FIELD_NOT_FOUND);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Cache, ListsLongerThanTheAnswerBufferAreRefused)
{
    openItems();
    std::string names;
    for (int i = 0; i < 301; ++i)
        names += "CODE,";
    EXPECT_EQ(Q_InfoFields(names.c_str(), list.data()), QDB_INVALID_ARGUMENT);
    names.resize(300 * 5);
    ASSERT_EQ(Q_InfoFields(names.c_str(), list.data()), QDB_OK);
    EXPECT_EQ(nameAt(299), pad32("CODE"));
}

TEST_F(Cache, SelectingACachedTableFetchesNoFieldList)
{
    openItems();
    ASSERT_EQ(QDB_SelTable("ORDERS", ""), QDB_OK);
    ASSERT_EQ(QDB_SelTable("ITEMS", ""), QDB_OK);
    EXPECT_EQ(requestsOf(63), 1u); // ORDERS only
    ASSERT_EQ(Q_InfoFields("*", list.data()), QDB_OK);
    EXPECT_EQ(nameAt(0), pad32("CODE"));
}

TEST_F(Cache, RefusedSelectionLeavesTheCacheAlone)
{
    openItems();
    EXPECT_EQ(QDB_SelTable("MISSING", ""), kNoSuchObject);
    ASSERT_EQ(Q_InfoFields("*", list.data()), QDB_OK);
    EXPECT_EQ(nameAt(1), pad32("NAME"));
}

TEST_F(Cache, TableCallsNeedACurrentDatabase)
{
    login();
    ASSERT_EQ(QDB_UseDB("SALES"), QDB_OK);
    server.setReturnValue(12, QDB_OK);
    EXPECT_EQ(QDB_SelTable("ITEMS", ""), QDB_NO_DATABASE);
    EXPECT_EQ(QDB_CloseTable("ITEMS"), QDB_NO_DATABASE);
}

TEST_F(Cache, ClosingDropsTheCachedList)
{
    openItems();
    ASSERT_EQ(QDB_CloseTable("ITEMS"), QDB_OK);
    EXPECT_EQ(QDB_CloseTable("ITEMS"), QDB_FAILURE); // not cached any more
    server.clearRequests();
    Q_InfoFields("*", list.data());
    EXPECT_EQ(requestsOf(63), 1u);
}

TEST_F(Cache, UnusingTheCurrentDatabaseLeavesNoneCurrent)
{
    openItems();
    ASSERT_EQ(QDB_UnUseDB("SALES"), QDB_OK);
    server.setReturnValue(12, QDB_OK);
    EXPECT_EQ(QDB_SelTable("ITEMS", ""), QDB_NO_DATABASE);
}

TEST_F(Cache, RefreshFetchesTheCurrentTableAgain)
{
    openItems();
    char fields[43] = {};
    ASSERT_EQ(Q_PFields(fields, sizeof fields), QDB_OK);
    auto all = server.requests();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].funId, 13);
    EXPECT_EQ(all[1].funId, 61);
    EXPECT_EQ(all[1].command, 0x8001);
    EXPECT_EQ(all[1].word(1), 43);
    EXPECT_EQ(all[2].funId, 63);
}

TEST_F(Cache, TableNamesCompareByTheirFirst32Characters)
{
    Database db;
    const std::string longName(32, 'T');
    db.tables[longName].fields = {{"ONLY", 'C', ' ', 4}};
    server.addDatabase("LONG", db);
    login();
    ASSERT_EQ(QDB_UseDB("LONG"), QDB_OK);
    ASSERT_EQ(QDB_SelDB("LONG"), QDB_OK);
    ASSERT_EQ(QDB_SelTable(longName.c_str(), ""), QDB_OK);
    server.setReturnValue(12, QDB_OK);
    ASSERT_EQ(QDB_SelTable((longName + "EXTRA").c_str(), ""), QDB_OK);
    EXPECT_EQ(requestsOf(63), 1u);
}

TEST_F(Cache, ATableMoreThan25PerDatabaseIsRefused)
{
    Database db;
    for (int i = 0; i < 26; ++i)
        db.tables["T" + std::to_string(i)].fields = {{"F", 'C', ' ', 1}};
    server.addDatabase("MANY", db);
    login();
    ASSERT_EQ(QDB_UseDB("MANY"), QDB_OK);
    ASSERT_EQ(QDB_SelDB("MANY"), QDB_OK);
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(QDB_SelTable(("T" + std::to_string(i)).c_str(), ""), QDB_OK);
    EXPECT_EQ(QDB_SelTable("T25", ""), QDB_FAILURE);
}

TEST_F(Cache, AFullCacheStillFollowsTheServersCurrentDatabase)
{
    // Six databases, each with a table of the same name and its own field.
    for (int i = 0; i < 6; ++i) {
        Database db;
        db.tables["T"].fields = {{"F" + std::to_string(i), 'C', ' ', 3}};
        server.addDatabase("DB" + std::to_string(i), db);
    }
    login();
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(QDB_UseDB(("DB" + std::to_string(i)).c_str()), QDB_OK);
    ASSERT_EQ(QDB_SelDB("DB0"), QDB_OK);
    ASSERT_EQ(QDB_SelTable("T", ""), QDB_OK);
    // DB5 found no free slot when taken in use; selecting it must not leave DB0's fields
    // answering for it.
    ASSERT_EQ(QDB_SelDB("DB5"), QDB_OK);
    ASSERT_EQ(QDB_SelTable("T", ""), QDB_OK);
    ASSERT_EQ(Q_InfoFields("*", list.data()), QDB_OK);
    EXPECT_EQ(nameAt(0), pad32("F5"));
    ASSERT_EQ(QDB_SelDB("DB0"), QDB_OK);
    ASSERT_EQ(QDB_SelTable("T", ""), QDB_OK);
    ASSERT_EQ(Q_InfoFields("*", list.data()), QDB_OK);
    EXPECT_EQ(nameAt(0), pad32("F0"));
}

TEST_F(Cache, UsingADatabaseAgainKeepsItsTables)
{
    openItems();
    ASSERT_EQ(QDB_UseDB("SALES"), QDB_OK);
    ASSERT_EQ(QDB_SelTable("ITEMS", ""), QDB_OK);
    EXPECT_EQ(requestsOf(63), 0u);
}

TEST_F(Cache, NewSessionStartsWithAnEmptyCache)
{
    openItems();
    ASSERT_EQ(QDB_Finish(), QDB_OK);
    ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
    server.clearRequests();
    ASSERT_EQ(QDB_SelTable("ITEMS", ""), kNoSuchObject); // the server has no current database
    char db[9] = {};
    ASSERT_EQ(QDB_GetDB(db), QDB_OK);
    EXPECT_STREQ(db, "        ");
}

TEST_F(Cache, ArrayAnswersConvertOnlyTheEntriesGiven)
{
    Database accented;
    server.addDatabase("\xC0X", accented); // host 192: A with diaeresis
    login();
    std::vector<char> names(9 * 4, 'z');
    ASSERT_EQ(Q_DataBase(4, names.data()), QDB_OK);
    EXPECT_STREQ(&names[0], "SALES");
    EXPECT_STREQ(&names[9], "\xC4X");
    EXPECT_EQ(names[18], 'z'); // two given, the rest untouched by the server and the library
}

} // namespace
