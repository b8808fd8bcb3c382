// Private profile files by name: each call reads the file, and each change is saved at once,
// the way the Windows private-profile functions behave. Changes from several processes to one
// file are serialised, so none is lost. Two flavours: plain C++ (std::string, std::optional,
// errors thrown), and the buffer functions whose size and truncation rules callers rely on.
#pragma once

#include "platform/inifile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ini {

// Reads throw IniError for a file that exists but cannot be read; a missing file, section or
// key is an empty answer. An empty value is a value (""), not a missing one.
std::optional<std::string> readString(const std::filesystem::path &file, std::string_view section,
                                      std::string_view key);
// The value's leading decimal number ("12abc" is 12, "abc" is 0), cut to 32 bits; the default
// when the key is missing or its value empty.
int readInt(const std::filesystem::path &file, std::string_view section, std::string_view key,
            int defaultValue);
std::vector<std::string> sectionNames(const std::filesystem::path &file);
std::vector<std::string> keyNames(const std::filesystem::path &file, std::string_view section);
std::vector<std::string> sectionLines(const std::filesystem::path &file, std::string_view section);

// Changes throw IniError when the file cannot be saved and std::invalid_argument for a name or
// value that does not fit in a line (see IniFile). No value deletes the key. A change that
// finds nothing to do leaves the file alone (a missing file stays missing).
void writeString(const std::filesystem::path &file, std::string_view section,
                 std::string_view key, std::optional<std::string_view> value);
void deleteSection(const std::filesystem::path &file, std::string_view section);
void writeSection(const std::filesystem::path &file, std::string_view section,
                  const std::vector<std::string> &lines);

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
uint32_t getPrivateProfileSection(const char *section, char *buffer, uint32_t size,
                                  const std::filesystem::path &file);
uint32_t getPrivateProfileSectionNames(char *buffer, uint32_t size,
                                       const std::filesystem::path &file);
// A null value deletes the key, a null key the whole section.
bool writePrivateProfileString(const char *section, const char *key, const char *value,
                               const std::filesystem::path &file);
// lines: "key=value" items each ended by a zero, the list by a second zero; null deletes the
// section.
bool writePrivateProfileSection(const char *section, const char *lines,
                                const std::filesystem::path &file);

} // namespace platform::ini
