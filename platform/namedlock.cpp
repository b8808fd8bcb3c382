// Named locks over record locks on files in the runtime folder.
#include "platform/namedlock.h"

#include "platform/ipcname.h"
#include "platform/paths.h"
#include "platform/recordlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The byte of the lock file that carries the lock; the file itself stays empty.
constexpr off_t kLockByte = 0;

int openLockFile(const std::string &name)
{
    std::filesystem::path dir = paths::runtimeDir() / "locks";
    paths::ensurePrivateDir(dir);
    // Lock files are never removed: removing one while another process opens it would give
    // two lock files of one name.
    std::filesystem::path file = dir / (detail::encodeIpcName(name) + ".lock");
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("lock \"" + name + "\": cannot open " + file.string() + ": " +
                                 std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        throw std::runtime_error("lock \"" + name + "\": " + file.string() +
                                 " is not a file of this user");
    }
    return fd;
}

} // namespace

NamedLock::NamedLock(std::string_view name) : m_name(name), m_fd(openLockFile(m_name)) {}

NamedLock::~NamedLock()
{
    unlock();
    ::close(m_fd);
}

bool NamedLock::tryLock()
{
    return lockUntil(std::chrono::steady_clock::now());
}

bool NamedLock::lockFor(std::chrono::milliseconds timeout)
{
    return lockUntil(std::chrono::steady_clock::now() + timeout);
}

bool NamedLock::lockUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lk(m_mutex);
    if (!m_free.wait_until(lk, deadline, [this] { return !m_busy; }))
        return false;
    m_busy = true;
    lk.unlock();

    bool got = false;
    try {
        got = detail::lockRangeUntil(m_fd, detail::RangeLock::Exclusive, kLockByte, 1, deadline);
    } catch (...) {
        lk.lock();
        m_busy = false;
        m_free.notify_one();
        throw;
    }

    lk.lock();
    m_held = got;
    if (!got) {
        m_busy = false;
        m_free.notify_one();
    }
    return got;
}

void NamedLock::unlock()
{
    std::lock_guard lk(m_mutex);
    if (!m_held)
        return;
    detail::unlockRange(m_fd, kLockByte, 1);
    m_held = false;
    m_busy = false;
    m_free.notify_one();
}

} // namespace platform
