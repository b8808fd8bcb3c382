// Open-file-description record locks with a deadline.
#include "platform/recordlock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <thread>

namespace platform::detail {
namespace {

bool setLock(int fd, short type, off_t start, off_t length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    // l_pid must be 0 for open-file-description locks.
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw std::system_error(errno, std::generic_category(),
                                "record lock on descriptor " + std::to_string(fd));
    }
}

} // namespace

bool tryLockRange(int fd, RangeLock kind, off_t start, off_t length)
{
    return setLock(fd, kind == RangeLock::Exclusive ? F_WRLCK : F_RDLCK, start, length);
}

bool lockRangeUntil(int fd, RangeLock kind, off_t start, off_t length,
                    std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    auto pause = 1ms;
    for (;;) {
        if (tryLockRange(fd, kind, start, length))
            return true;
        auto now = steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, milliseconds(10));
    }
}

void unlockRange(int fd, off_t start, off_t length)
{
    setLock(fd, F_UNLCK, start, length);
}

} // namespace platform::detail
