/*
 * Lists one folder level through a single descriptor, keeps the regular files and subfolders, and
 * sorts them by name.
 */
#include "transfer/LocalFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace transfer {

std::vector<LocalFolderEntry> LocalFolderEntries(const std::string &folder, FolderLink link)
{
    std::vector<LocalFolderEntry> out;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == FolderLink::Refuse ? O_NOFOLLOW : 0);
    const int dfd = ::open(folder.c_str(), flags);
    if (dfd < 0)
        return out;
    DIR *d = ::fdopendir(dfd);
    // The stream owns dfd only once fdopendir succeeds; after that closedir closes it too.
    if (!d) {
        ::close(dfd);
        return out;
    }
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st{};
        // A link is examined itself, so it is neither folder nor regular file below and drops out;
        // an entry that vanished since readdir is passed over.
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            out.push_back({name, true, 0});
        else if (S_ISREG(st.st_mode))
            out.push_back({name, false, uint64_t(st.st_size)});
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    return out;
}

} // namespace transfer
