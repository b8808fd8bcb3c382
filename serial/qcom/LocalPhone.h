// The work station's own phone number that the QCOM identification carries: the setting
// "Local_Phone" of "General Cfg" in the machine-wide key.
#pragma once

#include <string>
#include <string_view>

namespace serial::qcom {

// Empty when there is none.
std::string GetLocalPhone();
// Empty text removes nothing but stores an empty number. False when the store refused it.
bool SetLocalPhone(std::string_view phone);

} // namespace serial::qcom
