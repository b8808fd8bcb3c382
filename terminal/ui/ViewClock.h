// The view's millisecond clock for its time rules (activation reports, clicks, blinking).
#pragma once

#include <chrono>
#include <cstdint>

namespace terminal::ui {

inline uint64_t nowMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace terminal::ui
