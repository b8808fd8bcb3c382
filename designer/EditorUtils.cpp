// Designer utilities without windows.
#include "designer/EditorUtils.h"

#include <cctype>
#include <cstdlib>

namespace designer {

// A constant table pairs message string ids with message box styles, and functions without shared
// state check and convert number texts and window positions. IsNumberText tests only the form of a
// text, while ParseNumber converts without reporting an error, so a caller that must reject bad
// input asks IsNumberText first, as ParsePosition does for each field. FormatPosition writes the
// text that ParsePosition reads back.
const std::array<DesignerMessage, kDesignerMessageCount> kDesignerMessages = {{
    {207, 52}, {208, 16}, {209, 48}, {20210, 48}, {20211, 48}, {20212, 51}, {20213, 48},
    {20214, 51}, {20215, 48}, {20216, 48}, {20217, 48}, {20218, 48}, {20219, 48}, {20220, 48},
    {20221, 48}, {222, 48}, {223, 48}, {224, 48}, {225, 48}, {226, 48}, {227, 48}, {228, 48},
    {229, 48}, {230, 52}, {231, 48}, {232, 48}, {233, 48}, {234, 16}, {235, 48}, {237, 48},
    {238, 48}, {239, 48}, {240, 52}, {241, 48}, {242, 48}, {243, 48}, {244, 48}, {245, 48},
    {246, 48}, {247, 48}, {161, 52},
}};

namespace {
// An empty text passes, so IsNumberText tests the length itself after a prefix or a sign: "0x" and
// "-" alone are refused.
bool allDigits(std::string_view s, bool hex)
{
    for (char c : s)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}
bool hexPrefix(std::string_view s) { return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }
} // namespace

bool IsNumberText(std::string_view text)
{
    if (hexPrefix(text))
        return text.size() > 2 && allDigits(text.substr(2), true);
    if (!text.empty() && text[0] == '-')
        return text.size() > 1 && allDigits(text.substr(1), false);
    return allDigits(text, false);
}

// Each digit shifts the value up by four bits: "1F" gives 1, then 16 + 15 = 31. A character that
// is no hexadecimal digit counts as 0, and with more than eight digits the leading ones are
// shifted out. "FFFFFFFF" gives -1.
int32_t ParseHexDigits(std::string_view text)
{
    uint32_t v = 0;
    for (char c : text) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
              : std::isxdigit(static_cast<unsigned char>(c)) ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
              : 0;
        v = v << 4 | uint32_t(d);
    }
    return int32_t(v);
}

int32_t ParseNumber(std::string_view text)
{
    if (hexPrefix(text))
        return ParseHexDigits(text.substr(2));
    return int32_t(std::strtol(std::string(text).c_str(), nullptr, 10));
}

void ReplaceChar(std::string &text, char from, char to)
{
    for (char &c : text)
        if (c == from)
            c = to;
}

std::optional<Rect> ParsePosition(std::string_view text)
{
    int32_t v[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find(',', pos);
        std::string_view field = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        // The first three fields must end at a comma and the fourth must not, so "1,2,3" and
        // "1,2,3,4,5" both fail. IsNumberText lets an empty field pass, hence the separate test.
        if (field.empty() || (i < 3) != (end != std::string_view::npos) || !IsNumberText(field) ||
            hexPrefix(field))
            return std::nullopt;
        v[i] = ParseNumber(field);
        pos = end + 1;
    }
    return Rect{v[0], v[1], v[2], v[3]};
}

std::string FormatPosition(const Rect &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

} // namespace designer
