// The texts of the phone book's operations by number; RegisterPhoneBookStrings adds them.
#pragma once

#include "platform/resources.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace serial::phonebook {

inline constexpr uint32_t kTextBookNotOpened = 473;
inline constexpr uint32_t kUnnamedEntry = 543;
inline constexpr uint32_t kSameNameOtherPhone = 544;
inline constexpr uint32_t kEntryWithoutPhone = 549;
inline constexpr uint32_t kEntryRenamed = 552;
inline constexpr uint32_t kEntryExists = 553;
inline constexpr uint32_t kStopImport = 555;
inline constexpr uint32_t kImported = 556;
inline constexpr uint32_t kNothingImported = 558;
inline constexpr uint32_t kBackupFirst = 618;
inline constexpr uint32_t kConvertOldBook = 619;

void RegisterPhoneBookStrings();
// The text of a number with each "{}" replaced by the next argument.
inline std::string PhoneBookText(uint32_t id, std::initializer_list<std::string_view> args = {})
{
    return platform::resources::format(id, args);
}

} // namespace serial::phonebook
