// Where generated source goes on the work station: its default file name and its file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace designer {

// The base name of a resource up to its first '.', with ".c" or ".basic".
std::string DefaultCodeFileName(std::string_view resourceName, uint8_t language);

class CQhResFile;

// The host program of the named dialog of a script as the file would be saved now: the script
// is written and read back, so the text is what `formtool gen` gives for the saved file.
// False with the reason when there is no such dialog or a name cannot go into host source.
bool GenerateSavedFormCode(CQhResFile &file, const std::string &dialogName, const std::string &scriptPath,
                           uint8_t language, std::string &text, std::string &error);

// The host program of the named dialog (the first one for an empty name) of a loaded script.
bool GenerateFormCode(const CQhResFile &file, const std::string &dialogName, const std::string &scriptPath,
                      uint8_t language, std::string &text, std::string &error);

// Writes the text byte for byte (a new file or over an old one); false with the reason.
bool SaveGeneratedCode(const std::string &path, std::string_view text, std::string &error);

} // namespace designer
