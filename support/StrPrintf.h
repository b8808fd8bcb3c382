// printf-style formatting into a std::string: the texts and trace lines of the library keep
// their printf formats, checked by the compiler.
#pragma once

#include "support/QscInetExport.h"

#include <cstdarg>
#include <string>

QSC_INET_API std::string StrPrintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
QSC_INET_API std::string StrVPrintf(const char *fmt, va_list args) __attribute__((format(printf, 1, 0)));
