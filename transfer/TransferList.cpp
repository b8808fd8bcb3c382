/*
 * Walks PC files and folders and turns them into list entries, pairing each source with a target
 * name. The walks all add files through AddTransferEntry, and the first result other than Done
 * ends the recursion and goes up to the caller unchanged, with the entries added so far left in
 * the list. One TreeWalk is passed through a whole operation and carries the create-folder answer,
 * the refused name and the way to the user. MakeLocalFolders stands apart and makes folders on the
 * PC.
 */
#include "transfer/TransferList.h"

#include "transfer/FtxStrings.h"
#include "transfer/HostFolders.h"
#include "transfer/LocalFolder.h"

#include "platform/codepage.h"
#include "session/SessionTrace.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace transfer {

namespace {

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The host template of a subfolder: its name before the template's last element.
std::optional<std::string> templateForFolder(const std::string &tmpl, const std::string &localName)
{
    const std::string name = platform::codepage::utf8ToAnsi(localName);
    // A character the ANSI code page lacks does not survive the way there and back. Such a folder
    // is refused, as its files would otherwise land under an altered name.
    if (platform::codepage::ansiToUtf8(name) != localName)
        return std::nullopt;
    const size_t slash = tmpl.rfind('/');
    if (slash == std::string::npos)
        return name + "/" + tmpl;
    // With "/home/=.=" and the folder "src" this gives "/home/src/=.="; the slash is used twice,
    // before and after the name. A template without a slash, "=.=", becomes "src/=.=" above.
    return tmpl.substr(0, slash + 1) + name + tmpl.substr(slash);
}

// Calls itself for each folder entry with a template one level deeper. lstat does not follow
// links, so a link is neither a file nor a folder here and is passed over, as is a path that no
// longer exists; neither stops the listing.
ListResult addLocalPath(TransferList &list, const std::string &path, const std::string &tmpl, TreeWalk &walk)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return ListResult::Done;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (S_ISREG(st.st_mode))
        return AddTransferEntry(list, path, ClampedSize(uint64_t(st.st_size)), tmpl,
                                CTransferFile::kSend, walk);
    if (!S_ISDIR(st.st_mode) || name == "." || name == "..")
        return ListResult::Done;
    const auto folderTemplate = templateForFolder(tmpl, name);
    if (!folderTemplate) {
        walk.refusedName = path;
        return ListResult::Refused;
    }
    for (const LocalFolderEntry &e : LocalFolderEntries(path, FolderLink::Refuse)) {
        walk.user.pump();
        // Read right after pump(), so a cancel that arrives during it stops the walk before this
        // entry is added.
        if (walk.user.folderCanceled())
            return ListResult::Canceled;
        const ListResult r = addLocalPath(list, withSlash(path) + e.name, *folderTemplate, walk);
        if (r != ListResult::Done)
            return r;
    }
    return ListResult::Done;
}

// Completes the host folder to a template: "/home/" becomes "/home/=.=" and "/home/a." becomes
// "/home/a.=", while other endings stay as they are. The drive always goes last, and an empty host
// folder leaves the drive alone.
ListResult addLocalFolderFiles(TransferList &list, const std::string &folder, const std::string &mask,
                               const std::string &hostFolder, const std::string &drive, TreeWalk &walk)
{
    std::string tmpl = hostFolder;
    if (!tmpl.empty() && tmpl.back() == '/')
        tmpl += "=.=";
    else if (!tmpl.empty() && tmpl.back() == '.')
        tmpl += "=";
    tmpl += drive;
    return AddLocalFilesToList(list, folder, mask, tmpl, walk);
}

} // namespace

bool TransferList::add(TransferEntry entry)
{
    // A refused entry leaves the list unchanged; AddTransferEntry reports it as Full.
    if (m_entries.size() >= kMaxEntries)
        return false;
    m_entries.push_back(std::move(entry));
    return true;
}

uint64_t TransferList::totalSize() const
{
    // Summed in 64 bits, because two entries of 3 GB already exceed the 32 bits of a single size.
    uint64_t total = 0;
    for (const auto &e : m_entries)
        total += e.size;
    return total;
}

bool TreeWalk::ask(const std::string &text)
{
    // A settled answer is given without a dialog. The session is looked at next, so a host that
    // cannot make folders settles the question as No and the user is never asked.
    if (question.settled)
        return question.yes;
    if (!Passes(link.hostMakesFolders)) {
        session::trace("\nFeature: \"Creation ORVEX folder\" is NOT supported: requires new QWindows connection");
        question.settled = true;
        question.yes = false;
        return false;
    }
    bool settle = false;
    question.yes = user.askCreateFolders(text, &settle);
    // Without the tick in the box the answer holds for this folder alone and the next empty one
    // asks again.
    question.settled = settle;
    return question.yes;
}

ListResult AddTransferEntry(TransferList &list, const std::string &source, uint32_t size, const std::string &tmpl,
                            int direction, TreeWalk &walk)
{
    TransferEntry e{direction, source, {}, size};
    if (direction == CTransferFile::kReceive) {
        e.target = HostToWindowsName(source, tmpl, walk.rules);
        // Tests the last element of the built target, the name the file would get on the PC. rfind
        // gives npos for a target without a slash, and npos + 1 is 0, so the whole target is
        // tested.
        if (!IsSafeLocalElement(e.target.substr(e.target.rfind('/') + 1))) {
            walk.refusedName = source;
            return ListResult::Refused;
        }
    } else {
        auto target = WindowsToHostName(source, tmpl, walk.rules);
        if (!target) {
            // Records the source path, so that the caller can tell which file ended the listing.
            walk.refusedName = source;
            return ListResult::Refused;
        }
        e.target = std::move(*target);
    }
    return list.add(std::move(e)) ? ListResult::Done : ListResult::Full;
}

