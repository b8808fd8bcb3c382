// The verified update list; see UpdateList.h.
#include "support/UpdateList.h"

#include <cstdlib>
#include <strings.h>

namespace support::web {

std::string UpdateList::Text(std::string_view section, std::string_view key) const
{
    constexpr size_t kProfileBuffer = 260;
    std::string value = m_ini.value(section, key).value_or("");
    if (value.size() >= kProfileBuffer)
        value.resize(kProfileBuffer - 1);
    return value;
}

long UpdateList::Number(std::string_view section, std::string_view key, long fallback) const
{
    const std::string text = Text(section, key);
    if (text.empty())
        return fallback;
    return std::strtol(text.c_str(), nullptr, 10);
}

std::string UpdateList::AdditionalListUrl() const
{
    std::string url = Text("General_ZAV", "QSC_Update");
    return strncasecmp(url.c_str(), "https://", 8) == 0 ? url : std::string();
}

std::vector<std::string> UpdateList::ProductNames(std::string_view app) const
{
    std::vector<std::string> names;
    for (const char *brand : {"ZAV", "QSC"}) {
        const std::string section = std::string(app) + "_" + brand;
        for (unsigned i = 1;; ++i) {
            const std::string name = Text(section, "Product" + std::to_string(i));
            if (name.empty())
                break;
            bool taken = false;
            for (const std::string &n : names)
                taken = taken || strcasecmp(n.c_str(), name.c_str()) == 0;
            if (!taken)
                names.push_back(name);
        }
    }
    return names;
}

} // namespace support::web
