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
