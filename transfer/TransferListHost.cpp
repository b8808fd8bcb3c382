// The host side of the transfer lists: host files of a pattern and host folder trees.
#include "transfer/TransferList.h"

#include "transfer/FtxStrings.h"

#include <sys/stat.h>

#include <algorithm>

namespace transfer {

namespace {

constexpr const char *kDefaultDrive = ":S";

bool hasWildcard(const std::string &s) { return s.find_first_of("?*@#") != std::string::npos; }

// The text the host names of a pattern's entries start with.
std::string hostNamePrefix(const std::string &pattern)
{
    // The caller passes the path without its drive. "LIB/A.B.C" has two dots after the slash and
    // gives "LIB/A.B.", to which an entry's name is then added; "LIB/A.B" gives just "LIB/".
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // The wildcard test covers the folder part too, so one wildcard anywhere leaves only the
    // folder as prefix.
    if (std::count(last.begin(), last.end(), '.') <= 1 || hasWildcard(pattern))
        return folder;
    return folder + last.substr(0, last.rfind('.') + 1);
}

// Unlike a bare SplitDriveSuffix, this leaves no empty drive, so the tree walk builds each host
// name with an explicit one.
std::pair<std::string, std::string> splitDrive(const std::string &hostPath)
{
    auto [path, drive] = SplitDriveSuffix(hostPath);
    return {path, drive.empty() ? std::string(kDefaultDrive) : drive};
}

// Adds the files of one folder level only; the first entry that does not end in Done stops the
// loop, and its result goes up unchanged.
ListResult addHostFolderFiles(TransferList &list, HostDirectory &dir, const std::string &hostFolder,
                              const std::string &mask, const std::string &localFolder, TreeWalk &walk)
{
    if (walk.user.folderCanceled())
        return ListResult::Canceled;
    const auto [folder, drive] = splitDrive(hostFolder);
    // In a folder name ending in '.', the mask loses everything from its first dot: "*.TXT"
    // becomes "*". A mask without a dot stays whole.
    const std::string fileMask = !folder.empty() && folder.back() == '.' ? mask.substr(0, mask.find('.')) : mask;
    // A folder a FIND host has nothing in answers with a code: an empty folder, not a failure.
    const auto files = dir.Read(dirmask::kFindFiles, folder + fileMask + drive, false, false);
    if (!files)
        return dir.findRefused() ? ListResult::Done : ListResult::Failed;
    for (const HostItem &item : files->items) {
        const ListResult r =
            AddTransferEntry(list, folder + item.name + drive, item.size, localFolder, CTransferFile::kReceive, walk);
        if (r != ListResult::Done)
            return r;
    }
    return ListResult::Done;
}

} // namespace

// The pattern goes to the host as given, and a missing drive stays missing in the entries. Here a
// failed read is Failed even when the host refused the find, unlike in the tree walk.
ListResult FillHostFileList(TransferList &list, HostDirectory &dir, const std::string &pattern,
                            const std::string &localTemplate, TreeWalk &walk)
{
    const auto [path, drive] = SplitDriveSuffix(pattern);
    const auto files = dir.Read(dirmask::kFindFiles, pattern, false, false);
    if (!files)
        return ListResult::Failed;
    const std::string prefix = hostNamePrefix(path);
    for (const HostItem &item : files->items) {
        const ListResult r =
            AddTransferEntry(list, prefix + item.name + drive, item.size, localTemplate, CTransferFile::kReceive, walk);
        if (r != ListResult::Done)
            return r;
    }
    return ListResult::Done;
}

namespace {

// Walks depth first: this folder's files, then each subfolder with localFolder as its new base.
// Any result but Done unwinds the whole recursion.
ListResult addHostFolderTree(TransferList &list, HostDirectory &dir, const std::string &hostFolder,
                             const std::string &mask, const std::string &localBase, TreeWalk &walk)
{
    if (walk.user.folderCanceled())
        return ListResult::Canceled;
    walk.user.showProgress(hostFolder, list.size());
    std::string localFolder = localBase;
    if (localFolder.empty() || localFolder.back() != '/')
        localFolder += '/';
    if (!AppendHostFolderAsWindowsFolder(localFolder, hostFolder, walk.rules))
        return ListResult::Done; // "", "." and ".." name no folder of their own
    // Whatever stands in the folder's place must be a folder of its own, not a link out.
    // (Without its trailing '/', which would resolve a link.)
    struct stat st{};
    // Taken before any file is added, as the question below depends on it. lstat does not follow a
    // link, so even a link to a folder fails S_ISDIR and is refused.
    const bool exists = ::lstat(localFolder.substr(0, localFolder.size() - 1).c_str(), &st) == 0;
    if (exists && !S_ISDIR(st.st_mode)) {
        walk.refusedName = localFolder;
        return ListResult::Refused;
    }
    const size_t before = list.size();
    if (const ListResult r = addHostFolderFiles(list, dir, hostFolder, mask, localFolder, walk); r != ListResult::Done)
        return r;
    // An equal size means this folder gave no entry of its own; subfolders are not read yet, so
    // they do not count. The order matters: the user is asked only if the folder is absent and may
    // be created, and it is made only after a Yes. A failure is shown, but the walk goes on.
    if (list.size() == before && !exists && walk.question.mayCreate() &&
        walk.ask(FtxFormat(txt::kAskCreateLocalFolder, {mask, hostFolder, localFolder})) &&
        !MakeLocalFolders(walk.localRoot, localFolder))
        walk.user.showMessage(FtxFormat(txt::kFolderNotMade, {"PC", localFolder}));
    walk.user.showProgress(hostFolder, list.size());

    const auto [folder, drive] = splitDrive(hostFolder);
    std::string pattern = folder;
    if (pattern.find('*') == std::string::npos)
        pattern += !pattern.empty() && pattern.back() == '.' ? "*" : "*.*";
    const auto folders = dir.Read(dirmask::kFolders, pattern + drive, false, false);
    if (!folders)
        return dir.findRefused() ? ListResult::Done : ListResult::Failed;
    for (const HostItem &item : folders->items) {
        // Following "." or ".." would walk the same folders again, and a name with '/' is more
        // than one step down.
        if (item.name == "." || item.name == ".." || item.name.find('/') != std::string::npos)
            continue;
        if (walk.user.folderCanceled())
            return ListResult::Canceled;
        // The ending tells the next level how to cut its mask: under "A/" on ":S", a library L
        // gives "A/L.:S", another folder B "A/B/:S".
        const std::string sub = folder + item.name + (item.kind & kind::kLibrary ? "." : "/") + drive;
        if (const ListResult r = addHostFolderTree(list, dir, sub, mask, localFolder, walk); r != ListResult::Done)
            return r;
    }
    return ListResult::Done;
}

} // namespace

// localRoot holds the top folder for the whole walk, since localBase changes at each level;
// MakeLocalFolders needs it. It is cleared whatever the result.
ListResult AddHostFolderTree(TransferList &list, HostDirectory &dir, const std::string &hostFolder,
                             const std::string &mask, const std::string &localBase, TreeWalk &walk)
{
    walk.localRoot = localBase;
    const ListResult r = addHostFolderTree(list, dir, hostFolder, mask, localBase, walk);
    walk.localRoot.clear();
    return r;
}

} // namespace transfer
