// Reading MCI command texts: the words of a command, and the command box's typed text, whose
// file name (quoted or not) is taken out into the command's element.
#pragma once

#include "print/media/MciChannel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// The blank-separated words of a text; a word in double quotes keeps its blanks.
std::vector<std::string> splitMciWords(std::string_view text);

// A typed command: "open <file> ..." and "save <alias> <file> ..." carry the file as the
// element ("open new ..." has none); none for an empty text or an unclosed quote.
std::optional<MciCommand> parseTypedCommand(std::string_view typed);

} // namespace media
