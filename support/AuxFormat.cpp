// Formats for people; see AuxFormat.h.
#include "support/AuxFormat.h"

#include "support/AuxPaths.h"
#include "support/StrPrintf.h"
#include "support/UserLocale.h"

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace {

constexpr uint64_t kKilo = 1024;
constexpr uint64_t kMega = 1024 * 1024;

} // namespace

std::string FormatSize(std::string_view unit, uint64_t value, uint64_t reference, bool decimals)
{
    const uint64_t r = reference ? reference : value;
    const std::string u(unit);
    const char sep = support::locale::decimalSeparator();
    if (r <= kKilo)
        return StrPrintf("%llu %s", (unsigned long long)value, u.c_str());

    const bool kilo = r <= kMega;
    const uint64_t scale = kilo ? kKilo : kMega;
    const std::string letter = unit.empty() ? std::string() : std::string(1, kilo ? 'K' : 'M');
    const unsigned long long whole = value / scale;
    if (!decimals)
        return StrPrintf("%llu %s%s", whole, letter.c_str(), u.c_str());
    // Tenths of a K and thousandths of an M, both of the unit itself (1536 is 1,5 K).
    const unsigned long long part = kilo ? (value % scale) * 10 / scale : (value % scale) * 1000 / scale;
    return StrPrintf(kilo ? "%llu%c%llu %s%s" : "%llu%c%03llu %s%s", whole, sep, part, letter.c_str(),
                  u.c_str());
}

std::string &FmtDateStr(time_t time, std::string &out, bool year)
{
    const bool dayFirst = support::locale::dayBeforeMonth();
    struct tm local {};
    char buf[64] = {};
    if (::localtime_r(&time, &local)) {
        if (year)
            std::strftime(buf, sizeof buf, dayFirst ? "%d/%m/%Y" : "%m/%d/%Y", &local);
        else
            std::strftime(buf, sizeof buf, dayFirst ? "%d/%m" : "%m/%d", &local);
    }
    out = buf;
    return out;
}

std::string &FmtVersionStr(uint32_t version, std::string &out)
{
    if (version < 10000)
        out = StrPrintf("%u.%02u.%02u", version / 100, version % 100, 0u);
    else
        out = StrPrintf("%u.%02u.%02u", version / 10000, version / 100 % 100, version % 100);
    return out;
}

bool ParseVersionStr(std::string_view text, uint32_t &version)
{
    // "<major>.<mm>.<bb>": a major of one to four digits, then two digits each.
    const size_t dot = text.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 4 || text.size() != dot + 6 || text[dot + 3] != '.')
        return false;
    uint32_t major = 0, minor = 0, build = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == dot || i == dot + 3)
            continue;
        if (text[i] < '0' || text[i] > '9')
            return false;
        uint32_t &part = i < dot ? major : i < dot + 3 ? minor : build;
        part = part * 10 + uint32_t(text[i] - '0');
    }
    version = major * 10000 + minor * 100 + build;
    return true;
}

bool IsVersionNewer(uint32_t offered, uint32_t installed)
{
    uint64_t a = offered, b = installed;
    if (b > 9999 && a < 10000)
        a *= 100;
    else if (a > 9999 && b < 10000)
        b *= 100;
    return b < a;
}

uint32_t GetDllVersion(std::string_view)
{
    return 0;
}

void ShowVersionNotes(std::string_view file)
{
    std::string path;
    FormFNameInAppPath(file, path);
    char opener[] = "xdg-open";
    char *argv[] = {opener, path.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return;
    // The viewer runs on its own; only its exit status is collected so it leaves no zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}
