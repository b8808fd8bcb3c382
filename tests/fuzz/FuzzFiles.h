// A private scratch folder for fuzz entries whose readers take file names: made once per
// process, removed at exit.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace fuzz {

std::filesystem::path scratchDir();
std::filesystem::path scratchFile(const char *name);
std::string writeScratch(const char *name, std::span<const uint8_t> bytes);

} // namespace fuzz
