// Parameter substitution in SQL scripts. A reference is "&" followed by the decimal number
// of a parameter; its value comes from the argument string "&1=value;&2=value". Values are
// written as SQL literals: a number as it stands, anything else quoted with its quotes
// doubled, so that a value can never change what the script does.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qdb {

// Entries "&<n>=<value>", each value ending at the next ";" or the end.
std::map<int, std::string> parseSqlArguments(std::string_view arguments);

// The value as it is written into the script.
std::string sqlLiteral(std::string_view value);

// The script with every reference replaced, or nothing when a reference cannot be resolved
// (no arguments, parameter 0, or no entry for its number).
std::optional<std::string> substituteParameters(std::string_view script, const char *arguments);

} // namespace qdb
