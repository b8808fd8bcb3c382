// Where a profile's sections and keys live: a ".QPF" file, or the program's own settings store
// for the default profile. Profile reading and writing only see this interface.
#pragma once

#include "platform/inifile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace session::profile {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // The stored text; nothing when the key is missing.
    virtual std::optional<std::string> text(std::string_view section, std::string_view key) const = 0;
    // No value deletes the key.
    virtual void write(std::string_view section, std::string_view key, std::optional<std::string_view> value) = 0;
    // A file takes the formatted text, the settings store a number value.
    virtual void writeNumber(std::string_view section, std::string_view key, uint32_t value)
    {
        write(section, key, std::to_string(value));
    }
    // Runs body, whose reads and writes of many keys belong together: the settings store takes
    // them in one transaction of its registry instead of one each; a file is held in memory.
    virtual void inOneTransaction(const std::function<void()> &body) const { body(); }
};

// A profile's text in memory: a value written as it stands changes nothing.
class IniTextStore : public ProfileStore {
public:
    explicit IniTextStore(platform::IniFile ini = {}) : m_ini(std::move(ini)) {}

    std::optional<std::string> text(std::string_view section, std::string_view key) const override;
    void write(std::string_view section, std::string_view key, std::optional<std::string_view> value) override;

    bool changed() const { return m_changed; }
    const platform::IniFile &ini() const { return m_ini; }

protected:
    platform::IniFile m_ini;
    bool m_changed = false;
};

// One ".QPF" file, read once and saved whole by commit(): the file on disk is always either
// the old or the new profile, never half of one.
class IniProfileStore : public IniTextStore {
public:
    // A missing file reads as empty; an unreadable one throws platform::IniError.
    explicit IniProfileStore(std::filesystem::path file);

    // Saves when something changed (atomic, see platform::IniFile::save); throws IniError. A
    // file that holds a password is saved readable by its owner only.
    void commit();
    // The user's save: as commit(), and a file holding a password that others may read is made
    // private even when no value changed.
    void save();

private:
    bool holdsPassword() const;
    void saveFile();

    std::filesystem::path m_file;
};

// ASCII comparisons the profile's words and file names use.
bool equalsNoCase(std::string_view a, std::string_view b);
bool endsWithNoCase(std::string_view text, std::string_view tail);

} // namespace session::profile
