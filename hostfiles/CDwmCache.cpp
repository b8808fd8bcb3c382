/*
 * Maps host file names to files in one local folder and fetches those that are missing or out of
 * date. GetFile is the main path: a file already in the folder is taken as it is; otherwise
 * GetCacheFileName forms the local name, IsCurrent compares the copy with the host record and
 * RequestTransfer fetches it. m_hostTime carries the host's date from IsCurrent to the dating of
 * the fetched file. Folder and off switch come from CacheConfig, loaded with each cache object and
 * saved again when it goes.
 */
#include "hostfiles/CDwmCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform/bytes.h"
#include "platform/pathchecks.h"
#include "platform/paths.h"
#include "support/RegStore.h"
#include "transfer/FtxLocalFile.h"

namespace remotegui {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAppKey = "OrvexWS";
constexpr const char *kPathValue = "CACHE_PATH", *kDisabledValue = "CACHE_DISABLED";
// Registry texts of the folder are read up to this length.
constexpr uint32_t kMaxPathValue = 259;
// Marks a selector that names a host: number 5 gives 0x80000005. A plain 0 names none. Host
// numbers have 13 bits and cannot reach this bit.
constexpr uint32_t kOtherHost = 0x80000000u;
constexpr uint16_t kHostNumberBits = 0x1FFF;

std::string generalKey()
{
    std::string key;
    FormSection(key, "General", kAppKey);
    return key;
}

std::optional<std::string> readText(bool machineDefault, const char *name)
{
    // The zero-filled buffer is one byte longer than the length offered, so a text of full length
    // still ends in a zero.
    std::vector<char> buffer(kMaxPathValue + 1, 0);
    uint32_t length = kMaxPathValue;
    const bool found = machineDefault ? GetZAVDfltEntry(name, buffer.data(), length)
                                      : GetRegistryEntry(generalKey(), name, buffer.data(), length, HKEY_USERS);
    if (!found)
        return std::nullopt;
    return std::string(buffer.data());
}

void writeText(bool machineDefault, const char *name, const std::string &text)
{
    if (machineDefault)
        SetZAVDfltEntry(name, text.c_str(), uint32_t(text.size() + 1), REG_SZ);
    else
        SetRegistryEntry(generalKey(), name, text.c_str(), uint32_t(text.size() + 1), REG_SZ, HKEY_USERS);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Formats in UTC, so host and local times in a trace line can be compared directly.
std::string dateText(int64_t when)
{
    const time_t t = time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32] = {};
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

// The folders of the data folder that serve something else: a cache there would let the host
// write into (or read back) the transfers, exports, captures, recordings or installed versions.
constexpr std::array kOtherDataFolders = {"Transfer", "Exchange", "Capture", "demos", "versions"};

// Host files land in the cache and the desktop opens them from there: no setting moves it out
// of the user's own data folder (into the autostart folder, say), nor into a folder of it that
// serves something else.
bool isCacheFolder(const fs::path &folder)
{
    const fs::path data = platform::ResolvedPath(platform::paths::userDataDir());
    if (!platform::IsInsideFolder(folder, data))
        return false;
    // The first part below the data folder decides: "Transfer/new" there gives "Transfer" and is
    // refused, while "HostCache" passes.
    const fs::path first = *platform::ResolvedPath(folder).lexically_relative(data).begin();
    return std::ranges::none_of(kOtherDataFolders, [&first](const char *other) { return first == other; });
}

} // namespace

// The fields sit at odd places in the record, so they are loaded byte-wise as little-endian
// values. The number shares its 16 bits with others that are masked off: 0xA005 gives host 5.
HostFileRecord HostFileRecord::Read(std::span<const uint8_t, kSize> bytes)
{
    HostFileRecord r;
    r.time = int32_t(platform::loadLe32(bytes.data() + 2));
    r.hostNumber = uint16_t(platform::loadLe16(bytes.data() + 7) & kHostNumberBits);
    r.size = platform::loadLe32(bytes.data() + 10);
    return r;
}

std::filesystem::path CacheConfig::DefaultFolder() { return platform::paths::userDataDir() / "HostCache"; }

// The user's own folder wins over the machine-wide one, and that over the default. The check comes
// after the choice, so it covers both settings.
CacheConfig CacheConfig::Load()
{
    CacheConfig c;
    c.folder = CacheConfig::DefaultFolder();
    if (const auto machine = readText(true, kPathValue); machine && !machine->empty()) {
        c.folder = *machine;
        // A machine-wide value exists, so Save must not replace it with this user's folder.
        c.writeMachineDefault = false;
    }
    if (const auto own = readText(false, kPathValue); own && !own->empty())
        c.folder = *own;
    if (!isCacheFolder(c.folder))
        c.folder = CacheConfig::DefaultFolder();
    if (const auto off = readText(false, kDisabledValue))
        c.disabled = equalsNoCase(*off, "yes");
    // Saving at once replaces a refused folder in the user's settings with the default and fills
    // in values that were not there.
    c.Save();
    return c;
}

void CacheConfig::Save() const
{
    if (writeMachineDefault)
        writeText(true, kPathValue, folder.string());
    writeText(false, kPathValue, folder.string());
    writeText(false, kDisabledValue, disabled ? "Yes" : "No");
}

bool IsTextPage(std::string_view hostPath)
{
    const std::string name = lowered(hostPath);
    // The ending may stand anywhere in the name, so one followed by more text, as in "help.htm:3",
    // is still found.
    for (const char *kind : {".hlp", ".htm", ".html", ".xhml", ".txt"})
        if (name.find(kind) != std::string::npos)
            return true;
    return false;
}

CDwmCache::CDwmCache(HostFileTransfer &transfer, CacheNotices &notices, int32_t owner, uint8_t mode, bool messages)
    : m_transfer(transfer), m_notices(notices), m_mode(mode), m_messages(messages), m_owner(owner),
      m_config(CacheConfig::Load())
{
}

// A switch changed by SetConfig without a folder is held in memory only; this writes it.
CDwmCache::~CDwmCache() { SaveConfig(); }

int CacheConfig::Apply(const std::optional<std::string> &newFolder, bool off)
{
    // The switch is taken first and stays changed even when the folder is then refused.
    disabled = off;
    if (!newFolder)
        return off ? 1 : 0;
    if (newFolder->empty())
        return 0;
    if (!isCacheFolder(*newFolder))
        return -1;
    folder = *newFolder;
    Save();
    return 0;
}

int CDwmCache::SetConfig(const std::optional<std::string> &folder, bool disabled)
{
    return m_config.Apply(folder, disabled);
}

std::optional<fs::path> CDwmCache::LocalFileInCache(std::string_view hostPath) const
{
    // File calls would stop at an embedded zero and see a shorter path than the one checked.
    if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path file{std::string(hostPath)};
    if (!platform::IsPlainFileInside(file, m_config.folder))
        return std::nullopt;
    return file;
}

std::optional<fs::path> CDwmCache::GetCacheFileName(std::string_view hostPath)
{
    m_hostName = hostPath;
    m_localName.clear();
    if (const auto local = LocalFileInCache(hostPath)) {
        m_localName = local->string();
        return local;
    }
    // Everything from the first colon on is dropped and separators are replaced: "/pics\a.png:2"
    // becomes "_pics-a.png". Different host folders thus keep different names in the one cache
    // folder.
    std::string name(hostPath.substr(0, hostPath.find(':')));
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '-');
    // With every separator gone the name is one part; these are the parts that lead elsewhere.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return std::nullopt;
    const fs::path cached = m_config.folder / name;
    m_localName = cached.string();
    return cached;
}

