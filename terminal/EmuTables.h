// The tables the parser runs on, built from a loaded table file: the slot strings after the
// indexing rules, the sorted sequence records, the first-byte map and the colour map.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/EmuSlots.h"
#include "terminal/EmuTableFile.h"

namespace terminal {

enum class Collector : uint8_t {
    None, CursorAddress, OneDigit, ColourIndex, ColourBits, AttributeBits, StringsAndNumbers,
    CheckByte, EscapeData, CommandFrame,
};

struct SequenceRecord {
    std::string string; // literal bytes, or the collector's template
    uint16_t code = 0;
    uint8_t slot = 0;
    uint8_t command = 0; // 0: the sequence stands for a character or control function
    Collector collector = Collector::None;
    uint8_t literalPrefix = 0; // bytes before the template's first marker
    bool goAsync = false;
    bool deferred = false;
    bool serialOnly = false;
    bool disabled = false;
};

struct EmuTables {
    std::array<std::string, kSlotCount> strings;
    std::vector<SequenceRecord> records; // sorted by string
    std::array<uint8_t, 256> firstByteMap{};
    // Entries that are characters below 0x20 (not control functions), shown as characters.
    std::array<bool, 256> glyphEntries{};
    std::array<uint8_t, 8> colourMap{};
    uint16_t disabledAttrs = 0;
    uint16_t parametricAttrs = 0;
};

// Attribute slots in the order of the attribute words' bits.
inline constexpr std::array<int, 10> kAttributeSlots{
    slot::fon, slot::foff, slot::hon, slot::hoff, slot::rvon,
    slot::rvoff, slot::ulon, slot::uloff, slot::bon, slot::boff};

// genFlags: the application's general flags word (bit 0x2 enables the "rz"/"rb" sequences).
EmuTables indexTables(const EmuTableFile &file, uint32_t genFlags);

// The character a function code stands for when it is not a control function.
uint8_t functionCharacter(uint16_t code);

// The text dump of the debug menu; headings are the six heading lines and the separator line.
void dumpTables(const EmuTables &tables, std::ostream &out, bool full,
                std::span<const std::string_view> headings = {});

} // namespace terminal
