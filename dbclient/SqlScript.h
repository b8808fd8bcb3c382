// Parameter substitution in SQL scripts. A reference is "&" followed by the decimal number
// of a parameter (its digits end it); its value comes from the argument string
// "&1=value;&2=value" and is written in the reference's place, so scripts written for plain
// substitution ("WHERE NAME = '&1'", "FROM &1") run as they were written. The script is read
// as SQL, and the value is made to stay what the place around it is:
// - inside a '...' string or a "..." name, a value whose quote characters all come in pairs
//   (doubled by a caller of plain substitution) goes in as it is, any other value has its
//   quote characters doubled, so it stays inside that one string or name;
// - in a "--" comment a value must not hold a line break, in a "/* */" comment neither "/*"
//   nor "*/", so the comment keeps its end;
// - outside them the value must be one token: a number (a sign, digits, at most one point;
//   put in parentheses after a "-", where its sign would start a comment), a name of letters,
//   digits, "_", "$" and "." (bytes above 127 count as letters), a complete '...' string or a
//   complete "..." name, or nothing at all; or a list of numbers and '...' strings separated
//   by commas (an IN list), not after a "-".
// Any other value is refused, so a value can never change what the script does; so is an
// argument string with text that is no entry, which a ";" inside a value would leave.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qdb {

// Entries "&<n>=<value>", each value ending at the next ";" or the end, blanks between them;
// nothing when the string holds anything else.
std::optional<std::map<int, std::string>> parseSqlArguments(std::string_view arguments);

// The script with every reference replaced, or nothing when a reference cannot be resolved
// (no arguments, parameter 0, or no entry for its number) or its value does not fit its place,
// and when the argument string is no sequence of entries.
std::optional<std::string> substituteParameters(std::string_view script, const char *arguments);

} // namespace qdb