// Compares the local copy with the record and notes the host's date for GetFile. Switched off, in
// a nonzero mode or without a record, no copy counts as current.
bool CDwmCache::IsCurrent(std::string_view hostPath, const fs::path &local, const HostFileRecord *record)
{
    if (m_config.disabled || m_mode != 0)
        return false;
    if (!record) {
        // Without a record there is no date, and 0 keeps GetFile from stamping one on the fetched
        // file.
        m_hostTime = 0;
        return false;
    }
    m_hostTime = transfer::ValidateTimeStamp(record->time);
    std::error_code ec;
    bool current = false;
    if (fs::is_regular_file(local, ec)) {
        current = transfer::MatchesFileTime(m_hostTime, local);
        // The date has to match first. The size is then compared for files other than text pages,
        // and a failed size query counts as no match.
        if (current && !IsTextPage(hostPath))
            current = fs::file_size(local, ec) == record->size && !ec;
    } else if (m_messages) {
        m_notices.ShowMessage("File='" + std::string(hostPath) + "'->'" + local.string() + "' Not found !!");
    }
    if (!current && m_notices.TraceOn()) {
        struct stat st{};
        const bool exists = ::stat(local.c_str(), &st) == 0;
        char line[512];
        // The temporary strings live until the whole call ends, so their c_str() pointers hold. A
        // line too long for the buffer is cut.
        std::snprintf(line, sizeof line, "\n******CACHE_ERROR********\n%s: host %s, %u bytes; local %s\n**********\n",
                      std::string(hostPath).c_str(), dateText(m_hostTime).c_str(), unsigned(record->size),
                      exists ? (dateText(st.st_mtim.tv_sec) + ", " + std::to_string(st.st_size) + " bytes").c_str()
                             : "missing");
        m_notices.Trace(line);
    }
    return current;
}

