// The script is lexed only as far as the substitution needs: single-quoted strings (a doubled
// quote stays inside), double-quoted names, "--" comments to the end of the line and "/* */"
// comments. A "&" not followed by a digit is plain script text and is copied as it is.
#include "dbclient/SqlScript.h"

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

} // namespace

std::map<int, std::string> parseSqlArguments(std::string_view arguments)
{
    std::map<int, std::string> entries;
    for (size_t pos = 0; (pos = arguments.find('&', pos)) != arguments.npos;) {
        size_t at = pos + 1;
        int number = readNumber(arguments, at);
        if (at == pos + 1 || at >= arguments.size() || arguments[at] != '=') {
            pos = at;
            continue;
        }
        size_t end = arguments.find(';', at + 1);
        std::string_view value = arguments.substr(at + 1, end == arguments.npos ? end : end - at - 1);
        entries.emplace(number, std::string(value));
        pos = end == arguments.npos ? arguments.size() : end + 1;
    }
    return entries;
}

std::optional<std::string> sqlLiteral(std::string_view value)
{
    if (value.find_first_of("\r\n") != value.npos)
        return std::nullopt;
    bool signedValue = false;
    if (isNumber(value, signedValue))
        return signedValue ? std::string("(").append(value) + ")" : std::string(value);
    std::string quoted = "'";
    for (char c : value) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

std::optional<std::string> substituteParameters(std::string_view script, const char *arguments)
{
    std::map<int, std::string> entries;
    if (arguments)
        entries = parseSqlArguments(arguments);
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
        if (at != Context::Code)
            return std::nullopt;
        ++pos;
        int number = readNumber(script, pos);
        auto found = entries.find(number);
        if (!arguments || number <= 0 || found == entries.end())
            return std::nullopt;
        std::optional<std::string> literal = sqlLiteral(found->second);
        if (!literal)
            return std::nullopt;
        out += *literal;
    }
    return out;
}

} // namespace qdb
