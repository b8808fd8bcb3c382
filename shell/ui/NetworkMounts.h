// The network shares of this machine are its network mounts (cifs, nfs, sshfs) as
// /proc/self/mountinfo lists them: each one a server, a share and the local folder it is
// mounted on.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app::ui {

struct NetworkMount {
    std::string server;              // "fileserver"
    std::string share;               // "data" (cifs), "/export/home" (nfs, sshfs)
    std::string fsType;              // "cifs", "nfs4", "fuse.sshfs" ...
    std::filesystem::path mountPoint;
};

// The network mounts of a mountinfo text; other lines and broken ones are skipped.
std::vector<NetworkMount> ParseMountInfo(std::string_view text);
// Those of this process (none when the file cannot be read).
std::vector<NetworkMount> ReadNetworkMounts(const std::filesystem::path &mountinfo = "/proc/self/mountinfo");

// The servers of the Windows shares among the mounts ("smb://server"), each once.
std::vector<std::string> MountedSmbServers(const std::vector<NetworkMount> &mounts);

} // namespace app::ui
