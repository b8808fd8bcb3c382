// The trace sink of the session wire.
#include "session/SessionTrace.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace session {
namespace {

TraceSink &sink()
{
    static TraceSink s;
    return s;
}

TraceSwitch &traceSwitch()
{
    static TraceSwitch on;
    return on;
}

void write(std::string_view text)
{
    if (sink())
        sink()(text);
}

} // namespace

TraceSink setTraceSink(TraceSink s)
{
    TraceSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

TraceSwitch setTraceSwitch(TraceSwitch on)
{
    TraceSwitch old = std::move(traceSwitch());
    traceSwitch() = std::move(on);
    return old;
}

bool isTracing() { return traceSwitch() && traceSwitch()(); }

void trace(const char *format, ...)
{
    if (!isTracing())
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    write(text);
}

void traceHexDump(std::string_view title, const uint8_t *bytes, size_t length)
{
    if (!isTracing())
        return;
    std::string text(title);
    char cell[8];
    for (size_t i = 0; i < length; ++i) {
        if (i % 16 == 0)
            text += '\n';
        std::snprintf(cell, sizeof cell, "%02x ", bytes[i]);
        text += cell;
    }
    write(text);
}

} // namespace session
