// The host-file cache against a fake transfer: the names host paths get, the currency rule by
// date and size, the settings, and that no file outside the cache folder is handed out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/bytes.h"
#include "hostfiles/CDwmCache.h"
#include "platform/pathchecks.h"
#include "platform/paths.h"
#include "support/RegStore.h"

namespace remotegui {
namespace {

namespace fs = std::filesystem;

// Writes the host's content for every request it gets, as the transfer would.
class FakeTransfer final : public HostFileTransfer {
public:
    // Filled before the fail check, so a refused transfer is counted too. Nothing empties it
    // between lookups, so a test that counts requests per case has to clear it itself.
    std::vector<HostTransfer> requests;
    std::string content = "host file";
    bool fail = false;
    // The host this session is on. A record that names number 3 therefore means the same host and
    // any other number a different one; an empty value stands for a session that knows no number.
    std::optional<uint16_t> sessionHost = 3;

    bool Transfer(const HostTransfer &t, std::string &why) override
    {
        requests.push_back(t);
        // A refusal writes no target file, so whatever is in the cache afterwards was there before
        // the call or was put there by the cache itself.
        if (fail) {
            why = "host said no";
            return false;
        }
        // The unnamed stream is closed at the end of this statement, so the whole content is
        // written out before the cache looks at the file, sets its date or compares its size.
        std::ofstream(t.target, std::ios::binary) << content;
        return true;
    }
    std::optional<uint16_t> SessionHostNumber() const override { return sessionHost; }
};

class Notices final : public CacheNotices {
public:
    std::vector<std::string> messages;
    std::string trace;
    void ShowMessage(const std::string &text) override { messages.push_back(text); }
    bool TraceOn() const override { return true; }
    void Trace(std::string_view text) override { trace += text; }
};

// Builds the raw bytes a host record is read from, little-endian: time at offset 2, host number at
// 7, size at 10, and zero in the bytes between. Trailer(1600000000, 6, 7) holds 0xE007 at offset
// 7, from which the cache has to read host 7.
std::array<uint8_t, HostFileRecord::kSize> Trailer(int32_t time, uint32_t size, uint16_t host = 0)
{
    std::array<uint8_t, HostFileRecord::kSize> t{};
    // The cast keeps the bit pattern of a negative time: -5 is stored as 0xFFFFFFFB and has to be
    // read back as a signed value to count as a time before 1980.
    platform::storeLe32(t.data() + 2, uint32_t(time));
    // Bits 13 to 15 are not part of the host number.
    platform::storeLe16(t.data() + 7, uint16_t(host | 0xE000));
    platform::storeLe32(t.data() + 10, size);
    return t;
}

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper and not
// the test that called it. Call it after the file has been written, since writing sets the date to
// now.
void SetMTime(const fs::path &file, int64_t when)
{
    const timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Gives whole seconds, as the host's record does, and -1 for a file that can't be read, which is
// below the dates the tests expect.
int64_t MTime(const fs::path &file)
{
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? int64_t(st.st_mtim.tv_sec) : -1;
}

class HostFileCacheTest : public ::testing::Test {
protected:
    // Every test builds its CDwmCache after this has run, so the folder setting is already stored
    // when the cache looks for it. Files already in the folder are kept, so a test that needs a
    // name to be absent must remove it or use one of its own.
    void SetUp() override
    {
        folder = platform::paths::userDataDir() / "cache-under-test";
        fs::create_directories(folder);
        SetCacheFolder(folder.string());
    }
    static void SetCacheFolder(const std::string &f)
    {
        std::string key;
        FormSection(key, "General", "OrvexWS");
        // The stored length counts the terminating zero, hence size plus one; "YES" further down
        // is stored with 4 for the same reason.
        SetRegistryEntry(key, "CACHE_PATH", f.c_str(), uint32_t(f.size() + 1), REG_SZ);
    }
    fs::path Cached(const std::string &name) { return folder / name; }

    fs::path folder;
    // Tests change this object after the cache has been built and expect the cache to follow, so
    // it has to outlive the cache. As a fixture member it does: the locals of the test body are
    // destroyed first.
    FakeTransfer transfer;
    Notices notices;
};

TEST_F(HostFileCacheTest, HostPathsBecomeOneNameInTheCacheFolder)
{
    CDwmCache cache(transfer, notices, -1, 0, false);
    EXPECT_EQ(cache.GetCachePath(), folder);
    // The colon and what follows it are cut off, then each slash becomes an underscore, so a whole
    // host path turns into a single file name.
    EXPECT_EQ(cache.GetCacheFileName("/usr/pics/logo.bmp:A"), Cached("_usr_pics_logo.bmp"));
    EXPECT_EQ(cache.GetCacheFileName("pics\\logo.bmp"), Cached("pics-logo.bmp"));
    // The dots stay, but with the slashes replaced they are only characters within one name and no
    // longer lead to a parent folder.
    EXPECT_EQ(cache.GetCacheFileName("../../etc/passwd"), Cached(".._.._etc_passwd"));
    // What is left after the colon is cut decides: "..:x" becomes "..", which would name the
    // folder above the cache, and ":A" becomes empty. Neither can be a file, so there is no name,
    // and GetFile gives up before it asks for a transfer.
    for (const char *nowhere : {"", ":A", "..", ".", "..:x"})
        EXPECT_EQ(cache.GetCacheFileName(nowhere), std::nullopt) << nowhere;
    EXPECT_FALSE(cache.GetFile("", nullptr, 0));
    EXPECT_FALSE(cache.GetFile("..", nullptr, 0));
    EXPECT_TRUE(transfer.requests.empty());
}

TEST_F(HostFileCacheTest, OnlyLocalFilesInsideTheCacheAreUsedAsTheyAre)
{
    // XDG_DATA_HOME has to be set in the test's environment, since a path can't be built from a
    // null pointer. The file lies beside the cache folder's tree, not in it.
    const fs::path outside = fs::path(std::getenv("XDG_DATA_HOME")) / "secret.txt";
    std::ofstream(outside) << "the user's own";
    const fs::path inside = Cached("kept.bmp");
    std::ofstream(inside) << "cached";
    // Throws if the link is already there, so this test needs a cache folder that does not hold it
    // yet.
    fs::create_symlink(outside, Cached("link.txt"));

    CDwmCache cache(transfer, notices, -1, 0, false);
    // A null trailer means there is no record to compare with. For a host path that would cause a
    // fetch; for a path inside the cache folder the file is taken as it stands.
    EXPECT_TRUE(cache.GetFile(inside.string(), nullptr, 0));
    EXPECT_TRUE(transfer.requests.empty()) << "a file of the cache named by its path is used without copying";
    EXPECT_EQ(cache.GetCacheFileName(inside.string()), inside);

    // The host names a file of the user's: it is fetched from the host into the cache instead.
    const auto local = cache.GetCachedFile(outside.string(), Trailer(0, 0));
    ASSERT_TRUE(local);
    EXPECT_NE(*local, outside);
    EXPECT_EQ(local->parent_path(), folder);
    ASSERT_EQ(transfer.requests.size(), 1u);
    EXPECT_EQ(transfer.requests[0].source, outside.string());
    EXPECT_EQ(transfer.requests[0].target, *local);
    EXPECT_EQ(fs::status(*local).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the copy is the user's alone";

    const std::string through = (folder / "link.txt").string();
    EXPECT_NE(cache.GetCacheFileName(through), fs::path(through)) << "a link out of the cache is no file of it";
    // Read last, after both the fetch and the lookup through the link, to show that neither of
    // them wrote to the user's file.
    std::ifstream in(outside);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "the user's own");
}

TEST_F(HostFileCacheTest, CurrencyByDateAndForPicturesBySize)
{
    constexpr int64_t date = 1600000000;
    // The local file is always the six characters "cached", so hostSize 6 is a match and 99 is
    // not. A localDate of -1 means that no local file is made for that case.
    const struct {
        const char *host;
        const char *local;
        uint32_t hostSize;
        int64_t localDate;
        bool fetched;
    } cases[] = {
        {"/pages/index.html", "_pages_index.html", 99, date, false}, // a page's size may differ
        {"/pages/INDEX.HTM", "_pages_INDEX.HTM", 99, date + 5, true},
        {"/pics/logo.bmp", "_pics_logo.bmp", 99, date, true},       // a picture's may not
        {"/pics/same.bmp", "_pics_same.bmp", 6, date, false},
        {"/pics/late.bmp", "_pics_late.bmp", 6, date + 2, true},
        {"/pics/new.bmp", "_pics_new.bmp", 6, -1, true},             // not cached yet
    };
    for (const auto &c : cases) {
        transfer.requests.clear();
        if (c.localDate >= 0) {
            // The date has to be set after the stream has closed, because the write itself would
            // move it to now.
            std::ofstream(Cached(c.local)) << "cached";
            SetMTime(Cached(c.local), c.localDate);
        }
        CDwmCache cache(transfer, notices, -1, 0, false);
        const auto trailer = Trailer(int32_t(date), c.hostSize, 7);
        EXPECT_EQ(cache.GetCachedFile(c.host, trailer), Cached(c.local)) << c.host;
        ASSERT_EQ(transfer.requests.size(), c.fetched ? 1u : 0u) << c.host;
        if (c.fetched) {
            const HostTransfer &t = transfer.requests[0];
            EXPECT_EQ(t.direction, TransferDirection::HostToPc);
            // The record names host 7 and the session is on host 3, so the selector is the number
            // with the top bit set: 0x80000007. The bits 0xE000 that Trailer added must not show
            // up in it.
            EXPECT_EQ(t.hostSelector, 0x80000000u + 7) << "the record's host, without bits 13 to 15";
            EXPECT_EQ(t.mode, IsTextPage(c.host) ? 2 : 0) << c.host;
            // The fake writes its file now, so a date of 1600000000 can only be there if the cache
            // sets it after the transfer.
            EXPECT_EQ(MTime(Cached(c.local)), date) << "a fetched file takes the host's date";
        }
    }
    // The trace of all six cases is collected in one string. This looks for the picture whose date
    // matched while its size, 6 against 99, did not.
    EXPECT_NE(notices.trace.find("******CACHE_ERROR********\n/pics/logo.bmp"), std::string::npos) << notices.trace;
}

TEST_F(HostFileCacheTest, AHostTimeBefore1980IsNow)
{
    CDwmCache cache(transfer, notices, -1, 0, false);
    for (const int32_t bad : {0, 100000, -5}) {
        transfer.requests.clear();
        // Each pass has to start without a copy. Otherwise the file of the pass before would be
        // compared with the record, and the count of one request would depend on that comparison.
        fs::remove(Cached("_pics_old.bmp"));
        const int64_t before = std::time(nullptr);
        ASSERT_TRUE(cache.GetCachedFile("/pics/old.bmp", Trailer(bad, 9)));
        EXPECT_EQ(transfer.requests.size(), 1u) << bad;
        // The clock may reach the next second during the call, so the date is only required not to
        // lie before the time taken above.
        EXPECT_GE(MTime(Cached("_pics_old.bmp")), before) << bad;
    }
}

TEST_F(HostFileCacheTest, WithoutARecordEveryLookupFetches)
{
    CDwmCache cache(transfer, notices, -1, 0, false);
    // Date and host are valid here and only the size is zero. That is enough to make it no record:
    // the second lookup fetches again although the first has just stored a copy, and host 7 is not
    // passed on.
    std::array<uint8_t, HostFileRecord::kSize> noSize = Trailer(1600000000, 0, 7);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(cache.GetCachedFile("/pics/a.bmp", noSize));
    ASSERT_EQ(transfer.requests.size(), 2u);
    EXPECT_EQ(transfer.requests[0].hostSelector, 0u) << "a trailer without a size is no record";
}

TEST_F(HostFileCacheTest, DisabledInAnyCaseAndTransferModesAlwaysFetch)
{
    std::string key;
    FormSection(key, "General", "OrvexWS");
    SetRegistryEntry(key, "CACHE_DISABLED", "YES", 4, REG_SZ);
    std::ofstream(Cached("_p_x.bmp")) << "cached";
    SetMTime(Cached("_p_x.bmp"), 1600000000);
    {
        // The local copy matches the record in date and size, so an enabled cache would answer the
        // first lookup without a transfer.
        CDwmCache cache(transfer, notices, -1, 0, false);
        EXPECT_EQ(cache.IsEnabled(), 0);
        EXPECT_TRUE(cache.GetCachedFile("/p/x.bmp", Trailer(1600000000, 6)));
        EXPECT_TRUE(cache.GetCachedFile("/p/x.bmp", Trailer(1600000000, 6)));
        EXPECT_EQ(transfer.requests.size(), 2u);
        // Turns the cache on again in memory. The registry is read only after this block has
        // ended, because the value is written when the cache object is destroyed.
        cache.SetConfig(std::nullopt, false);
    }
    char buf[16] = {};
    uint32_t len = sizeof buf - 1;
    ASSERT_TRUE(GetRegistryEntry(key, "CACHE_DISABLED", buf, len));
    EXPECT_STREQ(buf, "No") << "the switch is written when the cache goes";

    transfer.requests.clear();
    std::ofstream(Cached("_p_y.bmp")) << "cached";
    SetMTime(Cached("_p_y.bmp"), 1600000000);
    // The switch now says "No", so the cache is enabled and the copy is current. The fourth
    // argument, 1, alone causes the fetch and reaches the request as its mode.
    CDwmCache moded(transfer, notices, -1, 1, false);
    EXPECT_TRUE(moded.GetCachedFile("/p/y.bmp", Trailer(1600000000, 6)));
    ASSERT_EQ(transfer.requests.size(), 1u);
    EXPECT_EQ(transfer.requests[0].mode, 1);
}

TEST_F(HostFileCacheTest, FailedFetchesAndTheStandIn)
{
    CDwmCache cache(transfer, notices, -1, 0, true);
    transfer.fail = true;
    // The fake leaves its reason in the string passed to Transfer; the cache keeps it as lastError
    // and, built with true as its last argument, also shows a message naming both paths.
    EXPECT_EQ(cache.GetCachedFile("/pics/gone.bmp", Trailer(1600000000, 6)), std::nullopt);
    EXPECT_EQ(cache.lastError(), "host said no");
    ASSERT_EQ(notices.messages.size(), 1u);
    EXPECT_EQ(notices.messages[0], "File='/pics/gone.bmp'->'" + Cached("_pics_gone.bmp").string() + "' Not found !!");

    NoHostFileTransfer none;
    CDwmCache standIn(none, notices, -1, 0, false);
    EXPECT_FALSE(standIn.GetFile("/pics/gone.bmp", nullptr, 0));
    EXPECT_NE(standIn.lastError().find("not available"), std::string::npos) << standIn.lastError();
    EXPECT_FALSE(fs::exists(Cached("_pics_gone.bmp")));
}

TEST_F(HostFileCacheTest, TransferFileNamesAnotherHostOnlyWhenItIsOne)
{
    CDwmCache cache(transfer, notices, -1, 0, false);
    // The middle field is the host number. Number 3 is the fake session's own, so it needs no
    // selector; 5 is another host and gives 0x80000005 as long as the session knows its own
    // number.
    const HostFileRecord same{0, 3, 0}, other{0, 5, 0};
    cache.TransferFile("/a", Cached("a"), TransferDirection::PcToHost, nullptr);
    cache.TransferFile("/a", Cached("a"), TransferDirection::PcToHost, &same);
    cache.TransferFile("/a", Cached("a"), TransferDirection::PcToHost, &other);
    transfer.sessionHost.reset();
    cache.TransferFile("/a", Cached("a"), TransferDirection::PcToHost, &other);
    ASSERT_EQ(transfer.requests.size(), 4u);
    EXPECT_EQ(transfer.requests[0].hostSelector, 0u);
    EXPECT_EQ(transfer.requests[1].hostSelector, 0u);
    EXPECT_EQ(transfer.requests[2].hostSelector, 0x80000005u);
    EXPECT_EQ(transfer.requests[3].hostSelector, 0u) << "a session without a host name";
    EXPECT_EQ(transfer.requests[0].direction, TransferDirection::PcToHost);
}

// The overrides are private, which does not matter to the cache: it calls them through
// CacheNotices, and access is checked against that class.
class QuietNotices : public CacheNotices {
    void ShowMessage(const std::string &) override {}
    bool TraceOn() const override { return false; }
    void Trace(std::string_view) override {}
};

TEST(HostFileCacheConfig, DefaultsAndTheMachineFolder)
{
    // Needs a registry without CACHE_PATH for the user or the machine. The fixture's tests above
    // store one, so this test can't share their settings.
    CacheConfig first = CacheConfig::Load();
    EXPECT_EQ(first.folder.filename(), "HostCache");
    EXPECT_FALSE(first.disabled);
    EXPECT_TRUE(first.writeMachineDefault);
    char buf[300] = {};
    uint32_t len = sizeof buf - 1;
    ASSERT_TRUE(GetZAVDfltEntry("CACHE_PATH", buf, len));
    EXPECT_EQ(fs::path(buf), first.folder) << "the first folder becomes the machine's default";

    const fs::path machineFolder = platform::paths::userDataDir() / "machine-cache";
    SetZAVDfltEntry("CACHE_PATH", machineFolder.c_str(), uint32_t(machineFolder.string().size() + 1), REG_SZ);
    std::string key;
    FormSection(key, "General", "OrvexWS");
    // With the user's own value gone, Load falls back to the machine's default, and as that exists
    // already it is not marked to be written again.
    RemoveRegistryValue(key, "CACHE_PATH");
    const CacheConfig second = CacheConfig::Load();
    EXPECT_EQ(second.folder, machineFolder);
    EXPECT_FALSE(second.writeMachineDefault);

    NoHostFileTransfer none;
    QuietNotices quiet;
    CDwmCache cache(none, quiet, -1, 0, false);
    // The results seen here are 1 for a cache that is now disabled and 0 for one that is enabled.
    // An empty folder text leaves the folder as it was, which the next check confirms.
    EXPECT_EQ(cache.SetConfig(std::nullopt, true), 1);
    EXPECT_EQ(cache.SetConfig(std::string(), false), 0);
    EXPECT_EQ(cache.GetCachePath(), machineFolder);
    const fs::path other = platform::paths::userDataDir() / "other-cache";
    EXPECT_EQ(cache.SetConfig(other.string(), false), 0);
    len = sizeof buf - 1;
    ASSERT_TRUE(GetRegistryEntry(key, "CACHE_PATH", buf, len));
    EXPECT_EQ(fs::path(buf), other);
}

// Host files are written to the cache and opened from it: whatever a setting or a request
// names, the folder stays inside the user's data folder, in none of its folders that serve
// something else.
TEST(HostFileCacheConfig, TheFolderStaysInsideTheUsersDataFolder)
{
    const fs::path data = platform::paths::userDataDir();
    const fs::path home = fs::path(std::getenv("HOME"));
    fs::create_directories(data / "inside");
    fs::create_directories(home / "outside");
    // Removes the link itself and not the folder it leads to. A link left from an earlier run
    // would make the next call throw.
    fs::remove(data / "leads-out");
    fs::create_directory_symlink(home / "outside", data / "leads-out");
    std::string key;
    FormSection(key, "General", "OrvexWS");
    // kept says whether the folder is accepted as written. Paths are judged by where they lead:
    // "HostCache/.." ends at the data folder itself and is refused. Names are compared whole, so
    // "Transfers" is accepted although "Transfer" is not.
    struct Case {
        fs::path setting;
        bool kept;
    };
    const Case cases[] = {
        {data / "inside", true},
        {data / "new-one", true},
        {home / ".config" / "autostart", false},
        {data / ".." / "autostart", false},
        {data / "leads-out", false},
        {data, false},
        {data / ".", false},
        {data / "HostCache" / "..", false},
        {"relative/cache", false},
        {"/etc", false},
        // The folders that serve something else: the host could write its files there.
        {data / "Exchange", false},
        {data / "Transfer", false},
        {data / "Transfer" / "cache", false},
        {data / "Exchange" / ".." / "Capture", false},
        {data / "demos", false},
        {data / "versions", false},
        {data / "Transfers", true},
    };
    for (const Case &c : cases) {
        const std::string text = c.setting.string();
        SetRegistryEntry(key, "CACHE_PATH", text.c_str(), uint32_t(text.size() + 1), REG_SZ);
        // Load and SetConfig are two ways in for the same text, and both have to refuse it: Load
        // by falling back to the default folder, SetConfig by answering -1.
        EXPECT_EQ(CacheConfig::Load().folder, c.kept ? c.setting : data / "HostCache") << text;
        NoHostFileTransfer none;
        QuietNotices quiet;
        CDwmCache cache(none, quiet, -1, 0, false);
        EXPECT_EQ(cache.SetConfig(text, false), c.kept ? 0 : -1) << text;
        EXPECT_TRUE(platform::IsInsideFolder(cache.GetCachePath(), data)) << text;
    }
    // The last case leaves its folder in the settings, so it is taken out again for whatever runs
    // later.
    RemoveRegistryValue(key, "CACHE_PATH");
}

} // namespace
} // namespace remotegui
