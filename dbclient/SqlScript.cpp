// The script is lexed only as far as the substitution needs: single-quoted strings (a doubled
// quote stays inside), double-quoted names, "--" comments to the end of the line and "/* */"
// comments. A "&" not followed by a digit is plain script text and is copied as it is. A
// value is not lexed with the script: it is made to fit the place it goes to first.
#include "dbclient/SqlScript.h"

#include <algorithm>
#include <cctype>

namespace qdb {
namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Reads the decimal number at s[pos..]; numbers too long to be a parameter become -1.
int readNumber(std::string_view s, size_t &pos)
{
    long n = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        n = n * 10 + (s[pos++] - '0');
        if (n > 1000000)
            n = 1000001;
    }
    return n > 1000000 ? -1 : int(n);
}

// Digits with at most one point, optionally signed: "-100", "3.5", ".5".
bool isNumber(std::string_view value, bool &signedValue)
{
    size_t i = 0;
    signedValue = !value.empty() && (value[0] == '-' || value[0] == '+');
    if (signedValue)
        ++i;
    size_t digits = 0, dots = 0;
    for (; i < value.size(); ++i) {
        if (isDigit(value[i]))
            ++digits;
        else if (value[i] == '.' && dots == 0)
            ++dots;
        else
            return false;
    }
    return digits > 0;
}

enum class Context { Code, String, QuotedName, LineComment, BlockComment };

// Where the script stands after s[pos]; pos moves past a two-character mark it consumed.
Context advance(Context at, std::string_view s, size_t &pos)
{
    const char c = s[pos];
    const char next = pos + 1 < s.size() ? s[pos + 1] : '\0';
    switch (at) {
    case Context::Code:
        if (c == '\'')
            return Context::String;
        if (c == '"')
            return Context::QuotedName;
        if (c == '-' && next == '-') {
            ++pos;
            return Context::LineComment;
        }
        if (c == '/' && next == '*') {
            ++pos;
            return Context::BlockComment;
        }
        return Context::Code;
    case Context::String:
        return c == '\'' ? Context::Code : at; // a doubled quote leaves and enters again
    case Context::QuotedName:
        return c == '"' ? Context::Code : at;
    case Context::LineComment:
        return c == '\n' || c == '\r' ? Context::Code : at;
    case Context::BlockComment:
        if (c == '*' && next == '/') {
            ++pos;
            return Context::Code;
        }
        return at;
    }
    return at;
}

bool isNameByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || c == '$' || c == '.' || u > 127;
}

