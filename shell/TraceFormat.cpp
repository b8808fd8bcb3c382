// Formatters of trace lines; see TraceFormat.h.
#include "shell/TraceFormat.h"

#include "support/StrPrintf.h"

namespace app {

// Turns times and sizes into trace text with whole-number division, so fractions are dropped, not
// rounded. FormatTraceDate alone depends on the local time zone.
std::string FormatMsecTime(uint64_t ms)
{
    // For 3725007 ms this is 3725, and the text becomes "1:2:5, 007".
    const uint64_t seconds = ms / 1000;
    return StrPrintf("%llu:%u:%u, %03u", static_cast<unsigned long long>(seconds / 3600),
                     unsigned(seconds / 60 % 60), unsigned(seconds % 60), unsigned(ms % 1000));
}

std::string FormatTraceDate(time_t when)
{
    struct tm t {};
    localtime_r(&when, &t);
    char text[64];
    std::strftime(text, sizeof text, "%d-%m-%Y (%H:%M:%S)", &t);
    return text;
}

std::string FormatSizeText(uint64_t bytes)
{
    // The limits are exclusive: 1048576 bytes gives "1024 KBytes", one byte more gives "1 MBytes".
    if (bytes > (1u << 20))
        return StrPrintf("%llu MBytes", static_cast<unsigned long long>(bytes >> 20));
    if (bytes > 1024)
        return StrPrintf("%llu KBytes", static_cast<unsigned long long>(bytes >> 10));
    return StrPrintf("%llu bytes", static_cast<unsigned long long>(bytes));
}

} // namespace app
