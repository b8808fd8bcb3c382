// getrandom(2) wrapper: retries on interruption and short reads until the span is full.
#include "session/crypt/system_random.h"

#include "platform/bytes.h"

#include <cerrno>
#include <system_error>

#include <sys/random.h>

namespace session::crypt {

void fillRandom(std::span<uint8_t> out)
{
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        done += size_t(n);
    }
}

uint32_t randomBelow(uint32_t bound)
{
    // Values in the incomplete top range would favour small results; draw again.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        uint8_t b[4];
        fillRandom(b);
        uint32_t v = platform::loadLe32(b);
        if (v < limit)
            return v % bound;
    }
}

} // namespace session::crypt
