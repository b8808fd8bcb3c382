// The words of the profile file: sections, keys and the value vocabularies, as tables.
#pragma once

#include <array>
#include <string_view>

namespace session::profile::keys {

inline constexpr std::string_view kHost = "Host", kPreferences = "Preferences", kDisplay = "Display",
                                  kColors = "Colors", kSpecialKeys = "SpecialKeys", kAttrFg = "ATTR_FG",
                                  kAttrBg = "ATTR_BG", kHostModem = "Host\\Modem";

// TITLE words, by title mode.
inline constexpr std::array<std::string_view, 4> kTitleWords = {"SERVER", "ACCOUNT", "PROGRAM", "FIXED"};
// KEYSTATE words, by light mode.
inline constexpr std::array<std::string_view, 3> kKeyStateWords = {"CURRENT", "EMULATION", "FIXED"};
// COUPLING words: bit 1 horizontal, bit 2 vertical.
inline constexpr std::array<std::string_view, 4> kCouplingWords = {"NONE", "H", "V", "BOTH"};

// Colors keys by colour number (the spellings are those of existing files).
inline constexpr std::array<std::string_view, 16> kColorNames = {
    "Black", "Blue",      "Green",       "Cyan",       "Red",       "Magenta",      "Yellow",       "White",
    "Grey",  "Light_Blue", "Light Green", "Light Cyan", "Light Red", "Ligh Magenta", "Light Yellow", "Light White"};

// Attribute keys by combination: PON 1, RVON 2, BON 4, ULON 8; also the legacy Colors keys.
inline constexpr std::array<std::string_view, 16> kAttributeNames = {
    "NORMAL",  "PON",      "RVON",      "PONRVON",      "BON",      "PONBON",      "RVONBON",      "PONRVONBON",
    "ULON",    "PONULON",  "RVONULON",  "PONRVONULON",  "BONULON",  "PONBONULON",  "RVONBONULON",  "PONRVONBONULON"};

} // namespace session::profile::keys
