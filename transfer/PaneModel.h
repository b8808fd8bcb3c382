// What the two panes of the transfer dialog show, worked out without widgets: the PC's
// "drives" (its mount points), a folder as an indented path with its subfolders, the files of
// a folder by mask, the host folder list of a path, and the masks typed into the panes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

// Folder list item kinds (the item data's high 16 bits), the level is the indentation.
namespace folderkind {
inline constexpr int kSub = 10, kAncestor = 11, kCurrent = 12, kSubLibrary = 13, kLibraryAncestor = 14,
                     kCurrentLibrary = 15;
}

struct FolderItem {
    std::string text;
    int kind = 0, level = 0;
    bool operator==(const FolderItem &) const = default;
};

// The PC's drives are its mount points: real file systems only (no proc, sysfs, cgroup and
// the like), from /proc/self/mountinfo with its octal escapes undone.
struct MountPoint {
    std::string path, fsType;
    bool operator==(const MountPoint &) const = default;
};
std::vector<MountPoint> ReadMountPoints(const std::string &mountinfo = "/proc/self/mountinfo");

// "/" then each element of the folder (the last one current), then its subfolders that do not
// start with '.', by name; links are not followed and not shown.
std::vector<FolderItem> LocalFolderItems(const std::string &folder);

struct LocalFileItem {
    std::string name;
    uint64_t size = 0;
};
// The plain files of the folder whose names match the mask (no links), by name. Dot files are
// the hidden ones: without showHidden only a mask that starts with '.' lists them.
std::vector<LocalFileItem> LocalFileItems(const std::string &folder, const std::string &mask, bool showHidden);

// The host folder list of a path: the drive suffix as the root, each element (kind 11, the
// last 12, or 15 for a library), and the pattern of the folder's contents.
struct HostFolderList {
    std::vector<FolderItem> items;
    std::string pattern;
};
HostFolderList FillHostFolderList(std::string path, const std::string &drive, bool library);

// A mask from a typed text: its last element with at most one '.', the extension cut to 3
// (PC) or 8 (host, which also loses a drive suffix).
std::string SetMaskFromName(const std::string &text, bool host);
// The shown form of a name written wholly in capitals, unless capitals are kept.
std::string ShownName(const std::string &name, bool keepCapitals);

} // namespace transfer
