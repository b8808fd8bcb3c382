/*
 * Plain arithmetic on byte counts and times, without any state, with the cases that would divide
 * by zero answered first.
 */
#include "transfer/TransferFigures.h"

#include "transfer/ZmodemProgress.h"

#include <algorithm>
#include <cstdio>

namespace transfer {

uint64_t bitsPerSecond(uint64_t bytes, double seconds)
{
    return seconds > 0 ? uint64_t(double(bytes) * 10 / seconds) : 0;
}

uint64_t secondsLeft(double elapsed, uint64_t position, uint64_t length)
{
    if (position == 0 || position >= length || elapsed <= 0)
        return 0;
    // After 10 seconds with 250 of 1000 bytes done, 10 * 750 / 250 gives 30 seconds.
    return uint64_t(elapsed * double(length - position) / double(position));
}

int percentDone(uint64_t position, uint64_t length)
{
    if (length == 0 || length == ZmodemProgress::kUnknownLength)
        return 0;
    // The clamp keeps 1200 of 1000 bytes at 100.
    return int(std::min<uint64_t>(position, length) * 100 / length);
}

std::string clockText(uint64_t seconds)
{
    char buf[32];
    // 3725 seconds give "01:02:05"; from 100 hours on the first field grows wider.
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    return buf;
}

} // namespace transfer
