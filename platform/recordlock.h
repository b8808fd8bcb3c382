// Byte-range locks on an open file description (Linux "OFD" record locks), the base of the
// named locks and of the holder count of shared memory blocks. The kernel drops them when the
// last descriptor of the description closes, so a holder that dies, even by SIGKILL, never
// leaves one behind; unlike classic fcntl locks they also exclude two descriptions of one
// process from each other.
#pragma once

#include <chrono>
#include <sys/types.h>

namespace platform::detail {

enum class RangeLock { Shared, Exclusive };

// Takes the lock at once or answers false when another description holds a conflicting one.
// Taking a range this description already holds changes its kind in one step.
// Throws std::system_error on any other failure.
bool tryLockRange(int fd, RangeLock kind, off_t start, off_t length);

// As tryLockRange, retrying until the deadline; false when the deadline passed. The kernel has
// no timed wait for record locks, so this polls, every millisecond at first and at most every
// 10 ms, and tries a last time at the deadline itself.
bool lockRangeUntil(int fd, RangeLock kind, off_t start, off_t length,
                    std::chrono::steady_clock::time_point deadline);

void unlockRange(int fd, off_t start, off_t length);

} // namespace platform::detail
