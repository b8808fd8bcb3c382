// Whole-file reads and atomic replacement of the designer's files.
#include "designer/AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace designer {

namespace {
// The error number is an argument, so callers hand over errno as the failed call left it, before
// their own close and unlink can change it.
std::string failure(const char *what, const std::string &path, int err)
{
    return std::string(what) + " " + path + ": " + std::strerror(err);
}
} // namespace

bool writeFileAtomically(const std::string &path, std::string_view bytes, std::string &error)
{
    // The same folder means the same file system, which rename needs. mkstemp writes the real name
    // over the X characters, so temp serves the later rename and unlink.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = failure("cannot create a temporary file for", path, errno);
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat old {};
    // umask can be read only by setting it, hence the second call that puts it back. With a mask
    // of 022 a new file gets 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~mask);
    size_t done = 0;
    // write may take fewer bytes than asked: of 10, a result of 4 leaves done at 4, and the next
    // call asks for the other 6.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = failure("cannot write", path, n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += size_t(n);
    }
    // The content must be on disk before the rename, or a crash could leave the name on a file
    // with missing bytes.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = failure("cannot write", path, errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = failure("cannot replace", path, errno);
        ::unlink(temp.c_str());
        return false;
    }
    // "a/b" gives "a/", a bare name gives ".". The file is already replaced here, so a folder that
    // cannot be opened does not fail the save.
    std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool readWholeFile(const std::string &path, size_t maxBytes, std::string &bytes, std::string &error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot open", path, errno);
        return false;
    }
    bytes.clear();
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = failure("cannot read", path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Tested before appending, so bytes never grows past maxBytes, while a file of exactly
        // that size passes.
        if (bytes.size() + size_t(n) > maxBytes) {
            error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return false;
        }
        bytes.append(block, size_t(n));
    }
    ::close(fd);
    return true;
}

std::string freeBackupPath(const std::string &path)
{
    std::string candidate = path + ".bak";
    std::error_code ec;
    // A folder that cannot be looked into ends the search; the copy then says why it fails.
    for (int n = 2; std::filesystem::exists(candidate, ec) && !ec; ++n)
        candidate = path + ".bak" + std::to_string(n);
    return candidate;
}

bool copyToNewFile(const std::string &from, const std::string &to, std::string &error)
{
    std::error_code ec;
    // With copy_options::none an existing target is an error, so a name taken since freeBackupPath
    // looked is not overwritten.
    if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec))
        return true;
    error = "cannot copy " + from + " to " + to + ": " + ec.message();
    return false;
}

} // namespace designer
