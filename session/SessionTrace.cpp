// The trace sink of the session wire.
#include "session/SessionTrace.h"

#include "support/DbgTrace.h"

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
bool g_tracing = false;

void write(std::string_view text)
{
    if (sink())
        sink()(text);
    else
        DbgTracer("%.*s", int(text.size()), text.data());
}

} // namespace

TraceSink setTraceSink(TraceSink s)
{
    TraceSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

void setTracing(bool on) { g_tracing = on; }
bool isTracing() { return g_tracing; }

void trace(const char *format, ...)
{
    if (!g_tracing)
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
    if (!g_tracing)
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
