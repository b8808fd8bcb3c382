// The number that goes into the dial command. Only dial digits and modifiers may reach the
// modem: a CR or ';' in a typed number would run further commands on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace serial::modem {

// The longest dial string sent; the modem must take "ATD", the string and CR in one line.
inline constexpr std::size_t kMaxDialLength = 40;

// The dial string of a number as typed: blanks, '-', '.', '/', '(' and ')' (the way numbers are
// written, and the canonical "+1 (555) 0100") are left out; what remains must be made of
// 0-9 A-D * # + , T P W ! @ (letters in either case) and be 1 to kMaxDialLength long.
// Otherwise nullopt, with the reason in `why`.
std::optional<std::string> DialableNumber(std::string_view typed, std::string *why = nullptr);

} // namespace serial::modem
