// The network shares of this machine are its network mounts (cifs, nfs, sshfs) as
// /proc/self/mountinfo lists them: each one a server, a share and the local folder it is
// mounted on.
#pragma once

#include "support/MountTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app::ui {

struct NetworkMount {
    std::string server;              // "fileserver"
    std::string share;               // "data" (cifs), "/export/home" (nfs, sshfs)
    std::string fsType;              // "cifs", "nfs4", "fuse.sshfs" ...
    std::filesystem::path mountPoint;
};

// The network mounts among the mounts of a mount table; the others and those whose source
// names no server and share are skipped.
std::vector<NetworkMount> NetworkMountsOf(std::vector<MountEntry> table);
// Those of this process (none when the file cannot be read).
std::vector<NetworkMount> ReadNetworkMounts(const std::filesystem::path &mountinfo = "/proc/self/mountinfo");

// The servers of the Windows shares among the mounts ("smb://server"), each once.
std::vector<std::string> MountedSmbServers(const std::vector<NetworkMount> &mounts);

} // namespace app::ui
