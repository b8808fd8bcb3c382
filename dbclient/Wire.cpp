// Exact reads and writes over a connected socket.
#include "dbclient/Wire.h"

#include <cerrno>
#include <sys/socket.h>

namespace qdb {

IoResult sendAll(int fd, std::span<const uint8_t> data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {IoStatus::Error, done, errno};
        if (n == 0)
            return {IoStatus::Closed, done, 0};
        done += size_t(n);
    }
    return {IoStatus::Ok, done, 0};
}

IoResult recvExact(int fd, std::span<uint8_t> data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::recv(fd, data.data() + done, data.size() - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {IoStatus::Error, done, errno};
        if (n == 0)
            return {IoStatus::Closed, done, 0};
        done += size_t(n);
    }
    return {IoStatus::Ok, done, 0};
}

} // namespace qdb
