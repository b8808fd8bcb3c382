// The texts of the QCOM exchange by number, added to the program's strings on first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace serial::qcom {

inline constexpr uint32_t kTitleConnect = 621, kTitleEnd = 622, kPermissionLetters = 626, kIdentifying = 7519,
                          kCommandLine = 7520, kTerminalLine = 7521, kEndingLine = 7525, kQueryLine1 = 7636,
                          kQueryLine2 = 7637, kIdentFailed = 7655, kNoCode = 7656, kTermClass1 = 7552,
                          kTermClass2 = 7549, kTermClass3 = 7553;
// Result messages are 7499 + n.
inline constexpr uint32_t kAnswerBase = 7499;

void RegisterQcomStrings();
// The text of a number with "%s" replaced by the argument; "QCOM message n" when missing.
std::string qcomText(uint32_t id, std::string_view argument = {});

} // namespace serial::qcom
