// The image record of host print jobs and of the image window's drawing entry: options, unit,
// position, size and rotation, then the picture itself or the host file's name. Read field by
// field; the length at offset 26 must lie within what arrived.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace print {

struct ImageRecord {
    static constexpr size_t kHeaderSize = 30, kMinimumSize = 34, kHostInfoSize = 18;

    uint32_t options = 0;
    uint32_t unit = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int16_t rotation = 0;
    // Inline (option 0x10000000): the picture's bytes; otherwise the host file's name (in the
    // host's character set) and its 18 bytes of host file information.
    std::span<const uint8_t> data;
    std::string hostName;
    std::span<const uint8_t> hostInfo;

    bool IsInline() const;

    // A block shorter than the minimum reads as padded with zeros; a length past the block, or
    // a name without its terminator and information, is an error.
    static std::optional<ImageRecord> Parse(std::span<const uint8_t> block, std::string &error);
};

} // namespace print
