// A copy of a socket under a number of FD_SETSIZE or more, where an fd_set cannot reach: code
// that still builds one writes past it (which the sanitizers report) or refuses the socket.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>

namespace sessiontest {

// The copy's number, or -1 when this process may not hold that many descriptors; the caller
// closes the original when it wants only the copy.
inline int HighDescriptor(int fd)
{
    constexpr rlim_t kWanted = FD_SETSIZE + 64;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < kWanted && limit.rlim_max >= kWanted) {
        limit.rlim_cur = kWanted;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    return ::fcntl(fd, F_DUPFD_CLOEXEC, FD_SETSIZE + 8);
}

} // namespace sessiontest
