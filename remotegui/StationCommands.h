// The work-station, session, clipboard and help commands: short bodies that read the packet,
// ask the work station (WorkStation.h) and answer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace remotegui {

class CDwm;

int32_t DoGetSession(CDwm &, std::span<uint8_t>);
int32_t DoGetTerminal(CDwm &, std::span<uint8_t>);
int32_t DoDevice(CDwm &, std::span<uint8_t>);
int32_t DoMouseAT(CDwm &, std::span<uint8_t>);
int32_t DoMouse(CDwm &, std::span<uint8_t>);
int32_t DoVersion(CDwm &, std::span<uint8_t>);
int32_t DoConsole(CDwm &, std::span<uint8_t>);
// cwHelp and cwOldHelp.
int32_t DoHelp(CDwm &, std::span<uint8_t>);
// A help page (ANSI): a host file made local with its 18-byte record, a web address the user
// agrees to, or a page of the cache; -1 when there is none or it cannot be had. The message
// boxes' Help button opens its topic so.
int32_t ShowHelp(CDwm &dwm, const std::string &page, const std::array<uint8_t, 18> &record);
int32_t DoQwsMiscellaneous(CDwm &, std::span<uint8_t>);
int32_t DoQwsVersion(CDwm &, std::span<uint8_t>);
int32_t DoQwsAccount(CDwm &, std::span<uint8_t>);
int32_t DoQwsFtx(CDwm &, std::span<uint8_t>);
int32_t DoQwsShell(CDwm &, std::span<uint8_t>);
int32_t DoQwsWrite(CDwm &, std::span<uint8_t>);
int32_t DoClipCopy(CDwm &, std::span<uint8_t>);
int32_t DoClipPaste(CDwm &, std::span<uint8_t>);
int32_t DoClipTest(CDwm &, std::span<uint8_t>);
int32_t DoClipLock(CDwm &, std::span<uint8_t>);

// Feeds a formatted text (at most 511 bytes; longer ones are cut) to the terminal emulation as
// if the host had sent it; false without the terminal view. The diagnostics write so.
[[gnu::format(printf, 2, 3)]] bool EmulatePrintf(CDwm &dwm, const char *format, ...);

// Windows clipboard formats the commands name.
inline constexpr unsigned kClipText = 1, kClipOemText = 7;

} // namespace remotegui
