// Windows network folders against a private smbd (Debian's samba server, started by the test on
// 127.0.0.1 at a free high port with a share in the test's folder, and stopped at its end).
#include "LineFixture.h"
#include "PrivateSmbd.h"

#include "transfer/SmbShare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace transfer::test {
namespace {

namespace fs = std::filesystem;

class Smb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateSmbd::available())
            GTEST_SKIP() << "samba's smbd and pdbedit are not installed";
        PrivateSmbd::keepClientsOnThisMachine(freshFolder("home"));
        std::string why;
        ASSERT_TRUE(server.ready(why)) << why;
    }
    SmbShare::AskLogin answering(std::vector<std::string> passwords)
    {
        return [this, passwords](const std::string &host, const std::string &share) -> std::optional<SmbLogin> {
            asked.push_back(host + "/" + share);
            if (asked.size() > passwords.size())
                return std::nullopt;
            return SmbLogin{"", server.user, passwords[asked.size() - 1]};
        };
    }
    std::string folder = freshFolder("pc");
    PrivateSmbd server{fs::path(freshFolder("server")) / "share"};
    std::vector<std::string> asked;
};

TEST_F(Smb, AFileGoesBothWaysAndTheFolderLists)
{
    SmbShare net(answering({PrivateSmbd::kPassword}));
    std::string error;
    const std::string up = randomBytes(200000, 3);
    writeFile(folder + "/up.bin", up);
    ASSERT_TRUE(net.makeFolders(server.url("/in/deep"), error)) << error;
    ASSERT_TRUE(net.put(folder + "/up.bin", server.url("/in/deep/up.bin"), error)) << error;
    EXPECT_EQ(readFile((server.share / "in/deep/up.bin").string()), up);

    writeFile((server.share / "down.txt").string(), "from the network\r\n");
    ASSERT_TRUE(net.fetch(server.url("/down.txt"), folder + "/down.txt", error)) << error;
    EXPECT_EQ(readFile(folder + "/down.txt"), "from the network\r\n");

    const auto entries = net.list(server.url(""), error);
    ASSERT_TRUE(entries) << error;
    std::map<std::string, SmbEntry> byName;
    for (const SmbEntry &e : *entries)
        byName[e.name] = e;
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_TRUE(byName["in"].folder);
    EXPECT_FALSE(byName["down.txt"].folder);
    EXPECT_EQ(byName["down.txt"].size, 18u);
    // One login for the share, asked when first needed.
    EXPECT_EQ(asked, (std::vector<std::string>{"127.0.0.1/share"}));
}

TEST_F(Smb, AWrongPasswordIsRefusedAndAskedForAgain)
{
    SmbShare net(answering({"wrong", PrivateSmbd::kPassword}));
    std::string error;
    EXPECT_FALSE(net.list(server.url(""), error));
    EXPECT_FALSE(error.empty());
    // Nothing half fetched is left under the name.
    EXPECT_FALSE(net.fetch(server.url("/none.txt"), folder + "/none.txt", error));
    EXPECT_FALSE(fs::exists(folder + "/none.txt"));
    EXPECT_FALSE(fs::exists(folder + "/none.txt.smb-part"));
    EXPECT_TRUE(net.list(server.url(""), error)) << error;
    EXPECT_GE(asked.size(), 2u);
}

TEST_F(Smb, TheNetworkIsBrowsedLevelByLevel)
{
    SmbShare net(answering({PrivateSmbd::kPassword}));
    std::string error;
    const std::string serverUrl = server.url("").substr(0, server.url("").rfind('/'));
    // A server's disk shares; its IPC service and the hidden share are left out.
    const auto shares = net.browse(serverUrl, {}, error);
    ASSERT_TRUE(shares) << error;
    EXPECT_EQ(*shares, (std::vector<app::NetResource>{{app::netres::kShare, server.url(""), ""}}));
    // The login given for the share list serves the share itself.
    EXPECT_TRUE(net.list(server.url(""), error)) << error;
    EXPECT_EQ(asked, (std::vector<std::string>{"127.0.0.1/IPC$"}));

    // A server that does not answer, and a network without a browse service: the reason. (A
    // fresh client: libsmbclient reuses a connection to the same host whatever the port.)
    SmbShare fresh(answering({}));
    const struct {
        std::string server, workgroup, reason;
    } failing[] = {
        {"smb://127.0.0.1:1", "", "refused"},
        {"", "", "No workgroup"},
    };
    for (const auto &f : failing) {
        error.clear();
        EXPECT_FALSE(fresh.browse(f.server, f.workgroup, error)) << f.server;
        EXPECT_NE(error.find(f.reason), std::string::npos) << error;
    }
}

} // namespace
} // namespace transfer::test