ListResult AddLocalFilesToList(TransferList &list, const std::string &folder, const std::string &mask,
                               const std::string &hostTemplate, TreeWalk &walk)
{
    for (const LocalFolderEntry &e : LocalFolderEntries(folder, FolderLink::Refuse)) {
        walk.user.pump();
        if (walk.user.folderCanceled())
            return ListResult::Canceled;
        // Flags of 0 make the match case-sensitive and let "*" match names that begin with a dot.
        if (e.folder || ::fnmatch(mask.c_str(), e.name.c_str(), 0) != 0)
            continue;
        const ListResult r =
            AddTransferEntry(list, withSlash(folder) + e.name, ClampedSize(e.size), hostTemplate, CTransferFile::kSend, walk);
        if (r != ListResult::Done)
            return r;
    }
    return ListResult::Done;
}

ListResult AddLocalTreeToList(TransferList &list, const std::string &path, const std::string &hostTemplate,
                              TreeWalk &walk)
{
    std::string p = path;
    // addLocalPath takes the name after the last slash, which would be empty for "/home/u/docs/".
    // A lone "/" is kept.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return addLocalPath(list, p, hostTemplate, walk);
}

ListResult ListDroppedFiles(TransferList &list, const std::vector<std::string> &paths, const std::string &hostTemplate,
                            TreeWalk &walk)
{
    for (const std::string &path : paths)
        if (const ListResult r = AddLocalTreeToList(list, path, hostTemplate, walk); r != ListResult::Done)
            return r;
    return ListResult::Done;
}

// Handles the files of this folder first, then its subfolders. hostFolder is a copy, so what is
// appended here reaches the folders below but not the siblings.
ListResult AddLocalFolderTree(TransferList &list, const std::string &folderIn, const std::string &mask,
                              std::string hostFolder, const std::string &drive, TreeWalk &walk)
{
    if (walk.user.folderCanceled())
        return ListResult::Canceled;
    const std::string folder = withSlash(folderIn);
    if (!hostFolder.empty() && hostFolder.back() == '/')
        AppendParentFolderName(hostFolder, folder);
    walk.user.showProgress(folder, list.size());
    // Taken before this folder's own files are added, so an unchanged size below means that none
    // matched the mask. Subfolders come later and do not count, so a folder holding nothing but
    // folders is asked about too.
    const size_t before = list.size();
    if (const ListResult r = addLocalFolderFiles(list, folder, mask, hostFolder, drive, walk); r != ListResult::Done)
        return r;
    // Once No is settled, mayCreate() saves building the question text.
    if (list.size() == before && walk.question.mayCreate()) {
        std::string target = hostFolder;
        if (!target.empty() && target.back() == '/')
            target.pop_back();
        target += drive;
        // A folder the host could not make is reported, and the walk goes on with the subfolders.
        if (walk.ask(FtxFormat(txt::kAskCreateHostFolder, {mask, folder, target})) &&
            !CreateHostFolder(walk.link, target))
            walk.user.showMessage(FtxFormat(txt::kFolderNotMade, {"ORVEX", target}));
    }
    for (const LocalFolderEntry &e : LocalFolderEntries(folder, FolderLink::Refuse)) {
        // Leaves out hidden folders such as ".cache" along with "." and "..", whereas addLocalPath
        // skips just those two.
        if (!e.folder || e.name[0] == '.')
            continue;
        if (walk.user.folderCanceled())
            return ListResult::Canceled;
        if (const ListResult r = AddLocalFolderTree(list, folder + e.name, mask, hostFolder, drive, walk);
            r != ListResult::Done)
            return r;
    }
    return ListResult::Done;
}

// Goes down one element at a time, holding the current folder open and working relative to it, so
// a folder renamed or replaced higher up during the walk does not lead elsewhere.
bool MakeLocalFolders(const std::string &base, const std::string &path)
{
    const std::string root = withSlash(base);
    // The slash at the end of root matters: base "/home/u/rec" must not accept "/home/u/record/x".
    if (path.compare(0, root.size(), root) != 0)
        return false;
    int dfd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    std::string rest = path.substr(root.size());
    bool ok = true;
    size_t at = 0;
    while (ok && at < rest.size()) {
        // min turns a missing slash into the end of the text. For "a/b" the elements are "a" with
        // at moving to 2, then "b" with at moving to 4, past the end.
        const size_t slash = std::min(rest.find('/', at), rest.size());
        const std::string element = rest.substr(at, slash - at);
        at = slash + 1;
        if (element.empty())
            continue;
        // The name is tested before anything is made. EEXIST is no failure yet; the openat below
        // decides whether what stands there is a real folder.
        if (!IsSafeLocalElement(element) ||
            (::mkdirat(dfd, element.c_str(), 0777) != 0 && errno != EEXIST)) {
            ok = false;
            break;
        }
        // O_NOFOLLOW: a link that stands where a folder should be is refused.
        const int next = ::openat(dfd, element.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dfd);
        dfd = next;
        ok = dfd >= 0;
    }
    // dfd is -1 after a failed openat, its parent being closed already; after the break above it
    // is still open.
    if (dfd >= 0)
        ::close(dfd);
    return ok;
}

} // namespace transfer
