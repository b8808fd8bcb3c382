// The renderer's texts by number (the program's resource texts) and their formatting.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace print::winprt {

namespace ids {
inline constexpr unsigned kSpError = 479, kSpAppAbort = 480, kSpUserAbort = 481, kSpOutOfDisk = 482,
                          kSpOutOfMemory = 483, kOtherError = 484, kCommandFailed = 584, kStopJobQuestion = 606,
                          kCancelQuestion = 607, kNotValidCommand = 425,
                          kProgressTitleFormat = 457, kFileLines = 3016, kFileRecordCount = 3017, kFile = 3019,
                          kFileRecords = 3020, kDocument = 3021, kFromLine = 3022, kPageActions = 3018,
                          kProgressTitle = 62025;
}

void RegisterWinPrtStrings();
std::string WinPrtText(unsigned id);

// A printf format of the renderer's own texts (never a host's) filled in.
std::string FormatText(const std::string &format, auto... args)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(nullptr, 0, format.c_str(), args...);
    std::string out(size_t(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format.c_str(), args...);
#pragma GCC diagnostic pop
    return out;
}

} // namespace print::winprt
