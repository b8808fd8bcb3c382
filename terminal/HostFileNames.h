// File names the host gives for the PC. The host never spells out a PC path: it names a file
// inside the one folder meant for the purpose (the transfer, exchange, capture or cache folder),
// and nothing it names may lead out of that folder, through "..", an absolute path or a link.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace terminal {

// folder/name when name is a plain base name (not empty, no '/' or '\\', not "." or "..",
// no NUL); nothing otherwise.
std::optional<std::filesystem::path> BaseNameIn(const std::filesystem::path &folder, std::string_view name);

// folder/relative for a relative name whose parts ('/' or '\\' between them) are plain base
// names and whose existing parts are no symbolic links; nothing otherwise. A drive letter
// ("C:") makes the name absolute.
std::optional<std::filesystem::path> PathInFolder(const std::filesystem::path &folder, std::string_view relative);

} // namespace terminal
