// The shell's numbered texts (the program's string table), and the one way they are filled:
// "%1" ... "%9" stand for the arguments, so a text is never used as a printf format.
#pragma once

#include "platform/resources.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace app {

namespace ids {
inline constexpr unsigned kCannotStart = 3;
inline constexpr unsigned kAskReconnect = 408;
inline constexpr unsigned kConfirmOverwrite = 458;
inline constexpr unsigned kQWindowsPreferredCaption = 591;
inline constexpr unsigned kQWindowsPreferredText = 592;
inline constexpr unsigned kEncrFileTooShort = 644;
inline constexpr unsigned kEncrFileUnreadable = 645;
// Shared with the packet count-down, whose table holds it as "%d seconds left".
inline constexpr unsigned kLockWaitSeconds = 62024;
} // namespace ids

// Adds the shell's table to the program's texts; called once at start-up (and by tests).
void RegisterShellStrings();

// The text with each "%n" replaced by the n-th argument; "%%" is one '%'.
inline std::string fillText(std::string_view text, std::initializer_list<std::string_view> args)
{
    return platform::resources::fill(text, args);
}

} // namespace app
