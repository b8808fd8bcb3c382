// Finds or makes the private folder once per process and checks that it is ours alone.
#include "dbclient/RuntimeFolder.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qdb {
namespace {

bool isPrivateFolder(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

std::string findFolder()
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/') {
        std::string path = std::string(xdg) + "/orvexws";
        ::mkdir(xdg, 0700);
        ::mkdir(path.c_str(), 0700);
        if (isPrivateFolder(path))
            return path;
    }
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/orvexws-qdb-XXXXXX";
    if (::mkdtemp(pattern.data()) && isPrivateFolder(pattern))
        return pattern;
    return {};
}

} // namespace

std::string runtimeFolder()
{
    static std::once_flag once;
    static std::string folder;
    std::call_once(once, [] { folder = findFolder(); });
    return folder;
}

} // namespace qdb
