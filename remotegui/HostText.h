// Texts between the host's character set and the PC's: through the host tables and the OEM and
// ANSI code pages. The tables follow the keyboard layout (session::AdjustCharTablesForKeyboard).
#pragma once

#include <cstddef>
#include <string>

namespace remotegui {

// Host bytes to OEM (keepOem) or on to ANSI, in place. With bound n at most n - 1 bytes are
// kept (the room a zero-terminated buffer of n bytes has; 0: no bound); with lineFeeds every
// carriage return is followed by a line feed, and a pair that does not fit is left out.
// False when the bound cut the text short.
bool TextFromHost(std::string &text, size_t bound, bool keepOem, bool lineFeeds);
// OEM (or ANSI, with fromAnsi) to host bytes, in place; CR LF becomes CR.
std::string &TextToHost(std::string &text, bool fromAnsi);

} // namespace remotegui
