// Where generated source goes on the work station: its default file name and its file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace designer {

// The resource file's base name up to its first '.', with ".c" or ".basic".
std::string DefaultCodeFileName(std::string_view resourcePath, uint8_t language);

// Writes the text byte for byte (a new file or over an old one); false with the reason.
bool SaveGeneratedCode(const std::string &path, std::string_view text, std::string &error);

} // namespace designer
