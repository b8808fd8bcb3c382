// Reading and writing one section of one settings file in the program's stored forms: Yes/No,
// On/Off, decimal numbers and texts, where an empty value counts as missing.
#pragma once

#include "shell/CSettingsStore.h"

#include <optional>
#include <string>

namespace app {

class SettingsIo {
public:
    SettingsIo(CSettingsStore &store, std::string section, std::string file)
        : m_store(store), m_section(std::move(section)), m_file(std::move(file))
    {
    }

    // The stored text, none when missing or empty.
    std::optional<std::string> text(std::string_view key, size_t size = 256) const
    {
        std::string out;
        if (m_store.GetProfileStringEx(m_section, key, "", out, size, m_file) == 0)
            return std::nullopt;
        return out;
    }
    std::string text(std::string_view key, std::string_view def) const { return text(key).value_or(std::string(def)); }
    // "Yes" (any case) is on; a missing value gives the default.
    bool yes(std::string_view key, bool def) const
    {
        auto v = text(key);
        return v ? equalsNoCase(*v, "Yes") : def;
    }
    // On unless the value is "No" (any case).
    bool notNo(std::string_view key) const
    {
        auto v = text(key);
        return !v || !equalsNoCase(*v, "No");
    }
    // The leading decimal number; none when missing.
    std::optional<uint32_t> number(std::string_view key) const;

    void write(std::string_view key, std::string_view value) { m_store.WriteProfileStringEx(m_section, key, value, m_file); }
    void writeYesNo(std::string_view key, bool on) { write(key, on ? "Yes" : "No"); }
    void writeNumber(std::string_view key, uint64_t v) { write(key, std::to_string(v)); }
    void remove(std::string_view key) { m_store.WriteProfileStringEx(m_section, key, std::nullopt, m_file); }
    bool has(std::string_view key) const { return text(key).has_value(); }

    const std::string &file() const { return m_file; }

private:
    CSettingsStore &m_store;
    std::string m_section;
    std::string m_file;
};

} // namespace app
