// The host-file cache: host paths of pictures, pages and scripts map to files in one local
// folder, a cached copy is taken while it matches the host file's date (and size), and a
// missing or stale one is fetched through the file transfer. Only files inside the cache
// folder are ever handed out: the host cannot name an arbitrary file of the user's.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hostfiles/HostFileTransfer.h"

namespace remotegui {

// The 18-byte host file record that comes with a host file name; the cache reads three fields.
struct HostFileRecord {
    static constexpr size_t kSize = 18;
    int32_t time = 0; // modification time, seconds
    uint16_t hostNumber = 0;
    uint32_t size = 0;
    static HostFileRecord Read(std::span<const uint8_t, kSize> bytes);
};

// What the cache tells the user and the trace.
class CacheNotices {
public:
    virtual ~CacheNotices() = default;
    virtual void ShowMessage(const std::string &text) = 0;
    virtual bool TraceOn() const = 0;
    virtual void Trace(std::string_view text) = 0;
};

// The settings shared by every cache of the program ("CACHE_PATH", "CACHE_DISABLED").
struct CacheConfig {
    std::filesystem::path folder;
    bool disabled = false;
    // No machine-wide folder existed when the settings were read: ours becomes it.
    bool writeMachineDefault = true;

    // The cache's own folder in the user's data folder, where it is when nothing says otherwise.
    static std::filesystem::path DefaultFolder();
    static CacheConfig Load();
    void Save() const;
    // Without a folder: the switch's value; an empty one changes nothing more; a folder outside
    // the user's data folder is refused (-1); else the folder is taken and the settings written.
    int Apply(const std::optional<std::string> &folder, bool off);
};

class CDwmCache {
public:
    // mode: the FTX transfer mode (a nonzero one never takes a cached copy as current);
    // messages: show a message for a host file missing locally (application option 64).
    CDwmCache(HostFileTransfer &transfer, CacheNotices &notices, int32_t owner, uint8_t mode, bool messages);
    ~CDwmCache();
    CDwmCache(const CDwmCache &) = delete;
    CDwmCache &operator=(const CDwmCache &) = delete;

    const std::filesystem::path &GetCachePath() const { return m_config.folder; }
    int IsEnabled() const { return m_config.disabled ? 0 : 1; }
    // CacheConfig::Apply on this cache's settings.
    int SetConfig(const std::optional<std::string> &folder, bool disabled);
    void SaveConfig() const { m_config.Save(); }

    // The local file of a host path: a file of the cache folder named by the path itself, else
    // the path's cache name; none when the path makes no name.
    std::optional<std::filesystem::path> GetCacheFileName(std::string_view hostPath);
    // The file is there locally afterwards (cached or fetched).
    bool GetFile(std::string_view hostPath, const HostFileRecord *record, uint32_t option);
    // A host name with its trailer record made local: the local file, none when it cannot be.
    std::optional<std::filesystem::path> GetCachedFile(std::string_view hostPath,
                                                       std::span<const uint8_t, HostFileRecord::kSize> trailer);
    bool TransferFile(const std::string &source, const std::filesystem::path &target, TransferDirection direction,
                      const HostFileRecord *record);

    int32_t owner() const { return m_owner; }
    // Why the last fetch failed.
    const std::string &lastError() const { return m_lastError; }

private:
    bool IsCurrent(std::string_view hostPath, const std::filesystem::path &local, const HostFileRecord *record);
    // The existing file that the path names as it is, when it lies inside the cache folder.
    std::optional<std::filesystem::path> LocalFileInCache(std::string_view hostPath) const;
    bool RequestTransfer(const std::string &source, const std::filesystem::path &target, TransferDirection direction,
                         uint32_t hostSelector, uint32_t option);

    HostFileTransfer &m_transfer;
    CacheNotices &m_notices;
    const uint8_t m_mode;
    const bool m_messages;
    std::string m_localName, m_hostName;
    int64_t m_hostTime = 0;
    const int32_t m_owner;
    CacheConfig m_config;
    std::string m_lastError;
};

// Pages, help and text files are judged by their date alone (their size changes with the
// line ends on the way) and travel as text.
bool IsTextPage(std::string_view hostPath);

} // namespace remotegui
