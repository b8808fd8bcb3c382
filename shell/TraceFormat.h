// The texts of times, dates and sizes that the trace files carry.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace app {

// "%u:%u:%u, %03u": hours, minutes, seconds, milliseconds. Hours are not limited, so the text
// stays right in runs of any length.
std::string FormatMsecTime(uint64_t milliseconds);
// "%d-%m-%Y (%H:%M:%S)" of the local time.
std::string FormatTraceDate(time_t when);
// "%lu bytes"; above 1024 bytes "%lu KBytes"; above 1 MiB "%lu MBytes", in whole units.
std::string FormatSizeText(uint64_t bytes);

} // namespace app
