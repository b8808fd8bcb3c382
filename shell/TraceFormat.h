// Small formatters that callers put into their trace lines, and the texts of times, dates and
// sizes the trace files carry.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace app {

// "%u:%u:%u, %03u": hours, minutes, seconds, milliseconds. Hours are not limited, so the text
// stays right in runs of any length.
std::string FormatMsecTime(uint64_t milliseconds);
// "%d-%m-%Y (%H:%M:%S)" of the local time.
std::string FormatTraceDate(time_t when);
// "%lu bytes"; above 1024 bytes "%lu KBytes"; above 1 MiB "%lu MBytes", in whole units.
std::string FormatSizeText(uint64_t bytes);

// "%s%s=0x%08x (%d)" and the siblings for a word, a byte and a flag. Prefix "\n" when none is
// given, name "????" when none.
std::string FormatNamedDword(std::string_view name, uint32_t value, std::string_view prefix = {});
std::string FormatNamedWord(std::string_view name, uint16_t value, std::string_view prefix = {});
std::string FormatNamedByte(std::string_view name, uint8_t value, std::string_view prefix = {});
std::string FormatNamedFlag(std::string_view name, bool value, std::string_view prefix = {});

} // namespace app
