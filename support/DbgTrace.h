// The support library's own trace lines, written into a file the caller names (normally the
// main program's trace file, so both land together), and its debug message switch.
#pragma once

#include "support/QscInetExport.h"

#include <cstdarg>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// A non-empty name becomes the trace file and switches tracing on; null or empty switches it
// off and keeps the old name.
QSC_INET_API void _SetTrzName(const char *name);
QSC_INET_API void SetTrzName(const std::string *name);

// Appends one line "\n[<stamp>][Thread=<id>]<text>" to the trace file while tracing is on;
// the format's own leading line ends are skipped, so every call makes exactly one line.
QSC_INET_API void DbgTracer(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
QSC_INET_API void DbgTracer(const std::string &path, const char *fmt, va_list args)
    __attribute__((format(printf, 2, 0)));

// This session's temporary folder followed by the name.
QSC_INET_API std::string &FormPresoTrzFname(std::string &out, std::string_view name);

// "15-12-2026 (00:47:48:123)" for now, the last number the tick count in milliseconds modulo
// 1000; for a given time "15-12-2026 (00:47:48)".
QSC_INET_API std::string FmtTimeStamp(std::optional<time_t> when = std::nullopt);

// Sets whether debug message boxes are shown, and that the one-time question is never asked.
// Returns the previous state.
QSC_INET_API bool SetDbgTracesEnabled(bool enabled);
// Asks "Enable debugging messages ?" once per process (time-out: $QWS_TIMER milliseconds,
// answering No), then returns the switch.
QSC_INET_API bool GetDbgTracesEnabled();

// Puts the question whether debug messages are on or off: it never answers for the user.
QSC_INET_API int DbgYesNoMsgBox(std::string_view text, unsigned type, unsigned helpId = 0);
// While debug messages are on and show is set, shows the formatted text (at most 999 bytes).
QSC_INET_API void ExtDbgMessageBox(bool show, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Always shows the formatted text (at most 999 bytes).
QSC_INET_API void DbgMessageBox(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
