// Named locks shared by the instances of one user's session: the semaphores that guard the
// shared blocks and connection set-up ("SHMEM_SMPHR", "QWS_CONNECT_SEMA", ...) and the
// first-instance mutex ("<APP>_First"). Every wait has a time-out, and a lock whose holder
// dies is free again at once.
//
// Each lock is an open-file-description record lock on the file
// <runtimeDir>/locks/<name>.lock. We chose these over robust mutexes in shared memory because
// the kernel alone keeps them: nothing in memory can be left half-initialised or corrupted by a
// dying holder, there is no EOWNERDEAD state to repair, and a lock may be released by any thread
// of the process that took it, as the program's semaphores are. Their one cost is that a timed
// wait polls (see recordlock.h). Descriptors are close-on-exec; a child made by fork alone
// shares the holder's description and keeps the lock while it runs.
//
// All counts the program uses are one, so a lock is a binary semaphore: no counting form.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class NamedLock {
public:
    // Opens the lock of that name, creating its file when missing; the lock is not taken.
    // Names keep their case. Throws std::invalid_argument for an empty or overlong name and
    // std::runtime_error when the lock file cannot be had.
    explicit NamedLock(std::string_view name);
    ~NamedLock(); // releases the lock when this object holds it
    NamedLock(const NamedLock &) = delete;
    NamedLock &operator=(const NamedLock &) = delete;

    const std::string &name() const { return m_name; }

    // Takes the lock when it is free now; "is another instance running" is !tryLock() on the
    // first-instance lock, kept taken for the life of the first instance.
    [[nodiscard]] bool tryLock();
    // Waits at most the time-out; false when it ran out without the lock.
    [[nodiscard]] bool lockFor(std::chrono::milliseconds timeout);
    // Releases the lock; does nothing when this object does not hold it.
    void unlock();

private:
    bool lockUntil(std::chrono::steady_clock::time_point deadline);

    std::string m_name;
    int m_fd = -1;
    // Threads of this process queue here, so that one object behaves as one semaphore whichever
    // thread asks; m_busy covers both held and being taken.
    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_busy = false;
    bool m_held = false;
};

// Holds a NamedLock for a scope when it could be taken within the time-out.
class NamedLockGuard {
public:
    NamedLockGuard(NamedLock &lock, std::chrono::milliseconds timeout)
        : m_lock(lock), m_owns(lock.lockFor(timeout))
    {
    }
    ~NamedLockGuard() { unlock(); }
    NamedLockGuard(const NamedLockGuard &) = delete;
    NamedLockGuard &operator=(const NamedLockGuard &) = delete;

    // False when the wait timed out; the guarded work must then not run.
    bool owns() const { return m_owns; }
    explicit operator bool() const { return m_owns; }

    void unlock()
    {
        if (m_owns)
            m_lock.unlock();
        m_owns = false;
    }

private:
    NamedLock &m_lock;
    bool m_owns;
};

} // namespace platform
