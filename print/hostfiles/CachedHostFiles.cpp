// Host files through the cache; see CachedHostFiles.h.
#include "print/hostfiles/CachedHostFiles.h"

#include "platform/pathchecks.h"

namespace print::hostfiles {

namespace fs = std::filesystem;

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
    if (!platform::IsPlainFileInside(*local, cache.GetCachePath())) {
        why = "the host file " + hostName + " is no plain file of the host-file cache";
        return std::nullopt;
    }
    return local;
}

} // namespace print::hostfiles
