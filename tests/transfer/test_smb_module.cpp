// The SMB client module: libsmbclient and the libraries behind it are mapped when a network
// folder is first used, not when the program starts.
#include "mappedlibraries.h"

#include "transfer/SmbShare.h"

#include <gtest/gtest.h>


namespace transfer::test {
namespace {

TEST(SmbModule, TheClientLibraryIsMappedAtTheFirstUseOfANetworkFolder)
{
    SmbShare net({});
    EXPECT_FALSE(orvextest::IsMapped("libsmbclient"));
    std::string error;
    // Nothing listens on port 1: the list fails, but the client had to be there to try.
    EXPECT_FALSE(net.list("smb://127.0.0.1:1/share", error));
    EXPECT_TRUE(orvextest::IsMapped("libsmbclient")) << error;
}

} // namespace
} // namespace transfer::test
