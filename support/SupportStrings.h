// The support library's own texts by number (English), looked up in the platform's string
// tables under the support module; the table is added on first use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace support::strings {

inline constexpr uint32_t kWindowsFileMissing = 572;
inline constexpr uint32_t kRelativePathConverted = 573;
inline constexpr uint32_t kViewReleaseNotes = 4054;

// The text of the number with each conversion ("%s", "%u", "%02u", ...) replaced by the next
// argument, which the caller has formatted already; the text itself is never a printf format.
std::string text(uint32_t id, std::initializer_list<std::string_view> args = {});

} // namespace support::strings
