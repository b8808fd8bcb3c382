// Parameter substitution in SQL scripts. A reference is "&" followed by the decimal number
// of a parameter (its digits end it); its value comes from the argument string
// "&1=value;&2=value". The script is read as SQL: a reference stands only where a value may
// stand, never inside a quoted string, a quoted name or a comment. Each value becomes exactly
// one literal: a number as a number (in parentheses when signed, so that its sign cannot join
// an operator before it), anything else quoted with its quotes doubled; a value with a line
// break is refused. So a value can never change what the script does.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qdb {

// Entries "&<n>=<value>", each value ending at the next ";" or the end.
std::map<int, std::string> parseSqlArguments(std::string_view arguments);

// The value as it is written into the script; nothing for a value no literal may hold.
std::optional<std::string> sqlLiteral(std::string_view value);

// The script with every reference replaced, or nothing when a reference cannot be resolved
// (no arguments, parameter 0, or no entry for its number), stands inside a string, a quoted
// name or a comment, or has a value that no literal may hold.
std::optional<std::string> substituteParameters(std::string_view script, const char *arguments);

} // namespace qdb
