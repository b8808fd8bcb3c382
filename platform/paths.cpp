// Folder lookup over the XDG base directories and /proc/self/exe.
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!S_ISDIR(st.st_mode))
        throw std::runtime_error("not a folder: " + dir.string());
    if (st.st_uid != ::getuid())
        throw std::runtime_error("folder belongs to another user: " + dir.string());
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        throw std::runtime_error("folder is writable by others: " + dir.string());
}

fs::path runtimeDir()
{
    static std::once_flag once;
    static fs::path dir;
    std::call_once(once, [] {
        fs::path base = envPath("XDG_RUNTIME_DIR");
        if (!base.empty()) {
            dir = base / kAppFolder;
            ensurePrivateDir(dir);
            return;
        }
        // No login-session folder (su, ssh, a bare X server): one folder per user in /tmp, as
        // other programs keep theirs, so that every process of the user finds the others'
        // locks, shared blocks and channel whatever its TMPDIR says. /tmp is sticky: nobody
        // else can replace the folder once it is ours, and one that is not ours is refused.
        const fs::path shared = fs::path("/tmp") / (std::string(kAppFolder) + "-" + std::to_string(::getuid()));
        try {
            ensurePrivateDir(shared);
            ::chmod(shared.c_str(), 0700);
            dir = shared;
            return;
        } catch (const std::runtime_error &e) {
            std::fprintf(stderr, "orvexws: %s; this process uses a private folder, and the user's other "
                                 "windows will not see it\n", e.what());
        }
        fs::path tmp = envPath("TMPDIR");
        if (tmp.empty())
            tmp = "/tmp";
        std::string templ = (tmp / "orvexws-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            fail("cannot create a private folder in", tmp, errno);
        dir = templ;
    });
    return dir;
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
