// The two code pages of host text and their conversions: ANSI is Windows-1252, OEM is code
// page 437. Text is bytes in, bytes out; UTF-8 is what the widgets and files outside take.
//
// OEM has two readings of its bytes 0x01-0x1F and 0x7F: as text they are the control
// characters (as iconv and every file reader see them); on the screen they are the glyphs
// ☺ ☻ ♥ ... ▼ and ⌂. The terminal display asks for the glyph reading, everything else for the
// text reading. Byte 0x00 is U+0000 in both; an empty cell is the display's business.
//
// Into a code page (from UTF-8, CharToOem, OemToChar) a character goes as itself when the code
// page has it; OEM also takes the glyph characters back to their bytes (so '§' becomes 0x15).
// Otherwise our best fit, after Windows' habits: letters lose their accent (À to A), typographic
// quotes, dashes and ellipsis become their ASCII forms, box-drawing lines become - = | +, and a
// few signs their nearest ASCII (© c, ® R, × x); anything else, and every malformed UTF-8
// sequence, becomes '?'. The five bytes Windows-1252 leaves undefined (81 8D 8F 90 9D) read as
// the C1 controls U+0081 ... U+009D, as Windows reads them, so they survive a round trip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::codepage {

char32_t ansiToUnicode(uint8_t byte);
char32_t oemToUnicode(uint8_t byte);  // text reading
char32_t oemGlyph(uint8_t byte);      // screen reading
uint8_t unicodeToAnsi(char32_t c);    // exact, else best fit, else '?'
uint8_t unicodeToOem(char32_t c);     // exact or glyph, else best fit, else '?'

std::string ansiToUtf8(std::string_view ansi);
std::string oemToUtf8(std::string_view oem);
std::string oemGlyphsToUtf8(std::string_view oem);
std::string utf8ToAnsi(std::string_view utf8);
std::string utf8ToOem(std::string_view utf8);

// CharToOem and OemToChar: the text reading of the source, then into the target as above.
std::string ansiToOem(std::string_view ansi);
std::string oemToAnsi(std::string_view oem);

} // namespace platform::codepage
