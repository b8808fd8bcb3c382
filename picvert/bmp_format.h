// The Windows BMP layout: sizes and offsets of its headers, the checked reading of a file's
// headers, and the writing of the headers this library produces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace picvert {

inline constexpr size_t kFileHeaderSize = 14;
inline constexpr size_t kInfoHeaderSize = 40;
inline constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
inline constexpr size_t kColourEntrySize = 4; // blue, green, red, 0
inline constexpr size_t kGreyTableSize = 256 * kColourEntrySize;
// A grey DIB: info header and a 256-entry grey table, then the rows.
inline constexpr size_t kGreyDibHeaderSize = kInfoHeaderSize + kGreyTableSize;
inline constexpr size_t kGreyBmpRowsOffset = kFileHeaderSize + kGreyDibHeaderSize;
// Info-header fields that a crop rewrites in place, as offsets into the info header.
inline constexpr size_t kInfoWidthAt = 4;
inline constexpr size_t kInfoHeightAt = 8;
inline constexpr size_t kInfoImageSizeAt = 20;
// Every size of a BMP file is a 32-bit field, and our callers count in 32-bit signed numbers.
inline constexpr uint64_t kMaxBmpSize = INT32_MAX;

// Bytes of a row of width pixels, padded to a multiple of 4.
constexpr uint64_t bmpStride(uint64_t width, uint32_t bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// What the headers of a BMP file say, once checked against the bytes that hold it.
struct BmpInfo {
    uint32_t fileSize = 0;
    uint32_t rowsOffset = 0;
    int32_t width = 0;
    int32_t height = 0; // as stored: negative for rows stored top-down
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t imageSizeField = 0;
    uint32_t colourTableOffset = 0;
    uint32_t colourEntries = 0; // of the colour table (0 above 8 bits per pixel)
    uint32_t rows = 0;          // |height|
    uint32_t stride = 0;        // of an uncompressed row; 0 for compressed rows

    bool topDown() const { return height < 0; }
    // Offset of the picture's row y, counted from the top, in the BMP file image.
    size_t rowOffset(uint32_t y) const
    {
        uint32_t stored = topDown() ? y : rows - 1 - y;
        return rowsOffset + size_t(stored) * stride;
    }
};

// The compression field of rows stored as they are.
inline constexpr uint32_t kUncompressed = 0;

// Checks the first kHeadersSize bytes of a BMP file of fileLength bytes: the signature, that
// every size and offset stays inside the file, and that the colour table and uncompressed
// rows fit. Throws Error naming `what` (the file name) and the bad field.
BmpInfo parseBmpHeaders(std::span<const uint8_t> headers, uint64_t fileLength,
                        std::string_view what);

// Checks a grey DIB of dib.size() bytes: a 40-byte info header of an uncompressed 8-bit
// picture, the 256-entry table, and rows that fit. Offsets in the result count from the DIB's
// start, and fileSize is the DIB's size. Throws Error naming `what` and the bad field.
BmpInfo parseGreyDib(std::span<const uint8_t> dib, std::string_view what);

class InputFile;
// The checked headers of an open BMP file; `path` names it in errors.
BmpInfo readBmpHeaders(const InputFile &file, const char *path);

// The info-header fields this library writes; the rest are 1 plane, no compression and no
// colour counts.
struct InfoHeaderFields {
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
    uint32_t imageSize;
    int32_t pixelsPerMetre;
};

void storeFileHeader(uint8_t *out, uint32_t fileSize, uint32_t rowsOffset);
void storeInfoHeader(uint8_t *out, const InfoHeaderFields &fields);
void storeGreyTable(uint8_t *out);

} // namespace picvert
