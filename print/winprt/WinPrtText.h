// The renderer's texts by number (the program's resource texts) and their formatting.
#pragma once

#include <string>

namespace print::winprt {

namespace ids {
inline constexpr unsigned kSpError = 479, kSpAppAbort = 480, kSpUserAbort = 481, kSpOutOfDisk = 482,
                          kSpOutOfMemory = 483, kOtherError = 484, kCommandFailed = 584, kStopJobQuestion = 606,
                          kCancelQuestion = 607, kNotValidCommand = 425;
}

void RegisterWinPrtStrings();
std::string WinPrtText(unsigned id);

} // namespace print::winprt
