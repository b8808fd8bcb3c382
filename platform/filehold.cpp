// Whole-file holds; see filehold.h.
#include "platform/filehold.h"

#include <cerrno>
#include <sys/file.h>

namespace platform {

bool holdWholeFile(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace platform
