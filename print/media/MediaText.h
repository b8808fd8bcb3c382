// Small text helpers of the media code: printf-style formatting of the command texts, and
// comparison without regard to case for device types and extensions.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace media {

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

inline bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace media
