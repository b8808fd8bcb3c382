// The session wire's one trace call. The program puts its trace file and trace switch here;
// nothing is formatted while the switch is off, and without one tracing is off.
#pragma once

#include <functional>
#include <string_view>

namespace session {

using TraceSink = std::function<void(std::string_view text)>;
using TraceSwitch = std::function<bool()>;

// Replaces the sink and returns the previous one; without a sink the lines go nowhere.
TraceSink setTraceSink(TraceSink sink);
// Replaces the switch, asked before every line; returns the previous one.
TraceSwitch setTraceSwitch(TraceSwitch on);
bool isTracing();

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Bytes as hex lines of 16 under a title.
void traceHexDump(std::string_view title, const uint8_t *bytes, size_t length);

} // namespace session
