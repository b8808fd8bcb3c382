// Texts of the status-bar panes, the caption and the window list; see StatusTexts.h.
#include "app/frame/StatusTexts.h"

#include <cctype>
#include <cstdio>

namespace app::ui {

namespace {

// The first digit of a setting's text; none counts as 0.
bool firstDigitNonZero(std::string_view text)
{
    // Leading characters that are not digits are skipped, and the first digit alone decides: "01"
    // gives false, "x1" true. The cast is needed because isdigit is undefined for negative char
    // values.
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            return c != '0';
    return false;
}

} // namespace

std::string FormatIntlTime(const std::tm &time, std::string_view iTime)
{
    // Each format is written out where strftime is called, so that the compiler checks it.
    char buffer[64];
    // 14:05 gives "  14:05 " in the 24-hour form and 02:05 with the locale's AM/PM mark in the
    // other.
    const size_t n = std::strftime(buffer, sizeof buffer, firstDigitNonZero(iTime) ? "  %H:%M " : "%I:%M%p", &time);
    return std::string(buffer, n);
}

std::string FormatIntlDate(const std::tm &time, bool withYear, std::string_view iDate)
{
    // 7 March 2024 gives "07/03/2024" with the day first and "03/07/2024" otherwise.
    const bool dayFirst = firstDigitNonZero(iDate);
    char buffer[64];
    const size_t n = std::strftime(buffer, sizeof buffer,
                                   withYear ? (dayFirst ? "%d/%m/%Y" : "%m/%d/%Y") : (dayFirst ? "%d/%m" : "%m/%d"), &time);
    return std::string(buffer, n);
}

std::chrono::milliseconds UntilNextMinute(std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    constexpr milliseconds kPastTheMinute(20);
    const auto sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch());
    // At 45.300 seconds past the minute this gives 14700 + 20 = 14720 ms. Exactly on the minute it
    // gives 60020 ms, so a timer set from it does not fire again at once.
    return minutes(1) - sinceEpoch % minutes(1) + kPastTheMinute;
}

std::string CursorPaneText(unsigned column, unsigned row)
{
    char text[16];
    // Values above 255 become 0, which keeps each number at three digits and the text at nine
    // characters.
    std::snprintf(text, sizeof text, "[%03u,%03u]", column > 255 ? 0 : column, row > 255 ? 0 : row);
    return text;
}

std::string ProfilePaneText(std::string_view profileFile)
{
    const size_t folderEnd = profileFile.find_last_of("\\/:");
    // A name without a dot is kept whole, since substr accepts npos as its length;
    // "C:\prof\host.a.ini" gives "host".
    std::string_view name = folderEnd == std::string_view::npos ? profileFile : profileFile.substr(folderEnd + 1);
    return std::string(name.substr(0, name.find('.')));
}

std::string WindowListText(unsigned instance, std::string_view name)
{
    const std::string digits = std::to_string(instance);
    if (digits.size() == 1)
        return "&" + digits + " " + std::string(name) + "\tAlt+" + digits;
    return digits.substr(0, 1) + "&" + digits.substr(1, 1) + " " + std::string(name) + "\tAlt+Shift+" +
           digits.substr(1, 1);
}

std::string VersionInfo(std::string_view tag, unsigned serverVersion, unsigned encryptAlgorithm,
                        std::string_view algorithmName, bool shortTag)
{
    char text[64];
    // The tag is a string_view and need not end in a zero, so its length is passed along. Version
    // 1205 prints as 12.05.
    std::snprintf(text, sizeof text, "%.*s=%u.%02u", int(tag.size()), tag.data(), serverVersion / 100,
                  serverVersion % 100);
    std::string out = text;
    // Algorithm 0 adds no encryption tag in either form.
    if (encryptAlgorithm != 0 && shortTag)
        out.append("-E").append(std::to_string(encryptAlgorithm));
    else if (encryptAlgorithm != 0)
        out.append("-").append(algorithmName);
    return out;
}

} // namespace app::ui
