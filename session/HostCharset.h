// The host's character set for file names, patterns and listings: two 256-byte tables over
// the PC's OEM code page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace session {

extern const std::array<uint8_t, 256> kPcToHost;
extern const std::array<uint8_t, 256> kHostToPc;

// ANSI text -> OEM -> host bytes.
std::string ansiToHost(std::string_view ansi);
// Host bytes -> OEM -> ANSI; dollarToUnderscore turns '$' into '_' between the steps.
std::string hostToAnsi(std::string_view host, bool dollarToUnderscore = false);

} // namespace session
