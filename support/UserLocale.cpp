// Reads the user's locale without touching the process's global locale (other threads may
// format numbers meanwhile): newlocale() over the environment's categories.
#include "support/UserLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace support::locale {
namespace {

constexpr char kDefaultSeparator = '.';

locale_t userLocale(int mask) { return ::newlocale(mask, "", nullptr); }

// The environment's choice for the category, in the order the C library reads it.
bool isPlainLocale(int category)
{
    const char *names[] = {"LC_ALL", category == LC_NUMERIC ? "LC_NUMERIC" : "LC_TIME", "LANG"};
    for (const char *n : names) {
        const char *v = std::getenv(n);
        if (v && *v)
            return std::strcmp(v, "C") == 0 || std::strcmp(v, "POSIX") == 0
                || std::strncmp(v, "C.", 2) == 0;
    }
    return true;
}

} // namespace

char decimalSeparator()
{
    static const char sep = [] {
        if (isPlainLocale(LC_NUMERIC))
            return kDefaultSeparator;
        locale_t loc = userLocale(LC_NUMERIC_MASK);
        if (!loc)
            return kDefaultSeparator;
        const char *radix = ::nl_langinfo_l(RADIXCHAR, loc);
        char c = (radix && radix[0] && !radix[1]) ? radix[0] : kDefaultSeparator;
        ::freelocale(loc);
        return c;
    }();
    return sep;
}

bool dayBeforeMonth()
{
    if (isPlainLocale(LC_TIME))
        return true;
    locale_t loc = userLocale(LC_TIME_MASK);
    if (!loc)
        return true;
    std::string fmt = ::nl_langinfo_l(D_FMT, loc);
    ::freelocale(loc);
    size_t d = fmt.find("%d"), m = fmt.find("%m");
    return d == std::string::npos || m == std::string::npos || d < m;
}

} // namespace support::locale
