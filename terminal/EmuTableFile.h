// The compiled emulation table file ("WY99GT.CLS"): a format byte, 25 header bytes, 93 or 203
// u16 file offsets (one per slot, 0 = none) and the strings they point at (a length byte and
// that many bytes). Reading checks every offset and length against the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/EmuSlots.h"

namespace terminal {

// A damaged table file; the message names the file and the fault.
class TableFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EmuTableFile {
    uint8_t format = kLargeLayoutFormat;
    std::array<uint8_t, kTableHeaderBytes> header{};
    std::array<std::string, kLargeLayoutSlots> strings; // sequence bytes by slot, empty = none

    bool largeLayout() const { return format == kLargeLayoutFormat; }
    int slotCount() const { return largeLayout() ? kLargeLayoutSlots : kSmallLayoutSlots; }
    size_t headerSize() const { return 26 + 2 * size_t(slotCount()); }
};

EmuTableFile parseTableFile(std::span<const uint8_t> file, std::string_view fileName);
EmuTableFile loadTableFile(const std::filesystem::path &path);
// The file bytes; throws std::invalid_argument when the strings do not fit the layout.
std::vector<uint8_t> writeTableFile(const EmuTableFile &table);

// The default table's name and its place in the installed data folder.
inline constexpr std::string_view kDefaultTableName = "WY99GT.CLS";

} // namespace terminal
