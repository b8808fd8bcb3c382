// Shared memory blocks over files of the runtime folder, with their holders counted by record
// locks.
//
// Two lock bytes of the block's own object: the door (byte 0), held exclusively for the few
// steps of an open or a close, and the holders byte (byte 1), held shared by every process
// that has the block open. An opener at the door that can take the holders byte exclusively
// knows that nobody holds the block, so its content is gone as it would be on the last close,
// even when the last holders were killed before they could clean up.
#include "platform/sharedmem.h"

#include "platform/ipcname.h"
#include "platform/paths.h"
#include "platform/recordlock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

using detail::RangeLock;

constexpr off_t kDoorByte = 0;
constexpr off_t kHoldersByte = 1;
// The door is held for microseconds; a holder stopped at the door (SIGSTOP) must not hang us.
constexpr auto kDoorTimeout = std::chrono::seconds(5);
// An opener that finds the name replaced under it (a last holder removed it meanwhile) starts
// again; more than a few rounds means something else is wrong.
constexpr int kMaxOpenRounds = 8;

class BlockError : public std::runtime_error {
public:
    BlockError(const std::string &name, const std::string &what)
        : std::runtime_error("shared block \"" + name + "\": " + what)
    {
    }
};

std::string systemError(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

std::string octalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

bool sameObject(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the object we have open: a last holder may have removed the
// name between our open and our reaching the door.
bool nameLeadsTo(const std::string &systemName, int fd)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(systemName.c_str(), &b) == 0 && sameObject(a, b);
}

// The folder of the blocks' files: private, as the runtime folder is.
std::string blockFile(std::string_view name)
{
    const std::filesystem::path folder = paths::runtimeDir() / "shm";
    paths::ensurePrivateDir(folder);
    return (folder / detail::encodeIpcName(name)).string();
}

bool enterDoor(int fd)
{
    return detail::lockRangeUntil(fd, RangeLock::Exclusive, kDoorByte, 1,
                                  std::chrono::steady_clock::now() + kDoorTimeout);
}

} // namespace

SharedMemory::SharedMemory(std::string_view name, size_t size)
    : m_name(name),
      m_systemName(blockFile(name)),
      m_size(size)
{
    if (size == 0 || size > kMaxSize)
        throw std::invalid_argument("shared block \"" + m_name + "\": size " + std::to_string(size) +
                                    " is not between 1 and " + std::to_string(kMaxSize));

    for (int round = 0; round < kMaxOpenRounds && m_fd < 0; ++round) {
        int fd = ::open(m_systemName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw BlockError(m_name, systemError(("cannot open " + m_systemName).c_str()));
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            throw BlockError(m_name, systemError("cannot inspect it"));
        }
        // The folder is the user's alone, so this is a file the user changed by hand.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
            ::close(fd);
            throw BlockError(m_name, m_systemName + " belongs to user " + std::to_string(st.st_uid) +
                                         " with mode " + octalMode(st.st_mode) +
                                         ", not to this user alone");
        }
        try {
            if (!enterDoor(fd))
                throw BlockError(m_name, "another process has been opening or closing it for " +
                                             std::to_string(kDoorTimeout.count()) + " s");
            if (!nameLeadsTo(m_systemName, fd)) {
                ::close(fd); // also leaves the door
                continue;
            }
            if (detail::tryLockRange(fd, RangeLock::Exclusive, kHoldersByte, 1)) {
                // Nobody holds it: whatever it holds is left over; start from zeros.
                if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, off_t(size)) != 0)
                    throw BlockError(m_name, systemError("cannot size it"));
                m_createdNew = true;
            } else {
                if (::fstat(fd, &st) != 0)
                    throw BlockError(m_name, systemError("cannot inspect it"));
                if (size_t(st.st_size) != size)
                    throw BlockError(m_name, "it is " + std::to_string(st.st_size) + " bytes, not " +
                                                 std::to_string(size));
            }
            // Only holders' shared locks can be on the byte while we are at the door.
            if (!detail::tryLockRange(fd, RangeLock::Shared, kHoldersByte, 1))
                throw BlockError(m_name, "cannot join its holders");
            detail::unlockRange(fd, kDoorByte, 1);
        } catch (...) {
            ::close(fd);
            throw;
        }
        m_fd = fd;
    }
    if (m_fd < 0)
        throw BlockError(m_name, "its name kept being replaced while opening it");

    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED) {
        std::string why = systemError("cannot map it");
        close();
        throw BlockError(m_name, why);
    }
    m_data = static_cast<uint8_t *>(p);
}

SharedMemory::~SharedMemory()
{
    close();
}

SharedMemory::SharedMemory(SharedMemory &&other) noexcept
    : m_name(std::move(other.m_name)),
      m_systemName(std::move(other.m_systemName)),
      m_size(std::exchange(other.m_size, 0)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_createdNew(other.m_createdNew)
{
}

SharedMemory &SharedMemory::operator=(SharedMemory &&other) noexcept
{
    if (this != &other) {
        close();
        m_name = std::move(other.m_name);
        m_systemName = std::move(other.m_systemName);
        m_size = std::exchange(other.m_size, 0);
        m_fd = std::exchange(other.m_fd, -1);
        m_data = std::exchange(other.m_data, nullptr);
        m_createdNew = other.m_createdNew;
    }
    return *this;
}

void SharedMemory::close() noexcept
{
    if (m_data)
        ::munmap(m_data, m_size);
    m_data = nullptr;
    if (m_fd < 0)
        return;
    // The last holder removes the file so that nothing stays behind; when the door cannot
    // be had, the name stays and the next opener finds it unheld and starts it afresh.
    try {
        if (enterDoor(m_fd)) {
            detail::unlockRange(m_fd, kHoldersByte, 1);
            if (detail::tryLockRange(m_fd, RangeLock::Exclusive, kHoldersByte, 1) &&
                nameLeadsTo(m_systemName, m_fd))
                ::unlink(m_systemName.c_str());
        }
    } catch (const std::exception &) {
        // Closing must not fail; closing the descriptor below drops every lock anyway.
    }
    ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
