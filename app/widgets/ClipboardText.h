// The clipboard's text in the forms the program's callers name by Windows clipboard format:
// ANSI text (1, Windows-1252 bytes), OEM text (7, code page 437 bytes) and Unicode text (13,
// UTF-8 bytes here). The system clipboard itself holds Unicode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app::ui {

inline constexpr unsigned CF_TEXT = 1, CF_OEMTEXT = 7, CF_UNICODETEXT = 13;

// The length in bytes of the clipboard's text in the format (0 when it holds no text or the
// format is none of the three), and the text itself when out is given.
size_t GetClipboardText(std::string *out, unsigned format);
// Puts the text on the clipboard; returns its length (0 for an empty text or an unknown
// format, which leave the clipboard as it was).
size_t SetClipboardText(std::string_view text, unsigned format);

} // namespace app::ui
