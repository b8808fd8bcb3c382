// The checked layout of a bitmap file image in memory: signature, sizes, offsets, depth,
// compression, colour table and rows, each against the bytes that hold them, as picvert
// checks a file. What comes from a host, a file or a decoder passes here before it is used.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace print {

inline constexpr uint32_t kBmpFileHeader = 14, kBmpInfoHeader = 40;
inline constexpr uint32_t kBmpHeaders = kBmpFileHeader + kBmpInfoHeader;
// Blocks are counted in 32-bit fields, and no picture of ours comes near this.
inline constexpr uint64_t kMaxBmpBlock = 256u << 20;

constexpr uint32_t BmpRowLength(uint32_t width, uint32_t bitCount)
{
    return uint32_t((uint64_t(width) * bitCount + 31) / 32 * 4);
}

// Colour-table entries of an uncompressed picture: 2, 16 or 256 up to 8 bits, else none.
constexpr uint32_t BmpTableEntries(uint32_t bitCount) { return bitCount <= 8 ? 1u << bitCount : 0; }

struct BmpLayout {
    uint32_t blockSize = 0; // the file-size field
    uint32_t bitsOffset = 0;
    int32_t width = 0;
    int32_t height = 0; // as stored: negative for rows stored top-down
    uint16_t bitCount = 0;
    uint32_t rowLength = 0;
};

// The layout of a block of `data`, or false with `error` naming the bad field and its value.
bool CheckBmpBlock(std::span<const uint8_t> data, BmpLayout &layout, std::string &error);

} // namespace print
