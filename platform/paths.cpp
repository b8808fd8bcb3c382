// Folder lookup over the XDG base directories and /proc/self/exe.
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform::paths {
namespace {

constexpr const char *kAppFolder = "orvexws";

[[noreturn]] void fail(const std::string &what, const fs::path &path, int err)
{
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(err));
}

fs::path envPath(const char *name)
{
    const char *v = std::getenv(name);
    return (v && *v == '/') ? fs::path(v) : fs::path();
}

// "name (uid n)", or "uid n" for a user the system does not name.
std::string userText(uid_t uid)
{
    passwd entry{}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
    return "uid " + std::to_string(uid);
}

// The longest name the program gives a socket in the runtime folder ("/instance-<n>.sock"
// with a 32-bit n): a folder longer than this leaves no room in an AF_UNIX address.
constexpr size_t kLongestSocketName = 25;
constexpr size_t kSocketPathRoom = sizeof(sockaddr_un{}.sun_path) - 1;

std::string hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name)
        return "localhost";
    std::string text(name);
    return text.substr(0, text.find('.'));
}

// Without a login-session folder (su, ssh, a bare X server): a folder of the user's own cache
// folder, which no other user can make first, the same for every process of the user whatever
// its TMPDIR; named after the machine, so that machines sharing the home folder keep apart.
// Candidates whose sockets would not fit an AF_UNIX address are skipped.
std::vector<fs::path> fallbackFolders()
{
    std::vector<fs::path> out;
    fs::path cache = envPath("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    if (cache.empty() && home && *home == '/')
        cache = fs::path(home) / ".cache";
    const std::string host = hostName();
    if (!cache.empty())
        out.push_back(cache / kAppFolder / std::string("rt-").append(host));
    if (home && *home == '/')
        out.push_back(fs::path(home) / std::string(".").append(kAppFolder).append("-").append(host));
    return out;
}

std::string &refusals()
{
    static std::string text;
    return text;
}

void noteRefusal(const std::string &why)
{
    refusals() += (refusals().empty() ? "" : "\n") + why;
    std::fprintf(stderr, "orvexws: %s\n", why.c_str());
}

// The folder, made private, and its parent too where the parent is the program's own; a
// folder that is not this user's alone is refused, and the user is told.
bool takeFolder(const fs::path &dir, bool ownParent)
{
    if (dir.native().size() + kLongestSocketName > kSocketPathRoom)
        return false; // a later candidate may fit
    try {
        if (ownParent)
            ensurePrivateDir(dir.parent_path());
        ensurePrivateDir(dir);
        return true;
    } catch (const std::runtime_error &e) {
        noteRefusal(e.what());
        return false;
    }
}

} // namespace

fs::path homeDir()
{
    fs::path home = envPath("HOME");
    if (home.empty())
        throw std::runtime_error("HOME is not set to an absolute folder");
    return home;
}

void ensurePrivateDir(const fs::path &dir)
{
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT)
            fail("cannot inspect folder", dir, errno);
        if (dir.has_parent_path() && dir.parent_path() != dir) {
            std::error_code ec;
            fs::create_directories(dir.parent_path(), ec);
        }
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            fail("cannot create folder", dir, errno);
        if (::lstat(dir.c_str(), &st) != 0)
            fail("cannot inspect folder", dir, errno);
    }
    // A link is the link's owner's word: named first, as a folder of another user is.
    if (st.st_uid != ::getuid())
        throw std::runtime_error((S_ISDIR(st.st_mode) ? "the folder " : "the link or file ") + dir.string() +
                                 " belongs to " + userText(st.st_uid) + ", not to this user");
    if (!S_ISDIR(st.st_mode))
        throw std::runtime_error("not a folder: " + dir.string());
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        throw std::runtime_error("folder is writable by others: " + dir.string());
}

fs::path runtimeDir()
{
    static std::once_flag once;
    static fs::path dir;
    std::call_once(once, [] {
        const fs::path session = envPath("XDG_RUNTIME_DIR");
        if (!session.empty() && takeFolder(session / kAppFolder, false)) {
            dir = session / kAppFolder;
            return;
        }
        for (const fs::path &candidate : fallbackFolders())
            if (takeFolder(candidate, candidate.parent_path().filename() == kAppFolder)) {
                // Nobody else lists what the user's windows keep there either.
                ::chmod(candidate.c_str(), 0700);
                dir = candidate;
                return;
            }
        fs::path tmp = envPath("TMPDIR");
        if (tmp.empty())
            tmp = "/tmp";
        std::string templ = (tmp / "orvexws-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            fail("cannot create a private folder in", tmp, errno);
        dir = templ;
        refusals() += "\nThis window uses a private folder of its own, and the program's other windows do not "
                      "see it.";
    });
    return dir;
}

std::string runtimeDirRefusals()
{
    runtimeDir();
    return refusals();
}

fs::path configDir()
{
    fs::path base = envPath("XDG_CONFIG_HOME");
    if (base.empty())
        base = homeDir() / ".config";
    fs::path dir = base / kAppFolder;
    ensurePrivateDir(dir);
    return dir;
}

fs::path userDataDir()
{
    fs::path base = envPath("XDG_DATA_HOME");
    if (base.empty())
        base = homeDir() / ".local" / "share";
    fs::path dir = base / kAppFolder;
    ensurePrivateDir(dir);
    return dir;
}

fs::path machineDir()
{
    fs::path dir = envPath("ORVEXWS_MACHINE_DIR");
    return dir.empty() ? fs::path("/etc") / kAppFolder : dir;
}

fs::path programDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("cannot find the running program: " + ec.message());
    return exe.parent_path();
}

fs::path dataDir()
{
    fs::path dir = envPath("ORVEXWS_DATA_DIR");
    if (!dir.empty())
        return dir;
    return (programDir() / ".." / "share" / kAppFolder).lexically_normal();
}

fs::path makePrivateTempFile(std::string_view stem, std::string_view suffix)
{
    std::string templ = (runtimeDir() / stem).string() + "XXXXXX" + std::string(suffix);
    int fd = ::mkstemps(templ.data(), int(suffix.size()));
    if (fd < 0)
        fail("cannot create a temporary file in", runtimeDir(), errno);
    ::fchmod(fd, 0600);
    ::close(fd);
    return templ;
}

} // namespace platform::paths
