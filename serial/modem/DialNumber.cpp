/*
 * Reduces a typed number to the characters a dial command may carry, dropping separators, raising
 * letters to upper case and refusing the whole number at the first character outside the permitted
 * set.
 */
#include "serial/modem/DialNumber.h"

#include <cctype>

namespace serial::modem {

std::optional<std::string> DialableNumber(std::string_view typed, std::string *why)
{
    auto refuse = [why](std::string reason) -> std::optional<std::string> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    std::string dial;
    for (const char raw : typed) {
        // The cast matters: toupper is undefined for a negative char.
        const char c = char(std::toupper(static_cast<unsigned char>(raw)));
        if (c == ' ' || c == '-' || c == '.' || c == '/' || c == '(' || c == ')')
            continue;
        const bool digit = c >= '0' && c <= '9';
        const bool allowed = digit || (c >= 'A' && c <= 'D') || std::string_view("*#+,TPW!@").find(c) != std::string_view::npos;
        if (!allowed) {
            const bool printable = static_cast<unsigned char>(raw) >= 0x20 && raw != 0x7F;
            return refuse(printable ? std::string("the character '") + raw + "' cannot be dialled"
                                    : "a control character cannot be dialled");
        }
        dial += c;
    }
    if (dial.empty())
        return refuse("there is nothing to dial");
    // Measured after the separators are gone, so "+1 (555) 0100" counts as the 9 characters of
    // "+15550100". A refused number is never shortened to fit.
    if (dial.size() > kMaxDialLength)
        return refuse("the number is longer than " + std::to_string(kMaxDialLength) + " dial characters");
    return dial;
}

} // namespace serial::modem
