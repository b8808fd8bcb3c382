// Text helpers; see AuxStrings.h.
#include "support/AuxStrings.h"
#include "support/Ascii.h"

namespace {

bool isKeyChar(char c)
{
    return support::ascii::isDigit(c) || support::ascii::isAlpha(c) || c == '_';
}

int digitValue(char c, unsigned base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d >= 0 && unsigned(d) < base ? d : -1;
}

} // namespace

bool ExtractFromStr(std::string_view text, std::string_view key, std::string &out)
{
    out.clear();
    if (key.empty())
        return false;
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        if (at > 0 && isKeyChar(text[at - 1]) && isKeyChar(key.front()))
            continue;
        std::string_view value = text.substr(at + key.size());
        out = value.substr(0, value.find(','));
        return true;
    }
    return false;
}

namespace {

uint32_t readNumber(std::string_view text, bool octalAfterZero)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    unsigned base = 10;
    std::string_view prefix = text.substr(i, 2);
    if (prefix == "0x" || prefix == "0X") {
        base = 16;
        i += 2;
    } else if (octalAfterZero && prefix.starts_with('0')) {
        base = 8;
    }
    uint64_t value = 0;
    for (int d; i < text.size() && (d = digitValue(text[i], base)) >= 0; ++i) {
        value = value * base + unsigned(d);
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return uint32_t(value);
}

} // namespace

uint32_t ReadStoredNumber(std::string_view text)
{
    return readNumber(text, false);
}

uint32_t ReadAutoBaseNumber(std::string_view text)
{
    return readNumber(text, true);
}
