// A client context on a fresh test server: the account "demo"/"secret" and the database
// "SALES" with the tables ITEMS and ORDERS.
#pragma once

#include "QdbTestServer.h"
#include "qdb_api.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace qdbtest {

inline Database salesDatabase()
{
    Database db;
    Table items;
    items.fields = {{"CODE", 'C', ' ', 6},  {"NAME", 'C', ' ', 20}, {"PRICE", 'C', 'N', 8},
                    {"MEMO", 'C', 'M', 1000}, {"WHEN", 'C', 'D', 8}, {"QTY", 'I', ' ', 2}};
    items.records = {{{"CODE", "A1"}, {"NAME", "Lamp"}, {"PRICE", "12.5"}, {"MEMO", std::string(300, 'm')}},
                     {{"CODE", "B2"}, {"NAME", "Desk"}, {"PRICE", "99"}}};
    db.tables["ITEMS"] = items;
    Table orders;
    orders.fields = {{"ORDNO", 'C', ' ', 10}, {"CODE", 'C', ' ', 6}};
    db.tables["ORDERS"] = orders;
    return db;
}

// The library's private folder under the test's own XDG_RUNTIME_DIR, made as the library
// expects it (mode 0700).
inline std::string runtimeFolder()
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = std::string(xdg ? xdg : "/nonexistent") + "/orvexws";
    std::filesystem::create_directories(folder);
    ::chmod(xdg, 0700);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

class QdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtimeFolder();
        server.addAccount("demo", "secret");
        server.addDatabase("SALES", salesDatabase());
        ASSERT_EQ(QDB_SelHost(server.host().c_str()), QDB_OK);
    }
    void TearDown() override { QDB_Finish(); }

    void login()
    {
        ASSERT_EQ(QDB_Init("demo", "secret"), QDB_OK);
        server.clearRequests();
    }
    void openItems()
    {
        login();
        ASSERT_EQ(QDB_UseDB("SALES"), QDB_OK);
        ASSERT_EQ(QDB_SelDB("SALES"), QDB_OK);
        ASSERT_EQ(QDB_SelTable("ITEMS", ""), QDB_OK);
        server.clearRequests();
    }
    ReceivedRequest last() const
    {
        auto all = server.requests();
        EXPECT_FALSE(all.empty());
        return all.empty() ? ReceivedRequest {} : all.back();
    }

    QdbTestServer server;
};

} // namespace qdbtest
