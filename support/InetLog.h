// The library's own log of this process, "inetlog_<pid>.log" (mode 0600) in the private
// runtime folder; the library writes a line when it is loaded and when it is unloaded, and
// removes the file then: it only tells about a process that is still running (or died).
#pragma once

#include <string>
#include <string_view>

namespace support {

// folder, one separator, name, the process id and ".log".
std::string FormLogFName(std::string_view folder, std::string_view name);

// Appends the text as it stands (no stamp, no line end). The file is emptied at the first
// write of the process and stays open; when it cannot be opened the text is dropped and the
// next call tries again.
void WriteInetLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Closes and removes this process's log (a forked child never removes its parent's).
void RemoveInetLog();

} // namespace support
