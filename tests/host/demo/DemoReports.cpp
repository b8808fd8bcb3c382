/*
 * Turns raw bytes into printable ASCII and writes finished lines to standard output; building a
 * line and printing it are separate steps.
 */
#include "DemoReports.h"

#include <cstdio>

namespace demohost {

std::string cEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9; the
        // unsigned value keeps it at two digits, which the buffer fits.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += {'\\', c};
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

std::string hexBytes(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

void report(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string typedReport(std::string_view typed, std::string_view codes)
{
    return "typed \"" + cEscaped(typed) + "\" from" + hexBytes(codes);
}

} // namespace demohost
