// The mounts of this machine as the kernel lists them for this process (/proc/self/mountinfo):
// one reader for every part of the program that asks which mount holds a folder, which file
// systems the PC has, or which network shares are mounted.
#pragma once

#include "support/QscInetExport.h"

#include <string>
#include <string_view>
#include <vector>

struct MountEntry {
    std::string mountPoint; // "/media/my disk" (octal escapes undone)
    std::string fsType;     // "ext4", "cifs", "fuse.sshfs" ...
    std::string source;     // "/dev/sda1", "//server/share", "server:/export"
    bool operator==(const MountEntry &) const = default;
};

// The mounts of a mountinfo text, in its order; lines without the fields up to the source are
// skipped.
QSC_INET_API std::vector<MountEntry> ParseMountTable(std::string_view text);
// Those of a mountinfo file (none when it cannot be read).
QSC_INET_API std::vector<MountEntry> ReadMountTable(const std::string &file = "/proc/self/mountinfo");

// The longest of the mount points that holds the absolute, normal path (a mount point holds
// itself and what lies below it, never a sibling that only starts with its name); "/" when
// none does.
QSC_INET_API std::string MountPointHolding(std::string_view path, const std::vector<std::string> &mountPoints);
