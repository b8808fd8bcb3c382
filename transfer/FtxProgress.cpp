/*
 * Works out the progress figures with integer arithmetic alone and keeps no state, so each result
 * depends only on the arguments.
 */
#include "transfer/FtxProgress.h"

#include <algorithm>

namespace transfer {

uint16_t ListResultCode(uint16_t lastResult, bool canceled)
{
    constexpr uint16_t kCanceled = 500, kOther = 501;
    switch (lastResult) {
    case 0:
        return canceled ? kCanceled : 0;
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
        return uint16_t(kCanceled + lastResult);
    default:
        return canceled ? kCanceled : kOther;
    }
}

int FtxPercent(uint64_t shown, uint64_t total)
{
    if (total == 0)
        return 0;
    // Large totals divide first, so the product cannot overflow. The rounded divisor can
    // overshoot: 1099 of 1099 gives 1099 / 10 = 109, which the clamp makes 100.
    const uint64_t p = total <= 100 ? shown * 100 / total : shown / (total / 100);
    return int(std::min<uint64_t>(p, 100));
}

uint32_t FtxBitsPerSecond(uint64_t done, uint64_t resumed, uint64_t elapsedMs)
{
    if (elapsedMs == 0 || done <= resumed)
        return 0;
    return uint32_t(std::min<uint64_t>((done - resumed) * 8000 / elapsedMs, UINT32_MAX));
}

uint64_t FtxSecondsLeft(uint64_t elapsedSeconds, uint64_t promptSeconds, int percent)
{
    if (percent <= 0)
        return 0;
    const uint64_t s = elapsedSeconds > promptSeconds ? elapsedSeconds - promptSeconds : 0;
    // The whole time is projected from the share done: 30 s at 25 percent gives 120 s, so 90 s are
    // left.
    const uint64_t whole = 100 * s / uint64_t(percent);
    return whole > s ? whole - s : s - whole;
}

} // namespace transfer
