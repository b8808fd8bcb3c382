#include "platform/paths.h"
#include "platform/sharedmem.h"

#include "forked_child.h"

#include <gtest/gtest.h>

#include <grp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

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
    struct stat st {};
    return ::lstat(systemName.c_str(), &st) == 0;
}

using Say = std::function<void(const std::string &)>;

// A process of the user that opens the block after prepare has set its environment: the one
// that writes puts "first" into it and holds it; the other says what it found.
ForkedChild::Body blockUser(const std::string &name, std::function<void(const Say &)> prepare, bool writes)
{
    return [name, prepare = std::move(prepare), writes](const Say &say) {
        prepare(say);
        SharedMemory block(name, 2048);
        if (writes) {
            std::memcpy(block.data(), "first", 6);
            say("open");
            ::pause(); // holds the block until the test ends it
        }
        say(block.createdNew() ? "new" : reinterpret_cast<const char *>(block.data()));
    };
}

} // namespace

TEST(SharedMemory, NewBlockIsZeroFilledAndOwnerOnly)
{
    SharedMemory block(blockName("chkqpfdllmemfilemap"), 4096);
    EXPECT_TRUE(block.createdNew());
    ASSERT_EQ(block.size(), 4096u);
    EXPECT_TRUE(allZero(block.bytes()));
    // A file of the private runtime folder, which no other user can list or write.
    EXPECT_EQ(std::filesystem::path(block.systemName()).parent_path().parent_path(), platform::paths::runtimeDir());

    struct stat st {};
    ASSERT_EQ(::lstat(block.systemName().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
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
    ASSERT_EQ(::chmod(block.systemName().c_str(), 0644), 0);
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
    // The user's cache folder, where the folder without a session one lies: short, for sockets.
    const std::string cache = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/cache";
    for (const Environment &env : cases) {
        SCOPED_TRACE(env.name);
        auto opener = [&](const char *tmp, bool writes) {
            return blockUser(name, [&env, &cache, tmp](const Say &) {
                if (!env.sessionFolder) {
                    ::unsetenv("XDG_RUNTIME_DIR");
                    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
                }
                if (tmp)
                    ::setenv("TMPDIR", tmp, 1);
            }, writes);
        };
        ForkedChild first(opener(env.tmpFirst, true));
        ASSERT_EQ(first.readLine(), "open");
        ForkedChild second(opener(env.tmpSecond, false));
        EXPECT_EQ(second.readLine(), "first") << "the second process did not find the first one's block";
        EXPECT_EQ(second.wait(), 0);
        first.kill9();
    }
}

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

// Runs the function as the second user of the machine, in a child; true when it returned true.
bool asOtherUser(const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0 &&
                        work();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The name a block had when its scope was a hash of the runtime folder's path (FNV-1a, 64 bits,
// in 16 hex digits): what another user could work out from the path alone.
std::string guessableName(const std::filesystem::path &folder, const std::string &block)
{
    uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : folder.string()) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    char scope[17];
    std::snprintf(scope, sizeof scope, "%016llx", static_cast<unsigned long long>(h));
    return "/orvexws-" + std::to_string(::getuid()) + "-" + scope + "-" + block;
}

std::string shortHostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    const std::string text(name);
    return text.substr(0, text.find('.'));
}

} // namespace

