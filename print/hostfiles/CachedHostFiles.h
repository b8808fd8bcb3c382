// Host files that print commands and picture windows name, made local through the host-file
// cache. The host's name maps into the cache folder only (its separators become part of one
// file name), and what is handed out is a plain file inside that folder: never a link, never
// a file elsewhere.
#pragma once

#include "hostfiles/CDwmCache.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace print::hostfiles {

class CachedHostFiles {
public:
    CachedHostFiles(remotegui::HostFileTransfer &transfer, remotegui::CacheNotices &notices)
        : m_transfer(transfer), m_notices(notices)
    {
    }

    // conversionMode: the transfer's text translation (0: the bytes as they are, 1 DOS, 2
    // Windows text). None with why set when there is no such file to print.
    std::optional<std::filesystem::path> Fetch(const std::string &hostName,
                                               std::span<const uint8_t, remotegui::HostFileRecord::kSize> info,
                                               uint8_t conversionMode, std::string &why);

private:
    remotegui::HostFileTransfer &m_transfer;
    remotegui::CacheNotices &m_notices;
};

} // namespace print::hostfiles
