// Trace lines and debug questions; see DbgTrace.h.
#include "support/DbgTrace.h"

#include "support/AuxPaths.h"
#include "support/CWork4WTS.h"
#include "support/LibraryBoxes.h"
#include "support/StrPrintf.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

constexpr size_t kMaxTempPath = 260;

struct TraceState {
    std::mutex mutex;
    std::string fileName;
    bool on = false;
};

TraceState &traceState()
{
    static TraceState state;
    return state;
}

} // namespace

void _SetTrzName(const char *name)
{
    TraceState &s = traceState();
    std::lock_guard lock(s.mutex);
    s.on = name && *name;
    if (s.on)
        s.fileName = name;
}

void SetTrzName(const std::string *name)
{
    _SetTrzName(name ? name->c_str() : nullptr);
}

std::string FmtTimeStamp(std::optional<time_t> when)
{
    const time_t t = when.value_or(std::time(nullptr));
    struct tm local {};
    char buf[48] = {};
    if (::localtime_r(&t, &local))
        std::strftime(buf, sizeof buf, "%d-%m-%Y (%H:%M:%S", &local);
    if (when)
        return std::string(buf) + ")";
    // A running counter, not the clock's milliseconds: it orders lines within one second.
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    return std::string(buf) + StrPrintf(":%03u)", unsigned(ticks % 1000));
}

void DbgTracer(const std::string &path, const char *fmt, va_list args)
{
    if (path.empty() || !fmt || !*fmt)
        return;
    {
        TraceState &s = traceState();
        std::lock_guard lock(s.mutex);
        if (!s.on)
            return;
    }
    while (*fmt == '\n')
        ++fmt;
    std::string line = StrPrintf("%s[%s][Thread=%08X]", "\n", FmtTimeStamp().c_str(), unsigned(::gettid()));
    line += StrVPrintf(fmt, args);
    // One open-write-close per line: lines of other threads and processes may interleave
    // between lines, never inside one.
    if (FILE *f = std::fopen(path.c_str(), "a")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

void DbgTracer(const char *fmt, ...)
{
    if (!fmt)
        return;
    std::string path;
    {
        TraceState &s = traceState();
        std::lock_guard lock(s.mutex);
        path = s.fileName;
    }
    va_list args;
    va_start(args, fmt);
    DbgTracer(path, fmt, args);
    va_end(args);
}

std::string &FormPresoTrzFname(std::string &out, std::string_view name)
{
    std::string folder;
    CWork4WTS::GetTempPathA(kMaxTempPath, folder);
    return CompossePaths(out, folder, name);
}

int DbgYesNoMsgBox(std::string_view text, unsigned type, unsigned)
{
    // What it asks is the user's to answer: the debug messages' switch decides nothing for it.
    return ShowLibraryBox(std::string(text), type);
}
