// Private profile files by name: each call reads the file, and each change is saved at once,
// the way the Windows private-profile functions behave. Changes from several processes to one
// file are serialised, so none is lost. Two flavours: changes in plain C++ (std::optional,
// errors thrown), and the buffer functions whose size and truncation rules callers rely on.
// Readers of a whole file load an IniFile.
#pragma once

#include "platform/inifile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ini {

// Changes throw IniError when the file cannot be saved and std::invalid_argument for a name or
// value that does not fit in a line (see IniFile). No value deletes the key. A change that
// finds nothing to do leaves the file alone (a missing file stays missing).
void writeString(const std::filesystem::path &file, std::string_view section,
                 std::string_view key, std::optional<std::string_view> value);
void deleteSection(const std::filesystem::path &file, std::string_view section);

// The buffer flavour. A text answer of size n holds at most n - 1 characters and a zero, and
// returns how many it holds. A list answer (section names, key names, section lines) holds each
// item with a zero and one more zero at the end; when it does not fit, the buffer holds its first
// n - 2 characters and two zeros, and n - 2 is returned. A file that cannot be read counts as
// missing; a change that fails returns false.

// A null section lists the section names; a null key lists the section's keys. A missing key
// gives the default (null: empty) without its trailing blanks.
uint32_t getPrivateProfileString(const char *section, const char *key, const char *defaultValue,
                                 char *buffer, uint32_t size, const std::filesystem::path &file);
int getPrivateProfileInt(const char *section, const char *key, int defaultValue,
                         const std::filesystem::path &file);
// A null value deletes the key, a null key the whole section.
bool writePrivateProfileString(const char *section, const char *key, const char *value,
                               const std::filesystem::path &file);

} // namespace platform::ini
