// The update list the maker publishes ("update.txt", INI form), held in memory once its
// signature has been checked: the product names offered to an application and each product's
// section. Nothing is read back from a file on disk after the check.
#pragma once

#include "platform/inifile.h"
#include "support/QscInetExport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support::web {

// Exported with CProduct, whose records are made from it.
class QSC_INET_API UpdateList {
public:
    UpdateList() = default;
    explicit UpdateList(std::string_view text) : m_ini(platform::IniFile::parse(text)) {}

    // A value as the profile functions give it, cut to 259 characters; empty when missing.
    std::string Text(std::string_view section, std::string_view key) const;
    // The value's leading decimal number; fallback when missing or empty.
    long Number(std::string_view section, std::string_view key, long fallback) const;
    // The https address of the additional list ("QSC_Update" of "General_ZAV"); empty when none.
    std::string AdditionalListUrl() const;
    // Names of "<app>_ZAV" then "<app>_QSC", each "Product1", "Product2", ... up to the first
    // missing or empty one; a name already taken (whatever its case) is skipped.
    std::vector<std::string> ProductNames(std::string_view app) const;

private:
    platform::IniFile m_ini;
};

} // namespace support::web
