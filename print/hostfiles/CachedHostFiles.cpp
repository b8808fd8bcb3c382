// Host files through the cache; see CachedHostFiles.h.
#include "print/hostfiles/CachedHostFiles.h"

#include <algorithm>
#include <system_error>

namespace print::hostfiles {

namespace fs = std::filesystem;

namespace {

// A plain file (not a link) whose real place lies inside the folder.
bool IsPlainFileIn(const fs::path &file, const fs::path &folder)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec)))
        return false;
    const fs::path real = fs::canonical(file, ec);
    if (ec)
        return false;
    const fs::path root = fs::canonical(folder, ec);
    if (ec)
        return false;
    const auto [end, rest] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return end == root.end() && rest != real.end();
}

} // namespace

std::optional<fs::path> CachedHostFiles::Fetch(const std::string &hostName,
                                             std::span<const uint8_t, remotegui::HostFileRecord::kSize> info,
                                             uint8_t conversionMode, std::string &why)
{
    // A cache of its own: no window owns it, and it has the fetch's translation.
    remotegui::CDwmCache cache(m_transfer, m_notices, -1, conversionMode, false);
    const std::optional<fs::path> local = cache.GetCachedFile(hostName, info);
    if (!local) {
        why = cache.lastError().empty() ? "the host file " + hostName + " is not available" : cache.lastError();
        return std::nullopt;
    }
    if (!IsPlainFileIn(*local, cache.GetCachePath())) {
        why = "the host file " + hostName + " is no plain file of the host-file cache";
        return std::nullopt;
    }
    return local;
}

} // namespace print::hostfiles
