/*
 * Turns mount tables, folder paths and typed masks into the lists and strings the panes show,
 * keeping no state between calls. Both folder lists are built alike: the path is cut at its
 * slashes, the root goes in at level 0, and each element follows one level deeper, the last one
 * marked current. Only the PC side reads the system, through ReadMountTable and
 * LocalFolderEntries; the host list is worked out from its arguments alone.
 */
#include "transfer/PaneModel.h"

#include "transfer/LocalFolder.h"

#include "support/MountTable.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace transfer {

namespace {

// File systems that hold no user files.
constexpr std::array<std::string_view, 22> kPseudoFileSystems = {
    "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs", "tracefs", "securityfs",
    "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs",
    "efivarfs", "ramfs", "overlay_internal"};

} // namespace

std::vector<MountPoint> ReadMountPoints(const std::string &mountinfo)
{
    std::vector<MountPoint> out;
    for (MountEntry &mount : ReadMountTable(mountinfo)) {
        if (std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(), mount.fsType) != kPseudoFileSystems.end())
            continue;
        MountPoint m{std::move(mount.mountPoint), std::move(mount.fsType)};
        // Path and type are compared together, so different file systems mounted on one path stay
        // separate entries.
        if (std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(std::move(m));
    }
    std::sort(out.begin(), out.end(), [](const MountPoint &a, const MountPoint &b) { return a.path < b.path; });
    return out;
}

std::vector<FolderItem> LocalFolderItems(const std::string &folderIn)
{
    std::string folder = folderIn;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::vector<FolderItem> items;
    std::vector<std::string> parts;
    // Starts past the leading slash, so the folder must be absolute. For /srv/data/ the list is
    // "/" at level 0, srv at 1, data as current at 2, and the subfolders at 3.
    size_t at = 1;
    while (at < folder.size()) {
        const size_t slash = std::min(folder.find('/', at), folder.size());
        parts.push_back(folder.substr(at, slash - at));
        at = slash + 1;
    }
    items.push_back({"/", parts.empty() ? folderkind::kCurrent : folderkind::kAncestor, 0});
    for (size_t i = 0; i < parts.size(); ++i)
        items.push_back({parts[i], i + 1 == parts.size() ? folderkind::kCurrent : folderkind::kAncestor, int(i + 1)});
    const int level = int(parts.size()) + 1;
    for (const LocalFolderEntry &e : LocalFolderEntries(folder, FolderLink::Follow))
        if (e.folder && e.name[0] != '.')
            items.push_back({e.name, folderkind::kSub, level});
    return items;
}

std::vector<LocalFileItem> LocalFileItems(const std::string &folder, const std::string &mask, bool showHidden)
{
    std::vector<LocalFileItem> out;
    // To fnmatch "*.*" demands a dot, which would leave out names such as Makefile; here it means
    // every file.
    const std::string m = mask.empty() || mask == "*.*" ? "*" : mask;
    const int flags = showHidden ? 0 : FNM_PERIOD;
    for (const LocalFolderEntry &e : LocalFolderEntries(folder, FolderLink::Follow))
        if (!e.folder && ::fnmatch(m.c_str(), e.name.c_str(), flags) == 0)
            out.push_back({e.name, e.size});
    return out;
}

HostFolderList FillHostFolderList(std::string path, const std::string &drive, bool library)
{
    HostFolderList out;
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    out.pattern = path;
    if (path.find('*') == std::string::npos)
        out.pattern += library ? ".*" : "/*.*";
    out.pattern += drive;
    const int lastKind = library ? folderkind::kCurrentLibrary : folderkind::kCurrent;
    std::vector<std::string> parts;
    size_t at = path.empty() || path[0] != '/' ? 0 : 1;
    while (at < path.size()) {
        const size_t slash = std::min(path.find('/', at), path.size());
        parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    // The root shows the drive suffix in place of "/".
    out.items.push_back({drive.empty() ? "/" : drive, parts.empty() ? lastKind : folderkind::kAncestor, 0});
    for (size_t i = 0; i < parts.size(); ++i)
        out.items.push_back({parts[i], i + 1 == parts.size() ? lastKind : folderkind::kAncestor, int(i + 1)});
    return out;
}

std::string SetMaskFromName(const std::string &text, bool host)
{
    std::string mask = text;
    if (host)
        mask = mask.substr(0, mask.find(':'));
    // A backslash separates elements only when the text has no forward slash.
    const size_t slash = mask.find('/') != std::string::npos ? mask.rfind('/') : mask.rfind('\\');
    if (slash != std::string::npos)
        mask.erase(0, slash + 1);
    // Extensions go from the right until one dot is left: a.b.c becomes a.b.
    while (std::count(mask.begin(), mask.end(), '.') > 1)
        mask.erase(mask.rfind('.'));
    const size_t dot = mask.find('.');
    const size_t limit = host ? 8 : 3;
    // report.html has four characters after its dot, so the PC form is report.htm while the host
    // form keeps all four.
    if (dot != std::string::npos && mask.size() - dot - 1 > limit)
        mask.resize(dot + 1 + limit);
    return mask.empty() ? "*.*" : mask;
}

std::string ShownName(const std::string &name, bool keepCapitals)
{
    if (keepCapitals || name.empty() ||
        std::any_of(name.begin(), name.end(), [](char c) { return std::islower(uint8_t(c)); }))
        return name;
    std::string out = name;
    // The first character stays, so README.TXT becomes Readme.txt. The cast matters because
    // tolower is undefined for negative char values.
    std::transform(out.begin() + 1, out.end(), out.begin() + 1, [](char c) { return char(std::tolower(uint8_t(c))); });
    return out;
}

} // namespace transfer
