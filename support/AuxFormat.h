// Byte counts, dates and version numbers written for people, and the release notes of a
// program version.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// A byte count for people: the value and the unit up to 1024, else in K or M units, the unit
// chosen by reference (0: the value itself); decimals adds one decimal for K and three for M,
// with the user's decimal separator. An empty unit drops the K or M letter too.
QSC_INET_API std::string FormatSize(std::string_view unit, uint64_t value, uint64_t reference,
                                    bool decimals);

// The time as day/month or month/day after the user's date order, with "/%Y" when year is set.
QSC_INET_API std::string &FmtDateStr(time_t time, std::string &out, bool year);

// "%u.%02u.%02u": major, minor and 0 below 10000; major, minor and build from 10000 on.
QSC_INET_API std::string &FmtVersionStr(uint32_t version, std::string &out);
// The long form (major*10000+minor*100+build) of a text FmtVersionStr writes; false for any
// other text.
QSC_INET_API bool ParseVersionStr(std::string_view text, uint32_t &version);
// offered is above installed; only a short form (major*100+minor) is scaled to the long one
// when the other is long, so that 3.21 is above 3.20.01.
QSC_INET_API bool IsVersionNewer(uint32_t offered, uint32_t installed);

// Version of a Windows library through its DllGetVersion export. No Linux library carries
// that export, so the answer is always 0 ("not known"); callers already handle 0.
QSC_INET_API uint32_t GetDllVersion(std::string_view libraryFile);

// Opens the file with the desktop's "open" action (xdg-open, started without a shell). A
// name without a folder is taken from the program's folder.
QSC_INET_API void ShowVersionNotes(std::string_view file);
