// The session wire's one trace call. Lines go to a sink, the program's trace file through the
// support library unless a test or the shell puts its own there; nothing is formatted while
// tracing is off.
#pragma once

#include <functional>
#include <string_view>

namespace session {

using TraceSink = std::function<void(std::string_view text)>;

// Replaces the sink (an empty one restores the trace file) and returns the previous one.
TraceSink setTraceSink(TraceSink sink);
// The trace facility's switch; off at start.
void setTracing(bool on);
bool isTracing();

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Bytes as hex lines of 16 under a title.
void traceHexDump(std::string_view title, const uint8_t *bytes, size_t length);

} // namespace session
