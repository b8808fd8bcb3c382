// The library's trace: off until SetDebugTempPath switches it on; one file per process,
// "qhlog_<pid>.log" in the trace folder, each line written whole. Passwords are never traced.
#pragma once

#include <string>

namespace qdb::trace {

void line(const char *format, ...) __attribute__((format(printf, 1, 2)));

// SetDebugTempPath: returns the previous trace state.
int setDebugTempPath(int traceOn, const char *traceFolder, const char *tempFolder);

// The folder for temporary files of SQL scripts; empty when none can be had.
std::string tempFolder();

} // namespace qdb::trace
