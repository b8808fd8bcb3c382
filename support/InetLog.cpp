// The per-process log; see InetLog.h.
#include "support/InetLog.h"

#include "support/AuxPaths.h"
#include "support/StrPrintf.h"

#include "platform/paths.h"

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

namespace {

struct LogState {
    std::mutex mutex;
    FILE *file = nullptr;
    pid_t owner = 0; // the process the open file is named after
    std::string path;
};

// Made at the first write, which the module object's constructor does, so it outlives the
// module object's last write.
LogState &logState()
{
    static LogState state;
    return state;
}

void closeLog(LogState &s)
{
    if (!s.file)
        return;
    std::fclose(s.file);
    s.file = nullptr;
}

// The file of this process: a child forked from a process with an open log starts its own.
FILE *openLog(LogState &s)
{
    if (s.file && s.owner == ::getpid())
        return s.file;
    closeLog(s);
    try {
        s.path = FormLogFName(platform::paths::runtimeDir().string(), "inetlog_");
    } catch (const std::exception &) {
        return nullptr; // no private folder: nothing is logged
    }
    // Owner-only whatever a file left of that name says, and never through a link.
    const int fd = ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (::fchmod(fd, 0600) != 0 || !(s.file = ::fdopen(fd, "w"))) {
        ::close(fd);
        return nullptr;
    }
    std::setvbuf(s.file, nullptr, _IONBF, 0);
    s.owner = ::getpid();
    return s.file;
}

} // namespace

std::string FormLogFName(std::string_view folder, std::string_view name)
{
    std::string path;
    return CompossePaths(path, folder, StrPrintf("%.*s%u%s", int(name.size()), name.data(), unsigned(::getpid()), ".log"));
}

void WriteInetLog(const char *fmt, ...)
{
    LogState &s = logState();
    std::lock_guard lock(s.mutex);
    FILE *log = openLog(s);
    if (!log)
        return;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(log, fmt, args);
    va_end(args);
}

void RemoveInetLog()
{
    LogState &s = logState();
    std::lock_guard lock(s.mutex);
    const bool own = s.file && s.owner == ::getpid();
    closeLog(s);
    if (own)
        ::unlink(s.path.c_str());
}

} // namespace support
