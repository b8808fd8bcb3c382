// Whole-file reads and writes over POSIX descriptors.
#include "picvert/file_io.h"

#include "picvert/api_boundary.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace picvert {
namespace {

[[noreturn]] void failErrno(const char *path, const char *doing)
{
    throw Error(std::string("cannot ") + doing + " " + path + ": " + std::strerror(errno));
}

// Closes fd without letting close() overwrite the errno of the failure being reported.
[[noreturn]] void closeAndFail(int fd, const char *path, const char *doing)
{
    int saved = errno;
    ::close(fd);
    errno = saved;
    failErrno(path, doing);
}

// Creates a file of a fresh name beside the target, with the mode a new target would get.
int createSibling(std::string &name, const std::string &stem)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(::getpid()) + "." + std::to_string(counter++);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

InputFile::InputFile(const char *path) : m_path(path)
{
    m_fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        failErrno(path, "open");
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        closeAndFail(m_fd, path, "examine");
    if (!S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw Error(std::string(path) + ": not a regular file");
    }
    m_size = uint64_t(st.st_size);
}

InputFile::~InputFile() { ::close(m_fd); }

void InputFile::readAt(uint64_t offset, std::span<uint8_t> out) const
{
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failErrno(m_path, "read");
        if (n == 0)
            throw Error(std::string(m_path) + ": ends after " + std::to_string(offset + done) +
                        " bytes, " + std::to_string(out.size() - done) + " short");
        done += size_t(n);
    }
}

FileBytes readWholeFile(const char *path, uint64_t maxSize)
{
    InputFile file(path);
    if (file.size() > maxSize)
        throw Error(std::string(path) + ": " + std::to_string(file.size()) +
                    " bytes, more than the " + std::to_string(maxSize) + " allowed");
    FileBytes bytes;
    bytes.size = size_t(file.size());
    bytes.data = std::make_unique_for_overwrite<uint8_t[]>(bytes.size);
    file.readAt(0, {bytes.data.get(), bytes.size});
    return bytes;
}

OutputFile::OutputFile(const char *path) : m_path(path)
{
    std::string target = path;
    if (char *resolved = ::realpath(path, nullptr)) {  // write through a link, as O_TRUNC would
        target = resolved;
        ::free(resolved);
    }
    struct stat existing {};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {  // a device or a pipe takes the bytes as they come
        m_fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0)
            failErrno(path, "open");
        return;
    }
    // The bytes go to a sibling file that takes the target's name only once all of them are
    // written, so a failed conversion leaves the old target (or none), never a torn one.
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    m_target = target;
    m_fd = createSibling(m_temp, folder + "." + name + ".");
    if (m_fd < 0)
        failErrno(path, "create");
    if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0) {
        int saved = errno;
        discard();
        errno = saved;
        failErrno(path, "create");
    }
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        discard();
}

void OutputFile::discard()
{
    ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
}

void OutputFile::writeAt(uint64_t offset, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            failErrno(m_path, "write");
        done += size_t(n);
    }
}

void OutputFile::close()
{
    int closed = ::close(m_fd);
    m_fd = -1;
    if (closed == 0 && (m_temp.empty() || ::rename(m_temp.c_str(), m_target.c_str()) == 0))
        return;
    int saved = errno;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    errno = saved;
    failErrno(m_path, "finish writing");
}

void writeWholeFile(const char *path, std::initializer_list<std::span<const uint8_t>> pieces)
{
    OutputFile file(path);
    uint64_t offset = 0;
    for (std::span<const uint8_t> bytes : pieces) {
        file.writeAt(offset, bytes);
        offset += bytes.size();
    }
    file.close();
}

} // namespace picvert
