/*
 * Reads the line in slices of at most 50 ms and discards the bytes, until a quiet spell, the
 * deadline, a read error or the pump ends the loop.
 */
#include "transfer/LineDrain.h"

#include <algorithm>
#include <chrono>

namespace transfer {

size_t DrainLine(SerialLine &line, int quietMs, int maxMs, const std::function<bool()> &pump)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(maxMs);
    constexpr int kSliceMs = 50; // the user's events run between slices
    size_t dropped = 0;
    uint8_t buffer[4096];
    for (auto quietSince = Clock::now(); Clock::now() < end;) {
        if (pump && !pump())
            break;
        const int n = line.read(buffer, sizeof buffer, std::min(kSliceMs, quietMs));
        if (n < 0)
            break;
        if (n > 0) {
            dropped += size_t(n);
            // Each arrival restarts the quiet time but leaves the deadline alone, so a steady
            // sender cannot hold the loop.
            quietSince = Clock::now();
        } else if (Clock::now() - quietSince >= std::chrono::milliseconds(quietMs)) {
            break;
        }
    }
    return dropped;
}

} // namespace transfer
