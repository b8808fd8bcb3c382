// Checked reading and plain writing of BMP headers, field by field.
#include "picvert/bmp_format.h"

#include "picvert/api_boundary.h"
#include "picvert/file_io.h"
#include "platform/bytes.h"

#include <algorithm>
#include <string>

namespace picvert {
namespace {

[[noreturn]] void fail(std::string_view what, const std::string &why)
{
    throw Error(std::string(what) + ": " + why);
}

std::string num(uint64_t v) { return std::to_string(v); }

} // namespace

BmpInfo parseBmpHeaders(std::span<const uint8_t> headers, uint64_t fileLength,
                        std::string_view what)
{
    if (fileLength < kHeadersSize || headers.size() < kHeadersSize)
        fail(what, "only " + num(fileLength) + " bytes, shorter than the " + num(kHeadersSize) +
                       " bytes of the BMP headers");
    platform::LeReader in(headers.first(kHeadersSize));
    BmpInfo info;
    if (in.u8() != 'B' || in.u8() != 'M')
        fail(what, "does not start with \"BM\"");
    info.fileSize = in.u32();
    in.skip(4); // reserved words
    info.rowsOffset = in.u32();
    uint32_t infoSize = in.u32();
    info.width = in.i32();
    info.height = in.i32();
    uint16_t planes = in.u16();
    info.bitsPerPixel = in.u16();
    info.compression = in.u32();
    info.imageSizeField = in.u32();
    in.skip(8); // pixels per metre
    uint32_t coloursUsed = in.u32();

    if (info.fileSize > kMaxBmpSize)
        fail(what, "file-size field " + num(info.fileSize) + " exceeds the " + num(kMaxBmpSize) +
                       " bytes supported");
    if (info.fileSize < kHeadersSize || info.fileSize > fileLength)
        fail(what, "file-size field " + num(info.fileSize) + " does not fit the " +
                       num(fileLength) + " bytes of the file");
    if (infoSize < kInfoHeaderSize || kFileHeaderSize + uint64_t(infoSize) > info.fileSize)
        fail(what, "info-header size " + num(infoSize) + " is not between " +
                       num(kInfoHeaderSize) + " and the file size " + num(info.fileSize));
    if (info.rowsOffset < kFileHeaderSize + infoSize || info.rowsOffset > info.fileSize)
        fail(what, "rows offset " + num(info.rowsOffset) + " lies outside " +
                       num(kFileHeaderSize + infoSize) + ".." + num(info.fileSize));
    if (info.width <= 0)
        fail(what, "width " + std::to_string(info.width) + " is not positive");
    if (info.height == 0 || info.height == INT32_MIN)
        fail(what, "height " + std::to_string(info.height) + " is not a picture height");
    if (planes != 1)
        fail(what, "plane count " + num(planes) + " is not 1");
    info.rows = info.height < 0 ? uint32_t(-info.height) : uint32_t(info.height);

    info.colourTableOffset = uint32_t(kFileHeaderSize + infoSize);
    if (info.bitsPerPixel <= 8) {
        uint32_t maxEntries = 1u << info.bitsPerPixel;
        if (coloursUsed > maxEntries)
            fail(what, "colours-used field " + num(coloursUsed) + " exceeds the " +
                           num(maxEntries) + " colours of " + num(info.bitsPerPixel) + " bits");
        info.colourEntries = coloursUsed ? coloursUsed : maxEntries;
        uint64_t tableEnd = info.colourTableOffset + uint64_t(info.colourEntries) * kColourEntrySize;
        if (tableEnd > info.rowsOffset)
            fail(what, "colour table of " + num(info.colourEntries) + " entries ends at " +
                           num(tableEnd) + ", past the rows offset " + num(info.rowsOffset));
    }

    if (info.compression == kUncompressed) {
        switch (info.bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32:
            break;
        default:
            fail(what, "bits per pixel " + num(info.bitsPerPixel) + " is not a BMP depth");
        }
        uint64_t stride = bmpStride(uint64_t(info.width), info.bitsPerPixel);
        uint64_t rowsEnd = info.rowsOffset + stride * info.rows;
        if (rowsEnd > info.fileSize)
            fail(what, num(info.rows) + " rows of " + num(stride) + " bytes from offset " +
                           num(info.rowsOffset) + " end at " + num(rowsEnd) +
                           ", past the file size " + num(info.fileSize));
        info.stride = uint32_t(stride);
    }
    return info;
}

BmpInfo parseGreyDib(std::span<const uint8_t> dib, std::string_view what)
{
    if (dib.size() < kGreyDibHeaderSize)
        fail(what, "only " + num(dib.size()) + " bytes, shorter than the " +
                       num(kGreyDibHeaderSize) + " bytes of a grey DIB's header and table");
    platform::LeReader in(dib.first(kInfoHeaderSize));
    BmpInfo info;
    uint32_t infoSize = in.u32();
    info.width = in.i32();
    info.height = in.i32();
    in.skip(2); // planes
    info.bitsPerPixel = in.u16();
    info.compression = in.u32();
    info.imageSizeField = in.u32();
    if (infoSize != kInfoHeaderSize)
        fail(what, "info-header size " + num(infoSize) + " is not " + num(kInfoHeaderSize));
    if (info.bitsPerPixel != 8 || info.compression != kUncompressed)
        fail(what, "bits per pixel " + num(info.bitsPerPixel) + " and compression " +
                       num(info.compression) + " are not an uncompressed 8-bit picture");
    if (info.width <= 0)
        fail(what, "width " + std::to_string(info.width) + " is not positive");
    if (info.height == 0 || info.height == INT32_MIN)
        fail(what, "height " + std::to_string(info.height) + " is not a picture height");
    info.rows = info.height < 0 ? uint32_t(-info.height) : uint32_t(info.height);
    uint64_t stride = bmpStride(uint64_t(info.width), 8);
    uint64_t rowsEnd = kGreyDibHeaderSize + stride * info.rows;
    if (rowsEnd > dib.size())
        fail(what, num(info.rows) + " rows of " + num(stride) + " bytes end at " + num(rowsEnd) +
                       ", past the " + num(dib.size()) + " bytes given");
    info.stride = uint32_t(stride);
    info.fileSize = uint32_t(dib.size());
    info.rowsOffset = kGreyDibHeaderSize;
    info.colourTableOffset = kInfoHeaderSize;
    info.colourEntries = 256;
    return info;
}

BmpInfo readBmpHeaders(const InputFile &file, const char *path)
{
    uint8_t headers[kHeadersSize] = {};
    size_t have = size_t(std::min<uint64_t>(file.size(), kHeadersSize));
    file.readAt(0, {headers, have});
    return parseBmpHeaders({headers, have}, file.size(), path);
}

void storeFileHeader(uint8_t *out, uint32_t fileSize, uint32_t rowsOffset)
{
    out[0] = 'B';
    out[1] = 'M';
    platform::storeLe32(out + 2, fileSize);
    platform::storeLe32(out + 6, 0); // reserved words
    platform::storeLe32(out + 10, rowsOffset);
}

void storeInfoHeader(uint8_t *out, const InfoHeaderFields &fields)
{
    using platform::storeLe16;
    using platform::storeLe32;
    storeLe32(out + 0, kInfoHeaderSize);
    storeLe32(out + kInfoWidthAt, uint32_t(fields.width));
    storeLe32(out + kInfoHeightAt, uint32_t(fields.height));
    storeLe16(out + 12, 1); // planes
    storeLe16(out + 14, fields.bitsPerPixel);
    storeLe32(out + 16, kUncompressed);
    storeLe32(out + kInfoImageSizeAt, fields.imageSize);
    storeLe32(out + 24, uint32_t(fields.pixelsPerMetre));
    storeLe32(out + 28, uint32_t(fields.pixelsPerMetre));
    storeLe32(out + 32, 0); // colours used
    storeLe32(out + 36, 0); // colours important
}

void storeGreyTable(uint8_t *out)
{
    for (uint32_t i = 0; i < 256; ++i, out += kColourEntrySize) {
        out[0] = out[1] = out[2] = uint8_t(i);
        out[3] = 0;
    }
}

} // namespace picvert
