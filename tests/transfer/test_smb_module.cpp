// The SMB client module: libsmbclient and the libraries behind it are mapped when a network
// folder is first used, not when the program starts.
#include "transfer/SmbShare.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace transfer::test {
namespace {

bool mapped(const std::string &library)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

TEST(SmbModule, TheClientLibraryIsMappedAtTheFirstUseOfANetworkFolder)
{
    SmbShare net({});
    EXPECT_FALSE(mapped("libsmbclient"));
    std::string error;
    // Nothing listens on port 1: the list fails, but the client had to be there to try.
    EXPECT_FALSE(net.list("smb://127.0.0.1:1/share", error));
    EXPECT_TRUE(mapped("libsmbclient")) << error;
}

} // namespace
} // namespace transfer::test