// A complete '...' string or "..." name whose own quotes inside are all doubled.
bool isQuotedToken(std::string_view value)
{
    if (value.size() < 2 || (value[0] != '\'' && value[0] != '"') || value.back() != value[0])
        return false;
    const char quote = value[0];
    for (size_t i = 1; i + 1 < value.size(); ++i)
        if (value[i] == quote && value[++i] != quote)
            return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Literals separated by commas, blanks around them: "1, 2, 3" or "'a','b'" (an IN list).
bool isLiteralList(std::string_view value)
{
    if (value.find(',') == value.npos)
        return false;
    for (size_t from = 0;;) {
        const size_t comma = value.find(',', from);
        std::string_view item = value.substr(from, comma == value.npos ? value.npos : comma - from);
        while (!item.empty() && isBlank(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && isBlank(item.back()))
            item.remove_suffix(1);
        bool signedValue = false;
        if (!isNumber(item, signedValue) && !(item.size() >= 2 && item[0] == '\'' && isQuotedToken(item)))
            return false;
        if (comma == value.npos)
            return true;
        from = comma + 1;
    }
}

// Where a value alone makes one token: a number, a name, a quoted string or name, nothing, or
// a list of literals where no sign can join a "-" before it.
std::optional<std::string> tokenValue(std::string_view value, char before)
{
    bool signedValue = false;
    if (isNumber(value, signedValue))
        return signedValue && before == '-' ? std::string("(").append(value).append(")") : std::string(value);
    const bool name = std::all_of(value.begin(), value.end(), isNameByte);
    if (name || isQuotedToken(value) || (before != '-' && isLiteralList(value)))
        return std::string(value);
    return std::nullopt;
}

// Every quote of the value is one of a pair, as SQL writes a quote inside a string.
bool quotesComeInPairs(std::string_view value, char quote)
{
    for (size_t i = 0; i < value.size(); ++i)
        if (value[i] == quote && (i + 1 == value.size() || value[++i] != quote))
            return false;
    return true;
}

// A value written for plain substitution has its quotes doubled already ("O''Brien"), and
// goes in as it is; any other value has each of its quotes doubled ("O'Brien"). Both ways the
// string holds O'Brien, and no value can end it.
std::string inQuotes(std::string_view value, char quote)
{
    if (quotesComeInPairs(value, quote))
        return std::string(value);
    std::string out;
    for (char c : value) {
        out += c;
        if (c == quote)
            out += quote;
    }
    return out;
}

// The value as it is written where the reference stands; before and next are the script's
// bytes on either side, which a comment's end could be formed with.
std::optional<std::string> valueInPlace(Context at, std::string_view value, char before, char next)
{
    switch (at) {
    case Context::Code:
        return tokenValue(value, before);
    case Context::String:
        return inQuotes(value, '\'');
    case Context::QuotedName:
        return inQuotes(value, '"');
    case Context::LineComment:
        if (value.find_first_of("\r\n") != value.npos)
            return std::nullopt;
        return std::string(value);
    case Context::BlockComment: {
        const std::string joined = before + std::string(value) + next;
        if (joined.find("*/") != joined.npos || joined.find("/*") != joined.npos)
            return std::nullopt;
        return std::string(value);
    }
    }
    return std::nullopt;
}


} // namespace

std::optional<std::map<int, std::string>> parseSqlArguments(std::string_view arguments)
{
    std::map<int, std::string> entries;
    for (size_t pos = 0;;) {
        while (pos < arguments.size() && isBlank(arguments[pos]))
            ++pos;
        if (pos == arguments.size())
            return entries;
        // Text that is no entry is what a ";" inside a value leaves after the value's end.
        size_t at = pos + 1;
        const int number = arguments[pos] == '&' ? readNumber(arguments, at) : -1;
        if (at == pos + 1 || at >= arguments.size() || arguments[at] != '=')
            return std::nullopt;
        const size_t end = arguments.find(';', at + 1);
        std::string_view value = arguments.substr(at + 1, end == arguments.npos ? end : end - at - 1);
        entries.emplace(number, std::string(value));
        if (end == arguments.npos)
            return entries;
        pos = end + 1;
    }
}

std::optional<std::string> substituteParameters(std::string_view script, const char *arguments)
{
    std::map<int, std::string> entries;
    if (arguments) {
        std::optional<std::map<int, std::string>> parsed = parseSqlArguments(arguments);
        if (!parsed)
            return std::nullopt;
        entries = std::move(*parsed);
    }
    std::string out;
    out.reserve(script.size());
    Context at = Context::Code;
    for (size_t pos = 0; pos < script.size();) {
        const bool reference = script[pos] == '&' && pos + 1 < script.size() && isDigit(script[pos + 1]);
        if (!reference) {
            size_t from = pos;
            at = advance(at, script, pos);
            out.append(script.substr(from, pos - from + 1));
            ++pos;
            continue;
        }
        ++pos;
        int number = readNumber(script, pos);
        auto found = entries.find(number);
        if (!arguments || number <= 0 || found == entries.end())
            return std::nullopt;
        const char before = out.empty() ? '\0' : out.back();
        const char next = pos < script.size() ? script[pos] : '\0';
        std::optional<std::string> value = valueInPlace(at, found->second, before, next);
        if (!value)
            return std::nullopt;
        out += *value;
    }
    return out;
}

} // namespace qdb
