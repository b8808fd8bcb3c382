// The support library's own trace lines, written into a file the caller names (normally the
// main program's trace file, so both land together), and its debug questions.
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

// Puts a debug question to the user; nothing answers it in the user's place.
QSC_INET_API int DbgYesNoMsgBox(std::string_view text, unsigned type, unsigned helpId = 0);
