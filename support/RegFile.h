// Registry export and import files in the "REGEDIT4" text form: one section per key, string,
// 32-bit and binary values, and the other types as hex(<type>) lists as the registry editor
// writes them. Export covers the values of the direct subkeys of one key; import takes every
// section; both filtered by lists of name patterns.
#pragma once

#include "support/QscInetExport.h"
#include "support/RegStore.h"

#include <string>
#include <string_view>
#include <vector>

// A pattern list ends at its end or at an empty entry. A pattern without '*' matches a name
// equal to it; with one, a name strictly longer than the part after the first '*' that starts
// with the part before it and ends with the part after it. Case is ignored, and only the last
// component of a key name counts.
using RegPatterns = std::vector<std::string>;
QSC_INET_API bool MatchKeyName(std::string_view name, const RegPatterns &patterns);

// Writes the file. False when the key is empty or missing (the file is then not touched), the
// file name is empty or the file cannot be written; details name the key or the file.
QSC_INET_API bool SaveRegKey(std::string_view key, const std::string &file, const RegPatterns *exclude,
                             const RegPatterns *include, std::string *details, HKEY root = HKEY_USERS);

// Imports the file's selected sections. Only keys of this program's own tree are written
// (HKEY_CURRENT_USER "Software\QSC\..." and HKEY_USERS ".DEFAULT\Software\QSC\..."); a
// section elsewhere, and a line that cannot be read, is refused and named in details. False
// when the file cannot be read or something was refused.
//
// Limits narrow it further: only the key itself and its direct subkeys are written (another
// section is refused), and values whose names match a pattern are left out (and named in
// leftOut, when given, as "<section>\<value>" with the section's last component).
struct RegImportLimits {
    std::string key; // as for SaveRegKey, under HKEY_USERS
    RegPatterns skippedValues;
    std::vector<std::string> *leftOut = nullptr;
};
QSC_INET_API bool LoadRegKey(const std::string &file, const RegPatterns *exclude, const RegPatterns *include,
                             std::string *details, const RegImportLimits *limits = nullptr);

// True when some section name gives the wanted match result against the patterns.
QSC_INET_API bool FindOneSection(const std::string &file, const RegPatterns *patterns, bool wanted);
