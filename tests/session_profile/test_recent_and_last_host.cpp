// Recent connections (the list, the usage data, the rows and their orders, the column widths)
// and the machine's last host.
#include "ProfileTestShell.h"

#include "session/profile/CMruList.h"
#include "session/profile/CProfile.h"
#include "session/profile/ProfileStore.h"

#include "support/RegStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace session::profile::test {
namespace {

// Host names unique to this run, since the usage data lives in the registry of the test root.
std::string hostName(int i) { return "H" + std::to_string(::getpid()) + "-" + std::to_string(i); }

CHostEntry host(int i)
{
    CHostEntry e;
    e.m_strName = hostName(i);
    e.m_strAddress = "10.0.0." + std::to_string(i);
    e.m_wPort = 3299;
    e.m_strAcc = "ACC";
    e.m_wVer = uint16_t(300 + i);
    e.m_tLastAccess = 1700000000 + i;
    return e;
}

std::string usageOf(const CHostEntry &e)
{
    std::string key, name;
    FormSection(key, "LastConnData", "OrvexWS");
    e.FormatHostName(name, false);
    char buffer[300] = {};
    uint32_t length = 256;
    GetRegistryEntry(key, name, buffer, length, HKEY_USERS);
    return buffer;
}

class Recent : public ::testing::Test {
protected:
    ProfileTestShell sh;
};

TEST_F(Recent, AddingAHostAgainMovesItFirstAndCountsIt)
{
    CMruList list;
    CHostEntry a = host(1), b = host(2), a2 = host(1);
    list.AddEntry(a);
    list.AddEntry(b);
    list.AddEntry(a2);
    ASSERT_EQ(list.entries().size(), 2u);
    CHostEntry first;
    ASSERT_TRUE(list.GetEntry(0, first));
    EXPECT_EQ(first.m_strName, hostName(1));
    EXPECT_EQ(first.m_dwCount, 2u);
    EXPECT_NE(usageOf(a2).find("Count=2"), std::string::npos) << usageOf(a2);
    EXPECT_EQ(list.CountValid(), 2u);
}

TEST_F(Recent, ListSurvivesInTheSettingsStoreAndDropsTheOldestBeyondForty)
{
    {
        CMruList list;
        for (int i = 0; i < 41; ++i) {
            CHostEntry e = host(100 + i);
            list.AddEntry(e);
        }
        ASSERT_EQ(list.entries().size(), 40u);
    }
    CMruList again;
    ASSERT_EQ(again.entries().size(), 40u);
    CHostEntry newest, oldest;
    ASSERT_TRUE(again.GetEntry(0, newest));
    ASSERT_TRUE(again.GetEntry(39, oldest));
    EXPECT_EQ(newest.m_strName, hostName(140));
    EXPECT_EQ(oldest.m_strName, hostName(101));
    // The dropped host's usage data stays behind.
    EXPECT_NE(usageOf(host(100)).find("Count=1"), std::string::npos);
    EXPECT_EQ(sh.settingsStore().text("LastConnections", "LastHost1").value_or(""),
              again.entries()[0]);
    EXPECT_FALSE(sh.settingsStore().text("LastConnections", "LastHost41"));
}

// A settings store that counts its transactions and the keys reached outside them.
class TransactionStore : public ProfileStore {
public:
    std::optional<std::string> text(std::string_view section, std::string_view key) const override
    {
        noteReach();
        return m_values.text(section, key);
    }
    void write(std::string_view section, std::string_view key, std::optional<std::string_view> value) override
    {
        noteReach();
        m_values.write(section, key, value);
    }
    void inOneTransaction(const std::function<void()> &body) const override
    {
        ++m_transactions;
        ++m_depth;
        body();
        --m_depth;
    }
    int transactions() const { return m_transactions; }
    int outside() const { return m_outside; }

private:
    void noteReach() const
    {
        if (m_depth == 0)
            ++m_outside;
    }
    IniTextStore m_values;
    mutable int m_transactions = 0, m_depth = 0, m_outside = 0;
};

class TransactionShell : public ProfileTestShell {
public:
    ProfileStore &settingsStore() override { return store; }
    TransactionStore store;
};

TEST(RecentStore, ReadAndWrittenBackInOneTransactionEach)
{
    // Forty keys are read and forty written: one by one they would be eighty transactions.
    TransactionShell sh;
    {
        CMruList list;
        CHostEntry e = host(400);
        list.AddEntry(e);
    }
    EXPECT_EQ(sh.store.transactions(), 2);
    EXPECT_EQ(sh.store.outside(), 0);
    EXPECT_TRUE(sh.store.text("LastConnections", "LastHost1"));
}

TEST_F(Recent, UnparsableEntriesAreSkipped)
{
    CHostEntry e = host(200);
    std::string key;
    e.FormatHostName(key, false);
    sh.settingsStore().write("LastConnections", "LastHost1", key);
    sh.settingsStore().write("LastConnections", "LastHost2", "garbage");
    CMruList list;
    EXPECT_EQ(list.CountValid(), 1u);
    const auto rows = list.BuildRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].texts[1], hostName(200));
    CHostEntry out;
    EXPECT_FALSE(list.GetEntry(1, out));
    EXPECT_EQ(out.m_wPort, 3256); // a cleared record carries the default port
}

