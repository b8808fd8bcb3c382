// The texts of the progress dialog, computed apart from its window: percentages, time to
// go, transfer rates, the clock and the spreading of short messages. All arithmetic is
// 64-bit (128-bit inside), so sizes past 4 GiB and long runs give sound figures.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support::progress {

// 100 x done / all to the nearest whole number, at most 100; 0 when all is 0.
QSC_INET_API unsigned Percent(uint64_t done, uint64_t all);

// "%02u:%02u:%02u" hours (not wrapped at a day), minutes, seconds.
QSC_INET_API std::string TimeSpan(uint64_t seconds);

// Kilobits per second of done bytes in elapsed whole seconds (elapsed > 0), the unit of the
// "[%u Kb/s]" label.
QSC_INET_API uint64_t RateKbits(uint64_t done, uint64_t elapsedSeconds);

// The time-to-go line after elapsed whole seconds: the remaining time of the expected total
// ("%H:%M:%S  "), empty while nothing is done; with rate and at least 1024 bytes done the
// rate follows. Nothing (no change to the line) while no whole second has passed.
QSC_INET_API std::optional<std::string> TimeToGo(uint64_t elapsedSeconds, uint64_t all, uint64_t done, bool rate);

// The clock after elapsed milliseconds: the time left of span while span (non-zero) has not
// run out, else the time elapsed; "%02u:%02u" up to an hour, "%02u:%02u:%02u" above.
QSC_INET_API std::string ClockText(uint64_t elapsedMs, uint64_t spanMs);

// A short text of L lines spread over the six-line message area: ((6-L) mod L)/2 line ends
// before it and (6-L)/L more after each of its line ends.
QSC_INET_API std::string SpreadLines(std::string_view text);

} // namespace support::progress
