// Exact reads and writes over a connected socket. Every wait goes through poll with what is
// left of the limit, and the transfers themselves never block.
#include "dbclient/Wire.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace qdb {
namespace {

std::atomic<int32_t> g_waitLimitMs {kDefaultWaitMs};

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for events or the limit has passed since start: 0 when ready, else
// the errno (ETIMEDOUT for the limit).
int waitReady(int fd, short events, Clock::time_point start, int32_t limitMs)
{
    for (;;) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        const int left = int(limitMs - spent.count());
        if (left <= 0)
            return ETIMEDOUT;
        pollfd p {fd, events, 0};
        int ready = ::poll(&p, 1, left);
        if (ready > 0)
            return 0;
        if (ready == 0)
            return ETIMEDOUT;
        if (errno != EINTR)
            return errno;
    }
}

// One transfer function for both directions: the limit restarts whenever bytes move.
template <class Move> IoResult moveAll(int fd, short events, size_t size, Move move)
{
    const int32_t limit = waitLimitMs();
    size_t done = 0;
    auto lastProgress = Clock::now();
    while (done < size) {
        if (int error = waitReady(fd, events, lastProgress, limit))
            return {IoStatus::Error, done, error};
        ssize_t n = move(done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n < 0)
            return {IoStatus::Error, done, errno};
        if (n == 0)
            return {IoStatus::Closed, done, 0};
        done += size_t(n);
        lastProgress = Clock::now();
    }
    return {IoStatus::Ok, done, 0};
}

} // namespace

int32_t waitLimitMs() { return g_waitLimitMs.load(); }

int32_t setWaitLimitMs(int32_t milliseconds)
{
    return g_waitLimitMs.exchange(milliseconds > 0 ? milliseconds : kDefaultWaitMs);
}

IoResult connectWithin(int fd, const void *address, unsigned addressLength)
{
    const auto start = Clock::now();
    // A non-blocking connect, so that a full accept queue costs the limit and no more.
    int rc;
    do
        rc = ::connect(fd, static_cast<const sockaddr *>(address), socklen_t(addressLength));
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return {IoStatus::Ok, 0, 0};
    if (errno != EINPROGRESS)
        return {IoStatus::Error, 0, errno};
    if (int error = waitReady(fd, POLLOUT, start, waitLimitMs()))
        return {IoStatus::Error, 0, error};
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    return error ? IoResult {IoStatus::Error, 0, error} : IoResult {IoStatus::Ok, 0, 0};
}

IoResult sendAll(int fd, std::span<const uint8_t> data)
{
    return moveAll(fd, POLLOUT, data.size(), [&](size_t done) {
        return ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

IoResult recvExact(int fd, std::span<uint8_t> data)
{
    return moveAll(fd, POLLIN, data.size(), [&](size_t done) {
        return ::recv(fd, data.data() + done, data.size() - done, MSG_DONTWAIT);
    });
}

} // namespace qdb
