// The texts of the frame's status-bar panes, caption and window list, built from plain values
// so that each rule stands on its own.
#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace app::ui {

// "  %H:%M " when the first digit of the "iTime" setting is not 0, "%I:%M%p" otherwise. Linux
// has no WIN.INI: callers pass the setting's text ("1", the Windows default, when none).
std::string FormatIntlTime(const std::tm &time, std::string_view iTime = "1");
// "%d/%m" when the first digit of "iDate" is not 0, "%m/%d" otherwise; "/%Y" with the year.
std::string FormatIntlDate(const std::tm &time, bool withYear, std::string_view iDate = "1");

// How long until the clock pane's minute changes, a little after it so the new minute shows.
std::chrono::milliseconds UntilNextMinute(std::chrono::system_clock::time_point now);

// "[%03d,%03d]"; a value above 255 shows as 0.
std::string CursorPaneText(unsigned column, unsigned row);
// The profile file's name without folder (cut after the last '\', '/' or ':') and without
// extension (cut at the first '.').
std::string ProfilePaneText(std::string_view profileFile);

// "&n name\tAlt+n" for instances 1-9, "d&d name\tAlt+Shift+d" from 10 on.
std::string WindowListText(unsigned instance, std::string_view name);

// "%s=%u.%02u" of the version tag and the server version (hundreds and remainder), then the
// encryption tag: "-E<n>" in short form, else "-" and the algorithm's name.
std::string VersionInfo(std::string_view tag, unsigned serverVersion, unsigned encryptAlgorithm,
                        std::string_view algorithmName, bool shortTag);

} // namespace app::ui
