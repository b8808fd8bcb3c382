// A client context on a fresh test server with the sample content.
#pragma once

#include "SampleData.h"
#include "qdb_api.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace qdbtest {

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
        addSampleContent(server);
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
