// The per-process log; see InetLog.h.
#include "support/InetLog.h"

#include "support/AuxPaths.h"
#include "support/StrPrintf.h"

#include "platform/paths.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace support {

std::string FormLogFName(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    EndingBSlash(path, true);
    return path + StrPrintf("%.*s%u%s", int(name.size()), name.data(), unsigned(::getpid()), ".log");
}

void WriteInetLog(const char *fmt, ...)
{
    static std::mutex mutex;
    static FILE *log = nullptr;
    std::lock_guard lock(mutex);
    if (!log) {
        try {
            log = std::fopen(FormLogFName(platform::paths::runtimeDir().string(), "inetlog_").c_str(), "w");
        } catch (const std::exception &) {
            log = nullptr; // no private folder: nothing is logged
        }
        if (!log)
            return;
        std::setvbuf(log, nullptr, _IONBF, 0);
    }
    va_list args;
    va_start(args, fmt);
    std::vfprintf(log, fmt, args);
    va_end(args);
}

} // namespace support
