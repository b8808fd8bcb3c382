// A "&" not followed by a digit is plain script text and is copied as it is.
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

std::string sqlLiteral(std::string_view value)
{
    size_t i = 0;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        ++i;
    size_t digits = 0, dots = 0;
    for (; i < value.size(); ++i) {
        if (isDigit(value[i]))
            ++digits;
        else if (value[i] == '.' && dots == 0)
            ++dots;
        else
            break;
    }
    if (digits > 0 && i == value.size())
        return std::string(value);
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
    for (size_t pos = 0; pos < script.size();) {
        char c = script[pos];
        if (c != '&' || pos + 1 >= script.size() || !isDigit(script[pos + 1])) {
            out += c;
            ++pos;
            continue;
        }
        ++pos;
        int number = readNumber(script, pos);
        auto found = entries.find(number);
        if (!arguments || number <= 0 || found == entries.end())
            return std::nullopt;
        out += sqlLiteral(found->second);
    }
    return out;
}

} // namespace qdb
