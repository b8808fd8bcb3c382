#include "platform/sharedmem.h"

#include "forked_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

using platform::SharedMemory;

namespace {

// Runs of this executable share one runtime folder, so every test names its blocks apart.
std::string blockName(const std::string &base)
{
    return base + "-" + std::to_string(::getpid());
}

bool allZero(std::span<const uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

bool systemNameExists(const std::string &systemName)
{
    int fd = ::shm_open(systemName.c_str(), O_RDONLY, 0);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

} // namespace

TEST(SharedMemory, NewBlockIsZeroFilledAndOwnerOnly)
{
    SharedMemory block(blockName("chkqpfdllmemfilemap"), 4096);
    EXPECT_TRUE(block.createdNew());
    ASSERT_EQ(block.size(), 4096u);
    EXPECT_TRUE(allZero(block.bytes()));
    EXPECT_NE(block.systemName().find(std::to_string(::getuid())), std::string::npos);

    int fd = ::shm_open(block.systemName().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST(SharedMemory, TwoProcessesShareOneBlock)
{
    const std::string name = blockName("sessionsmemfilemap");
    SharedMemory block(name, 5120);
    ASSERT_TRUE(block.createdNew());
    std::memcpy(block.data(), "parent", 6);

    ForkedChild child([&](auto say) {
        SharedMemory mine(name, 5120);
        say(mine.createdNew() ? "new" : "existing");
        say(std::string(reinterpret_cast<const char *>(mine.data()), 6));
        std::memcpy(mine.data() + 5114, "child", 6);
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.readLine(), "existing");
    EXPECT_EQ(child.readLine(), "parent");
    EXPECT_EQ(child.wait(), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(block.data() + 5114), "child");

    // A second holder in this process joins too, and keeps what is there.
    SharedMemory again(name, 5120);
    EXPECT_FALSE(again.createdNew());
    EXPECT_EQ(std::memcmp(again.data(), "parent", 6), 0);
}

TEST(SharedMemory, BlockEndsWithItsLastHolder)
{
    const std::string name = blockName("InstancesShrMem");
    std::string systemName;
    {
        SharedMemory first(name, 2048);
        SharedMemory second(name, 2048);
        systemName = first.systemName();
        first.data()[0] = '3';
    }
    EXPECT_FALSE(systemNameExists(systemName));
    SharedMemory fresh(name, 2048);
    EXPECT_TRUE(fresh.createdNew());
    EXPECT_TRUE(allZero(fresh.bytes()));
}

// Holders killed before they could close leave the name behind; the next opener must still
// find the block fresh, as it would after an orderly last close.
TEST(SharedMemory, BlockOfKilledHoldersStartsAfresh)
{
    const std::string name = blockName("chkqpfdllmemfilemap");
    ForkedChild child([&](auto say) {
        SharedMemory block(name, 4096);
        std::memset(block.data(), 'x', block.size());
        say(block.createdNew() ? "new" : "existing");
        ::pause();
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.readLine(), "new");
    child.kill9();

    SharedMemory block(name, 4096);
    EXPECT_TRUE(block.createdNew());
    EXPECT_TRUE(allZero(block.bytes()));
}

TEST(SharedMemory, RefusesAnExistingBlockOfAnotherSize)
{
    const std::string name = blockName("InstancesShrMem");
    SharedMemory block(name, 2048);
    try {
        SharedMemory other(name, 4096);
        FAIL() << "a 2048-byte block was opened as 4096 bytes";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("it is 2048 bytes, not 4096"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
}

TEST(SharedMemory, NamesThatLookAlikeAreDifferentBlocks)
{
    const std::string base = blockName("Global");
    SharedMemory first(base + "\\WTS_Clients", 64);
    first.data()[0] = 1;
    for (std::string other :
         {base + "_WTS_Clients", base + "%5CWTS_Clients", base + "\\wts_clients", base + "/WTS_Clients"}) {
        SharedMemory block(other, 64);
        EXPECT_TRUE(block.createdNew()) << other;
        EXPECT_NE(block.systemName(), first.systemName());
    }
}

TEST(SharedMemory, RefusesABlockOthersMayRead)
{
    const std::string name = blockName("sessionsmemfilemap");
    SharedMemory block(name, 128);
    int fd = ::shm_open(block.systemName().c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchmod(fd, 0644), 0);
    ::close(fd);
    try {
        SharedMemory other(name, 128);
        FAIL() << "opened a block of mode 0644";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("mode 0644"), std::string::npos) << e.what();
    }
}

TEST(SharedMemory, RefusesBadNamesAndSizes)
{
    EXPECT_THROW(SharedMemory("", 16), std::invalid_argument);
    EXPECT_THROW(SharedMemory(std::string(65, 'n'), 16), std::invalid_argument);
    EXPECT_THROW(SharedMemory(blockName("zero"), 0), std::invalid_argument);
    EXPECT_THROW(SharedMemory(blockName("huge"), SharedMemory::kMaxSize + 1), std::invalid_argument);
}

TEST(SharedMemory, MovedBlockKeepsItsMapping)
{
    SharedMemory block(blockName("moved"), 32);
    block.data()[5] = 42;
    SharedMemory moved(std::move(block));
    EXPECT_EQ(moved.data()[5], 42);
    EXPECT_EQ(moved.size(), 32u);
    SharedMemory assigned(blockName("other"), 16);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.data()[5], 42);
}

// Two processes of one user meet in one block whatever their environment says of the runtime
// folder: both in the login session's folder, both without one (su, ssh, a bare X server), and
// without one under different TMPDIRs.
TEST(SharedMemory, TwoProcessesOfTheUserOpenTheSameBlockWithOrWithoutASessionFolder)
{
    struct Environment {
        const char *name;
        bool sessionFolder;
        const char *tmpFirst, *tmpSecond;
    };
    const Environment cases[] = {{"session folder", true, nullptr, nullptr},
                                 {"no session folder", false, nullptr, nullptr},
                                 {"no session folder, two TMPDIRs", false, "/var/tmp", "/tmp"}};
    const std::string name = blockName("InstancesShrMem");
    for (const Environment &env : cases) {
        SCOPED_TRACE(env.name);
        auto opener = [&](const char *tmp, bool writes) {
            return [&env, &name, tmp, writes](const std::function<void(const std::string &)> &say) {
                if (!env.sessionFolder)
                    ::unsetenv("XDG_RUNTIME_DIR");
                if (tmp)
                    ::setenv("TMPDIR", tmp, 1);
                SharedMemory block(name, 2048);
                if (writes) {
                    std::memcpy(block.data(), "first", 6);
                    say("open");
                    ::pause(); // holds the block until the test ends it
                }
                say(block.createdNew() ? "new" : reinterpret_cast<const char *>(block.data()));
            };
        };
        ForkedChild first(opener(env.tmpFirst, true));
        ASSERT_EQ(first.readLine(), "open");
        ForkedChild second(opener(env.tmpSecond, false));
        EXPECT_EQ(second.readLine(), "first") << "the second process did not find the first one's block";
        EXPECT_EQ(second.wait(), 0);
        first.kill9();
    }
}