// Another user of the machine makes first what it can: the session folder's program folder
// (as a folder open to all, or as a link), and the shared blocks under every name it could
// work out from a folder's path. The user's two processes still find each other, and a
// refused folder is named with its owner, for the box the program shows.
TEST(SharedMemory, AnotherUserCannotTakeTheUsersFoldersOrBlocks)
{
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to act as one";
    // The launcher's short private folder, which others may pass through but not list.
    const fs::path run = std::getenv("XDG_RUNTIME_DIR");
    const fs::path shared = run / "shared", cache = run / "cache";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit); // as /tmp is
    // The program's three blocks; the user's processes meet in the first and open the others.
    const std::string block = blockName("InstancesShrMem");
    const std::vector<std::pair<std::string, size_t>> others = {{blockName("sessionsmemfilemap"), 5120},
                                                                {blockName("chkqpfdllmemfilemap"), 4096}};
    const std::vector<fs::path> folders = {cache / "orvexws" / ("rt-" + shortHostName()),
                                           shared / "taken" / "orvexws", shared / "linked" / "orvexws"};
    std::vector<std::string> traps; // named for this user, before the child becomes the other one
    for (const fs::path &folder : folders) {
        traps.push_back(guessableName(folder, block));
        for (const auto &other : others)
            traps.push_back(guessableName(folder, other.first));
    }
    ASSERT_TRUE(asOtherUser([&] {
        bool ok = ::mkdir((shared / "taken").c_str(), 0777) == 0 && ::mkdir(folders[1].c_str(), 0777) == 0 &&
                  ::chmod(folders[1].c_str(), 0777) == 0 && ::mkdir((shared / "linked").c_str(), 0777) == 0 &&
                  ::symlink("/tmp", folders[2].c_str()) == 0;
        for (const std::string &trap : traps) {
            const int fd = ::shm_open(trap.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            ok = ok && fd >= 0 && ::fchmod(fd, 0666) == 0 && ::ftruncate(fd, 2048) == 0;
            ::close(fd);
        }
        return ok;
    })) << "the second user could not prepare its trap";

    struct Environment {
        const char *name;
        std::optional<fs::path> session;
        bool refused;
    };
    const Environment cases[] = {
        {"no session folder", std::nullopt, false},
        {"the session's program folder made by the other user", shared / "taken", true},
        {"the session's program folder a link of the other user", shared / "linked", true},
    };
    for (const Environment &env : cases) {
        SCOPED_TRACE(env.name);
        auto opener = [&env, &block, &cache, &others](bool writes) {
            return blockUser(block, [&env, &cache, &others](const Say &say) {
                if (env.session)
                    ::setenv("XDG_RUNTIME_DIR", env.session->c_str(), 1);
                else
                    ::unsetenv("XDG_RUNTIME_DIR");
                ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
                std::string refusals = platform::paths::runtimeDirRefusals();
                std::replace(refusals.begin(), refusals.end(), '\n', ' ');
                say(refusals);
                for (const auto &[name, size] : others)
                    const SharedMemory opened(name, size); // throws for a block of the other user
            }, writes);
        };
        ForkedChild first(opener(true));
        const std::string refusals = first.readLine();
        EXPECT_EQ(refusals.find("nobody") != std::string::npos, env.refused) << refusals;
        if (env.refused) {
            EXPECT_NE(refusals.find(env.session->string()), std::string::npos) << refusals;
        }
        ASSERT_EQ(first.readLine(), "open");
        ForkedChild second(opener(false));
        second.readLine();
        EXPECT_EQ(second.readLine(), "first") << "the user's second process did not find the first one's block";
        EXPECT_EQ(second.wait(), 0);
        first.kill9();
    }
    for (const std::string &trap : traps)
        ::shm_unlink(trap.c_str());
    fs::remove_all(shared);
}

// The other user learnt a block's name while the program ran and, once the program has ended,
// makes whatever it can under that name, open to all. The user's next start still gets its block.
TEST(SharedMemory, AnotherUserCannotTakeABlocksNameAfterTheProgramEnds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to act as one";
    const std::string name = blockName("InstancesShrMem");
    std::string seen;
    {
        const SharedMemory block(name, 2048);
        seen = block.systemName();
    }
    ASSERT_TRUE(asOtherUser([&seen] {
        for (int fd : {::shm_open(seen.c_str(), O_RDWR | O_CREAT, 0666), ::open(seen.c_str(), O_RDWR | O_CREAT, 0666)})
            if (fd >= 0) {
                (void)::fchmod(fd, 0666);
                (void)::ftruncate(fd, 2048);
                ::close(fd);
            }
        return true;
    }));
    try {
        const SharedMemory again(name, 2048);
        EXPECT_TRUE(again.createdNew());
    } catch (const std::runtime_error &e) {
        ADD_FAILURE() << e.what();
    }
    ::shm_unlink(seen.c_str());
}