TEST_F(Recent, ASerialLineIsNamedByItsPort)
{
    CMruList list;
    CHostEntry com;
    com.m_wComPort = 2;
    list.AddEntry(com);
    CHostEntry modem;
    modem.m_bModem = 1;
    modem.m_wComPort = 3;
    modem.m_strName = "OFFICE";
    list.AddEntry(modem);
    const auto rows = list.BuildRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts[1], "OFFICE") << "a modem keeps its phone book entry's name";
    EXPECT_EQ(rows[1].texts[1], "COM2");
    EXPECT_EQ(rows[1].texts[3], "COM2");
}

TEST_F(Recent, RowsAndStrictOrders)
{
    CMruList list;
    for (int i : {1, 2, 3}) {
        CHostEntry e = host(300 + i);
        e.m_tLastAccess = i == 2 ? 1700000100 : 1700000000; // 1 and 3 equal
        e.m_wVer = uint16_t(i == 1 ? 320 : 300);
        list.AddEntry(e);
    }
    auto rows = list.BuildRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].texts[0], "1");
    EXPECT_EQ(rows[0].texts[3], "3299");
    EXPECT_EQ(rows[2].texts[8], "320");

    CMruList::SortRows(rows, 6);
    EXPECT_EQ(rows[0].texts[1], hostName(302));
    // Equal times keep their list order, whichever comes first.
    EXPECT_EQ(rows[1].index, 0u);
    EXPECT_EQ(rows[2].index, 2u);
    CMruList::SortRows(rows, 8);
    EXPECT_EQ(rows[0].texts[1], hostName(301));
    CMruList::SortRows(rows, 1);
    EXPECT_EQ(rows[0].texts[1], hostName(301));
    CMruList::SortRows(rows, 0);
    EXPECT_EQ(rows[0].index, 0u);

    // Many equal counts: the order must stay a strict one (no "greater or equal").
    std::vector<CMruList::Row> many(200);
    for (size_t i = 0; i < many.size(); ++i)
        many[i].index = i;
    CMruList::SortRows(many, 7);
    for (size_t i = 0; i < many.size(); ++i)
        EXPECT_EQ(many[i].index, i);

    std::unique_ptr<CHostEntry> byVersion, byAccess, byCount;
    list.FindLatestEntries(&byVersion, &byAccess, nullptr);
    ASSERT_TRUE(byVersion && byAccess);
    EXPECT_EQ(byVersion->m_strName, hostName(301));
    EXPECT_EQ(byAccess->m_strName, hostName(302));
    EXPECT_FALSE(byCount);

    list.Choose(3u);
    EXPECT_EQ(list.chosen().m_strName, hostName(301));
    list.Choose(std::nullopt);
    EXPECT_EQ(list.chosen().m_strName, "");
}

TEST_F(Recent, HeaderWidths)
{
    const CMruList::Widths defaults = {10, 10, 10, 10, 10, 10, 10, 10, 10};
    EXPECT_EQ(CMruList::ApplyHeaderWidths("9, 40, 50", defaults),
              (CMruList::Widths{40, 50, 10, 10, 10, 10, 10, 10, 10}));
    EXPECT_EQ(CMruList::ApplyHeaderWidths("junk", defaults), defaults);
    const CMruList::Widths w = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(CMruList::FormatHeaderWidths(w), "9, 1, 2, 3, 4, 5, 6, 7, 8, 9");
    CMruList::StoreHeaderWidths(w);
    EXPECT_EQ(CMruList::LoadHeaderWidths(defaults), w);
}

TEST_F(Recent, LastHostAndItsAccount)
{
    CProfile p;
    p.SetDefaults();
    p.m_server = "LASTSRV";
    p.m_ip = "10.4.4.4";
    p.m_wIPPort = 3299;
    p.m_strAccount = "LASTACC";
    p.SaveLastHost();
    std::string key;
    FormSection(key, "Host", "OrvexWS");
    char buffer[100] = {};
    uint32_t length = 99;
    ASSERT_TRUE(GetRegistryEntry(key, "Last_IPPort", buffer, length, HKEY_USERS));
    EXPECT_STREQ(buffer, "3299");

    struct Case {
        uint32_t genFlags;
        const char *server;
        const char *account;
    } cases[] = {{0x100000, "lastsrv", "LASTACC"}, {0x100000, "OTHER", ""}, {0, "LASTSRV", ""}};
    for (const Case &c : cases) {
        sh.app.genFlags = c.genFlags;
        CProfile q;
        q.LoadLastAccount(c.server);
        EXPECT_EQ(q.m_strAccount, c.account) << c.server;
    }

    // With DNS on, an address that reads as 0 writes nothing at all.
    sh.app.extOptions = 4;
    CProfile none;
    none.m_server = "NOTWRITTEN";
    none.SaveLastHost();
    length = 99;
    ASSERT_TRUE(GetRegistryEntry(key, "Server", buffer, length, HKEY_USERS));
    EXPECT_STREQ(buffer, "LASTSRV");
}

} // namespace
} // namespace session::profile::test
