// Formatters of trace lines; see TraceFormat.h.
#include "shell/TraceFormat.h"

#include "support/StrPrintf.h"

namespace app {

namespace {
std::string_view orDefault(std::string_view s, std::string_view def)
{
    return s.empty() ? def : s;
}
} // namespace

std::string FormatMsecTime(uint64_t ms)
{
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
    if (bytes > (1u << 20))
        return StrPrintf("%llu MBytes", static_cast<unsigned long long>(bytes >> 20));
    if (bytes > 1024)
        return StrPrintf("%llu KBytes", static_cast<unsigned long long>(bytes >> 10));
    return StrPrintf("%llu bytes", static_cast<unsigned long long>(bytes));
}

std::string FormatNamedDword(std::string_view name, uint32_t value, std::string_view prefix)
{
    const auto p = orDefault(prefix, "\n"), n = orDefault(name, "????");
    return StrPrintf("%.*s%.*s=0x%08x (%d)", int(p.size()), p.data(), int(n.size()), n.data(), value, int(value));
}

std::string FormatNamedWord(std::string_view name, uint16_t value, std::string_view prefix)
{
    const auto p = orDefault(prefix, "\n"), n = orDefault(name, "????");
    return StrPrintf("%.*s%.*s=0x%08x (%d)", int(p.size()), p.data(), int(n.size()), n.data(), unsigned(value),
                     int(value));
}

std::string FormatNamedByte(std::string_view name, uint8_t value, std::string_view prefix)
{
    const auto p = orDefault(prefix, "\n"), n = orDefault(name, "????");
    return StrPrintf("%.*s%.*s=0x%02x (%c)", int(p.size()), p.data(), int(n.size()), n.data(), unsigned(value),
                     value < 0x20 ? '.' : char(value));
}

std::string FormatNamedFlag(std::string_view name, bool value, std::string_view prefix)
{
    const auto p = orDefault(prefix, "\n"), n = orDefault(name, "????");
    return StrPrintf("%.*s%.*s=%s", int(p.size()), p.data(), int(n.size()), n.data(), value ? "TRUE" : "FALSE");
}

} // namespace app
