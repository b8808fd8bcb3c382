/*
 * Puts the PC side of a transfer on disk so that a failed receive leaves an existing target as it
 * was. A new file grows under a temporary name and takes the target's name in close(), while a
 * resumed one is extended in place and cut back to its old length by discard(). The methods share
 * one descriptor, so an open must succeed before read, write or seek. A failing call leaves its
 * code in m_error, and dates are set by path, apart from the descriptor.
 */
#include "transfer/FtxLocalFile.h"

#include "transfer/NewFileMode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace transfer {

namespace fs = std::filesystem;

namespace {

// How much a received file gathers before its write-out to the disk is started.
constexpr uint64_t kWritebackPiece = 8u << 20;

} // namespace

// Uses lstat, so a symbolic link gives nullopt even when it leads to a regular file, as does a
// folder.
std::optional<LocalStatus> StatLocal(const fs::path &file)
{
    struct stat st{};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return LocalStatus{uint64_t(st.st_size), int64_t(st.st_mtim.tv_sec)};
}

// Folds errno into a few causes above kLocalErrorBase: ENOENT gives base + 2, and a value not
// listed gives base + 1.
uint16_t LocalErrorOf(int e)
{
    int cause = 1; // generic
    switch (e) {
    case ENOENT: cause = 2; break;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: case EISDIR: cause = 3; break;
    case EMFILE: case ENFILE: cause = 4; break;
    case EACCES: case EPERM: case EROFS: case EEXIST: cause = 5; break;
    case ESPIPE: case EINVAL: cause = 9; break;
    case EIO: cause = 10; break;
    case ETXTBSY: case EBUSY: cause = 11; break;
    case ENOSPC: case EDQUOT: case EFBIG: cause = 13; break;
    default: break;
    }
    return uint16_t(kLocalErrorBase + cause);
}

// An object destroyed without close() counts as a failed transfer, so what it received is dropped.
LocalFile::~LocalFile()
{
    if (m_fd >= 0)
        discard();
}

bool LocalFile::fail(int e)
{
    m_error = LocalErrorOf(e);
    return false;
}

bool LocalFile::openRead(const fs::path &file)
{
    m_error = 0;
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP, which becomes cause 3.
    m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0)
        return fail(errno);
    // Read from start to end: the system may read ahead further.
    (void)::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool LocalFile::openReceive(const fs::path &target, bool resume)
{
    m_error = 0;
    m_receiving = true;
    m_target = target;
    std::error_code ec;
    // The result is ignored because a folder that could not be made shows up as the error of the
    // open below.
    fs::create_directories(target.parent_path(), ec);
    if (resume) {
        m_fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return fail(errno);
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0)
            return fail(errno);
        m_resumed = true;
        // Counting starts at the old end: resuming at 5 MiB, the first write-out starts once the
        // position reaches 13 MiB.
        m_resumeFrom = m_writeAt = m_writebackFrom = uint64_t(end);
        return true;
    }
    // The temporary file sits in the target's own folder because rename() cannot cross file
    // systems.
    std::string name = (target.parent_path() / (std::string(".").append(target.filename().string()) + ".partXXXXXX")).string();
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return fail(errno);
    ::fchmod(m_fd, 0600);
    m_temporary = name;
    return true;
}

long LocalFile::read(std::span<uint8_t> into)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, into.data(), into.size());
        if (n >= 0)
            return long(n);
        if (errno != EINTR)
            return fail(errno), -1;
    }
}

bool LocalFile::write(std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error is reported as a full disk; retrying it
        // could loop for ever.
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        bytes = bytes.subspan(size_t(n));
        m_writeAt += uint64_t(n);
    }
    if (m_receiving && m_writeAt - m_writebackFrom >= kWritebackPiece)
        startWriteback();
    return true;
}

// Starts the write-out without waiting for it; close() still syncs the whole file, so this
// only moves the work earlier.
void LocalFile::startWriteback()
{
    (void)::sync_file_range(m_fd, off64_t(m_writebackFrom), off64_t(m_writeAt - m_writebackFrom), SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_writeAt;
}

bool LocalFile::seek(uint64_t position) { return ::lseek(m_fd, off_t(position), SEEK_SET) >= 0 || fail(errno); }

bool LocalFile::close()
{
    // Closing again, or after discard(), succeeds and does nothing.
    if (m_fd < 0)
        return true;
    bool ok = !m_receiving || ::fsync(m_fd) == 0 || fail(errno);
    // The temporary file is the owner's alone until it is whole; then it gets the mode any new
    // file of the user gets.
    if (ok && !m_temporary.empty() && ::fchmod(m_fd, newFileMode()) != 0)
        ok = fail(errno);
    // The descriptor is closed even after a failure, but the first error's code is kept.
    if (::close(m_fd) != 0 && ok)
        ok = fail(errno);
    m_fd = -1;
    if (!m_temporary.empty()) {
        // The target's name goes to the new file only now; a link standing there is replaced,
        // never followed.
        if (ok && ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            ok = fail(errno);
        if (!ok)
            ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    return ok;
}

void LocalFile::discard()
{
    // The cut needs the open descriptor, so it comes before the close.
    if (m_resumed && m_fd >= 0)
        (void)::ftruncate(m_fd, off_t(m_resumeFrom));
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

int64_t ValidateTimeStamp(int64_t date)
{
    constexpr int64_t k1980 = 315532800;
    return date < k1980 ? int64_t(std::time(nullptr)) : date;
}

bool SetFileDate(const fs::path &file, int64_t hostDate)
{
    const int64_t date = ValidateTimeStamp(hostDate);
    auto setBoth = [&](int64_t seconds) {
        const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
        return ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    if (setBoth(date)) {
        // The date is read back, and up to 60 seconds of difference is accepted; beyond that the
        // file gets the current time and the result is false.
        const auto st = StatLocal(file);
        if (st && std::llabs(st->modified - date) <= 60)
            return true;
    }
    return setBoth(int64_t(std::time(nullptr))) && false;
}

bool MatchesFileTime(int64_t hostDate, const fs::path &file)
{
    struct stat st{};
    if (::lstat(file.c_str(), &st) != 0)
        return false;
    // st_ctim is the last inode change, not a creation time. It counts only within a second of the
    // modification: host date 1000 matches times 999 and 1000, but not 990 and 1000.
    const int64_t modified = st.st_mtim.tv_sec, created = st.st_ctim.tv_sec;
    return hostDate == modified || (hostDate == created && std::llabs(modified - hostDate) <= 1);
}

} // namespace transfer
