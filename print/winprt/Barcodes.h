// The barcodes of the print command BarCodes: the symbology a barcode font's face name asks
// for, the check values, and the bars and spaces of Code 39, Code 128 (sets A, B and C) and
// EAN-13 as ISO/IEC 16388, 15417 and 15420 give them. No installed font draws these, so the
// renderer paints the bars; data a symbology cannot carry is refused, never printed as other
// data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print::winprt {

enum class Symbology { None, Code39, Code128A, Code128B, Code128C, Ean13 };

// Lower-cased, searched in this order: "3 of 9", "3of9" or "code39"; "code128a", "code128b",
// "code128c"; "ean" together with "13". None: the text prints in that font as it stands.
Symbology SymbologyOfFont(std::string_view fontName);

// Modules that one data character of the symbology takes, the width of a character cell.
int ModulesPerCharacter(Symbology symbology);

// The symbol values of a Code 128 barcode: start, data, check value, stop.
std::optional<std::vector<int>> Code128Values(Symbology set, std::string_view text, std::string &error);
int Ean13CheckDigit(std::string_view twelveDigits);

// Widths in modules of the bars and spaces, a bar first; none (with the reason) for an empty
// text or one the symbology cannot carry.
std::optional<std::vector<uint8_t>> BarWidths(Symbology symbology, std::string_view text, std::string &error);

} // namespace print::winprt
