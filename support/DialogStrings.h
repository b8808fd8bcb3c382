// The texts of the library's windows (message boxes, progress dialog, file copy) by number,
// added to the support module's string table on first use.
#pragma once

#include "platform/resources.h"
#include "support/QscInetExport.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace support::dialogs {

inline constexpr uint32_t kLockTime = 413;          // "Time:"
inline constexpr uint32_t kCopyReplace = 469;       // target, target, source
inline constexpr uint32_t kCopyNoSource = 470;      // source
inline constexpr uint32_t kCopyPromptNo = 471;      // target
inline constexpr uint32_t kCopySkipped = 472;       // target
inline constexpr uint32_t kCopyOpenError = 473;     // cause, file
inline constexpr uint32_t kCopyWriteError = 474;    // cause, file
inline constexpr uint32_t kStringNotFound = 50000;  // id, module handle, module name
inline constexpr uint32_t kDialogNotFound = 50001;  // id, module handle, module name
inline constexpr uint32_t kCountdown = 50002;
inline constexpr uint32_t kLevel = 50003;           // count
inline constexpr uint32_t kUnknownModule = 50004;
inline constexpr uint32_t kPage = 50005;            // page

// Adds the table to the support module (once; any thread).
QSC_INET_API void registerDialogStrings();

// The text of the number in the module, empty when missing.
std::string text(uint32_t id, platform::resources::Module module = platform::resources::Module::Support);

// The text with each printf conversion in it (%d, %u, %s, %p, with flags and widths) replaced
// by the next argument and "%%" by "%", so that no table text ever acts as a printf format.
// A conversion without an argument left is dropped.
std::string fill(std::string_view format, std::initializer_list<std::string_view> args);

} // namespace support::dialogs