bool CDwmCache::GetFile(std::string_view hostPath, const HostFileRecord *record, uint32_t option)
{
    m_lastError.clear();
    if (hostPath.empty())
        return false;
    if (LocalFileInCache(hostPath))
        return true;
    const auto local = GetCacheFileName(hostPath);
    if (!local) {
        m_lastError = "The host file name '" + std::string(hostPath) + "' makes no name in the cache folder.";
        return false;
    }
    if (IsCurrent(hostPath, *local, record))
        return true;
    const uint32_t selector = record ? kOtherHost + record->hostNumber : 0;
    if (!RequestTransfer(std::string(hostPath), *local, TransferDirection::HostToPc, selector, option))
        return false;
    // The copy gets the host's date in place of the time of the transfer, because that date is
    // what IsCurrent compares next time.
    if (m_hostTime != 0)
        transfer::SetFileDate(*local, m_hostTime);
    return true;
}

std::optional<fs::path> CDwmCache::GetCachedFile(std::string_view hostPath,
                                                 std::span<const uint8_t, HostFileRecord::kSize> trailer)
{
    // A trailer without a size is no record of the file.
    const HostFileRecord record = HostFileRecord::Read(trailer);
    // The size at offset 10 decides: with 0 there, GetFile gets no record, so it fetches without
    // comparing and names no host.
    if (!GetFile(hostPath, platform::loadLe32(trailer.data() + 10) != 0 ? &record : nullptr, 0))
        return std::nullopt;
    return GetCacheFileName(hostPath);
}

bool CDwmCache::TransferFile(const std::string &source, const fs::path &target, TransferDirection direction,
                             const HostFileRecord *record)
{
    m_lastError.clear();
    uint32_t selector = 0;
    const std::optional<uint16_t> session = m_transfer.SessionHostNumber();
    // A host is named only when the record's number differs from the session's. Without a record
    // or a session number the selector stays 0.
    if (record && session && record->hostNumber != *session)
        selector = kOtherHost + record->hostNumber;
    return RequestTransfer(source, target, direction, selector, 0);
}

// The common way to the transfer object. A fetch first makes sure the cache folder exists, and a
// failure there ends it with the reason in m_lastError; sending to the host skips this step.
bool CDwmCache::RequestTransfer(const std::string &source, const fs::path &target, TransferDirection direction,
                                uint32_t hostSelector, uint32_t option)
{
    if (direction == TransferDirection::HostToPc) {
        try {
            platform::paths::ensurePrivateDir(m_config.folder);
        } catch (const std::exception &e) {
            m_lastError = e.what();
            return false;
        }
    }
    // The source name picks the mode: text pages go with 2, everything else with the mode given to
    // the constructor.
    const HostTransfer request{source, target, direction, hostSelector, IsTextPage(source) ? uint8_t(2) : m_mode,
                               option};
    return m_transfer.Transfer(request, m_lastError);
}

} // namespace remotegui
