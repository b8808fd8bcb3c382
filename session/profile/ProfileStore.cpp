// The ".QPF" file store and its text in memory over the platform INI module.
#include "session/profile/ProfileStore.h"

#include "session/profile/ProfileKeys.h"

#include <algorithm>

#include <sys/stat.h>

namespace session::profile {

namespace {
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
} // namespace

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool endsWithNoCase(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

IniProfileStore::IniProfileStore(std::filesystem::path file)
    : IniTextStore(platform::IniFile::load(file)), m_file(std::move(file))
{
}

std::optional<std::string> IniTextStore::text(std::string_view section, std::string_view key) const
{
    return m_ini.value(section, key);
}

void IniTextStore::write(std::string_view section, std::string_view key, std::optional<std::string_view> value)
{
    if (value) {
        if (m_ini.value(section, key) == *value)
            return;
        m_ini.setValue(section, key, *value);
        m_changed = true;
    } else if (m_ini.deleteKey(section, key)) {
        m_changed = true;
    }
}

bool IniProfileStore::holdsPassword() const
{
    const auto password = m_ini.value(keys::kPreferences, "PASSWORD");
    return password && !password->empty();
}

void IniProfileStore::saveFile()
{
    using platform::SavedMode;
    m_ini.save(m_file, holdsPassword() ? SavedMode::OwnerOnly : SavedMode::KeepMode);
    m_changed = false;
}

void IniProfileStore::commit()
{
    if (m_changed)
        saveFile();
}

void IniProfileStore::save()
{
    struct stat st {};
    const bool othersMayRead = ::stat(m_file.c_str(), &st) == 0 && (st.st_mode & 077) != 0;
    if (m_changed || (othersMayRead && holdsPassword()))
        saveFile();
}

} // namespace session::profile
