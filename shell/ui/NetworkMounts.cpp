// Network mounts; see NetworkMounts.h.
#include "shell/ui/NetworkMounts.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace app::ui {

namespace {

// Picks the network shares out of a mount table. Each entry must pass a type check and then have
// its source split into server and share; failing either drops the entry. ReadNetworkMounts puts
// the table it reads through the same steps, and MountedSmbServers narrows such a list to server
// addresses. File system types are compared with exact case, server names without regard to it.
bool isNetworkType(std::string_view type)
{
    static constexpr std::string_view kTypes[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs"};
    return std::ranges::find(kTypes, type) != std::end(kTypes);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Server and share of a mount source: "//server/share" (cifs), "server:/path" (nfs) or
// "user@server:/path" (sshfs).
bool splitSource(std::string_view source, NetworkMount &mount)
{
    if (source.starts_with("//")) {
        source.remove_prefix(2);
        // With the leading slashes gone, "fs/data" has its slash at 2 and gives "fs" and "data".
        // "//fs", "//fs/" and "///data" are refused, as one half would be missing.
        const size_t slash = source.find('/');
        if (slash == 0 || slash == std::string_view::npos || slash + 1 == source.size())
            return false;
        mount.server = source.substr(0, slash);
        mount.share = source.substr(slash + 1);
        return true;
    }
    const size_t colon = source.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view server = source.substr(0, colon);
    // The last @ counts, so a user name that itself holds one is dropped whole: "me@corp@fs"
    // leaves "fs".
    if (const size_t at = server.rfind('@'); at != std::string_view::npos)
        server.remove_prefix(at + 1);
    const std::string_view path = source.substr(colon + 1);
    // The server is tested again because "me@:/x" passes the colon test and is empty only once the
    // user is removed.
    if (server.empty() || path.empty())
        return false;
    mount.server = server;
    mount.share = path;
    return true;
}

} // namespace

std::vector<NetworkMount> NetworkMountsOf(std::vector<MountEntry> table)
{
    std::vector<NetworkMount> mounts;
    for (MountEntry &entry : table) {
        NetworkMount mount;
        // The type is moved before the tests, so from here on it must be read from mount, not from
        // entry.
        mount.fsType = std::move(entry.fsType);
        if (!isNetworkType(mount.fsType) || !splitSource(entry.source, mount))
            continue;
        mount.mountPoint = std::move(entry.mountPoint);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<NetworkMount> ReadNetworkMounts(const std::filesystem::path &mountinfo)
{
    return NetworkMountsOf(ReadMountTable(mountinfo.string()));
}

std::vector<std::string> MountedSmbServers(const std::vector<NetworkMount> &mounts)
{
    static constexpr std::string_view kSmbTypes[] = {"cifs", "smb3", "smbfs"};
    std::vector<std::string> servers;
    for (const NetworkMount &mount : mounts) {
        const std::string server = "smb://" + mount.server;
        if (std::ranges::find(kSmbTypes, mount.fsType) != std::end(kSmbTypes) &&
            std::ranges::none_of(servers, [&](const std::string &s) { return equalNoCase(s, server); }))
            servers.push_back(server);
    }
    return servers;
}

} // namespace app::ui
