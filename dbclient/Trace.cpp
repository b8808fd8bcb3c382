// Trace state shared by all threads of the process.
#include "dbclient/Trace.h"

#include "dbclient/RuntimeFolder.h"

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace qdb::trace {
namespace {

struct State {
    std::mutex lock;
    bool on = false;
    std::string debugFolder; // global_szDebugFilePath
    std::string tempFolder;  // global_szTempFilePath
    int fd = -1;             // opened at the first line, kept until the process ends
};

State &state()
{
    static State s;
    return s;
}

void openFile(State &s)
{
    std::string folder = s.debugFolder.empty() ? runtimeFolder() : s.debugFolder;
    if (folder.empty())
        return;
    char name[512];
    std::snprintf(name, sizeof name, "%s/%s%u%s", folder.c_str(), "qhlog_", unsigned(::getpid()),
                  ".log");
    s.fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

__attribute__((format(printf, 2, 0))) void writeLocked(State &s, const char *format, va_list args)
{
    if (!s.on)
        return;
    if (s.fd < 0)
        openFile(s);
    if (s.fd < 0)
        return;
    char text[2048];
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (n > 0)
        (void)!::write(s.fd, text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}

void writeLocked(State &s, const char *format, ...) __attribute__((format(printf, 2, 3)));
void writeLocked(State &s, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    writeLocked(s, format, args);
    va_end(args);
}

} // namespace

void line(const char *format, ...)
{
    State &s = state();
    std::lock_guard guard(s.lock);
    va_list args;
    va_start(args, format);
    writeLocked(s, format, args);
    va_end(args);
}

int setDebugTempPath(int traceOn, const char *traceFolder, const char *tempFolder)
{
    State &s = state();
    std::lock_guard guard(s.lock);
    int previous = s.on ? 1 : 0;
    if (tempFolder && *tempFolder)
        s.tempFolder = tempFolder;
    if (!traceOn) {
        s.on = false;
        return previous;
    }
    if (!s.on) {
        s.on = true;
        if (traceFolder && *traceFolder)
            s.debugFolder = traceFolder;
        writeLocked(s, "SetDebugTempPath(1): global_szDebugFilePath='%s' global_szTempFilePath='%s'\n",
                    s.debugFolder.c_str(), s.tempFolder.c_str());
    } else {
        writeLocked(s, "SetDebugTempPath(2): global_szDebugFilePath='%s' global_szTempFilePath='%s'\n",
                    s.debugFolder.c_str(), s.tempFolder.c_str());
    }
    return previous;
}

std::string tempFolder()
{
    State &s = state();
    std::lock_guard guard(s.lock);
    return s.tempFolder.empty() ? runtimeFolder() : s.tempFolder;
}

} // namespace qdb::trace
