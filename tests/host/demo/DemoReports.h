// The demo hosts' report lines on standard output, which the road tests read: "typed", the
// characters decoded (C-escaped and quoted), "from" and the scan codes; "screen" and a name.
#pragma once

#include <string>
#include <string_view>

namespace demohost {

std::string cEscaped(std::string_view text);
// " 1E 9E" for the bytes.
std::string hexBytes(std::string_view bytes);
// One line, flushed at once.
void report(const std::string &line);
// The "typed" line of one read.
std::string typedReport(std::string_view typed, std::string_view codes);

} // namespace demohost
