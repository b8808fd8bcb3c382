// The system's monotonic clock for the session wire.
#include "session/Clock.h"

#include <poll.h>

#include <thread>

namespace session {

uint64_t SteadyClock::nowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void SteadyClock::idle(std::chrono::milliseconds slice, int socket)
{
    if (slice.count() <= 0)
        return;
    if (socket < 0) {
        std::this_thread::sleep_for(slice);
        return;
    }
    pollfd p{socket, POLLIN, 0};
    ::poll(&p, 1, int(slice.count()));
}

} // namespace session
