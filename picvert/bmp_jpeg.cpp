// BMP to JPEG and back, between files and memory, and the BMP size a JPEG decodes to. No
// temporary file is written: the coder works in memory and files stream through strips.
#include "picvert/picvert.h"

#include "picvert/api_boundary.h"
#include "picvert/bmp_format.h"
#include "picvert/bmp_strip_reader.h"
#include "picvert/bmp_strip_writer.h"
#include "picvert/file_io.h"
#include "picvert/jpeg_codec.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace picvert;

namespace {

constexpr int32_t kMinQuality = 1;
constexpr int32_t kMaxQuality = 100;
// Our callers count JPEG bytes in 32-bit signed numbers.
constexpr uint64_t kMaxJpegSize = INT32_MAX;
// Decoded BMPs have always said 1 pixel per metre; files compared byte for byte rely on it.
constexpr int32_t kDecodedPixelsPerMetre = 1;

std::string str(uint64_t v) { return std::to_string(v); }

// The picture's row y, counted from the top, as the BMP stores it.
using StoredRowSource = std::function<const uint8_t *(uint32_t y)>;

JpegBytes encodeBmp(const BmpInfo &info, std::span<const uint8_t> colourTable,
                    const StoredRowSource &storedRow, int quality)
{
    JpegDimensions size{uint32_t(info.width), info.rows};
    if (info.bitsPerPixel == 24)
        return encodeJpeg(size, storedRow, quality);

    // 8 bits a pixel go through the file's own colour table; indexes past it are black.
    std::array<uint8_t, 256 * 3> bgrOfIndex{};
    for (size_t i = 0; i < colourTable.size() / kColourEntrySize; ++i)
        std::memcpy(&bgrOfIndex[i * 3], &colourTable[i * kColourEntrySize], 3);
    std::vector<uint8_t> row(size_t(size.width) * 3);
    return encodeJpeg(size,
                      [&](uint32_t y) {
                          const uint8_t *index = storedRow(y);
                          for (uint32_t x = 0; x < size.width; ++x)
                              std::memcpy(&row[x * 3], &bgrOfIndex[index[x] * 3], 3);
                          return row.data();
                      },
                      quality);
}

void checkConvertible(const BmpInfo &info, const std::string &what)
{
    if (info.compression != kUncompressed || (info.bitsPerPixel != 24 && info.bitsPerPixel != 8))
        throw Error(what + ": " + str(info.bitsPerPixel) + " bits per pixel, compression " +
                    str(info.compression) + "; only uncompressed 8-bit and 24-bit BMPs convert");
}

size_t colourTableSize(const BmpInfo &info) { return size_t(info.colourEntries) * kColourEntrySize; }

// A BMP file is read a strip of rows at a time as the encoder goes.
JpegBytes encodeBmpFile(const char *path, int quality)
{
    InputFile file(path);
    BmpInfo info = readBmpHeaders(file, path);
    checkConvertible(info, path);
    std::vector<uint8_t> colourTable(colourTableSize(info));
    file.readAt(info.colourTableOffset, colourTable);
    BmpStripReader rows(file, info);
    return encodeBmp(info, colourTable, [&](uint32_t y) { return rows.row(y); }, quality);
}

JpegBytes encodeBmpImage(std::span<const uint8_t> image, int quality)
{
    BmpInfo info = parseBmpHeaders(image, image.size(), "BMP image");
    checkConvertible(info, "BMP image");
    return encodeBmp(info, image.subspan(info.colourTableOffset, colourTableSize(info)),
                     [&](uint32_t y) { return image.data() + info.rowOffset(y); }, quality);
}

// Where the caller wants a conversion's result; each may be null.
struct Outputs {
    const char *file;
    uint8_t *buffer;
    int32_t capacity;
    int32_t *size;
};

void deliverJpeg(const JpegBytes &jpeg, const Outputs &out)
{
    if (jpeg.size > kMaxJpegSize)
        throw Error("JPEG of " + str(jpeg.size) + " bytes is longer than a JPEG size can say");
    if (out.size)
        *out.size = int32_t(jpeg.size);
    if (out.buffer)
        checkFits(jpeg.size, out.capacity, "JPEG");
    if (out.file)
        writeWholeFile(out.file, {jpeg.span()});
    if (out.buffer)
        std::memcpy(out.buffer, jpeg.data.get(), jpeg.size);
}

// Where the parts of the BMP file image of a decoded JPEG lie.
struct DecodedBmpLayout {
    uint32_t rowsOffset;
    uint32_t pixelBytes; // of a row, without its padding
    uint32_t stride;
    uint32_t size;
};

DecodedBmpLayout decodedBmpLayout(JpegDimensions picture, int32_t bitsPerPixel)
{
    uint32_t rowsOffset = bitsPerPixel == 24 ? kHeadersSize : kGreyBmpRowsOffset;
    uint64_t stride = bmpStride(picture.width, uint32_t(bitsPerPixel));
    uint64_t size = rowsOffset + stride * picture.height;
    if (size > kMaxBmpSize)
        throw Error("a " + str(picture.width) + " x " + str(picture.height) + " JPEG makes a " +
                    str(size) + "-byte BMP, more than a BMP can hold");
    return {rowsOffset, picture.width * uint32_t(bitsPerPixel / 8), uint32_t(stride),
            uint32_t(size)};
}

void checkBitsPerPixel(int32_t bitsPerPixel)
{
    if (bitsPerPixel != 24 && bitsPerPixel != 8)
        throw Error("bits per pixel " + std::to_string(bitsPerPixel) +
                    ": a JPEG decodes to 24 or 8");
}

// Huffman coding spends at least one bit on every 8 x 8 block of the first component, so a
// stream with fewer bits than blocks cannot hold its picture: refused before anything is
// written. (Arithmetic coding can spend less, and is left to the damage check.)
void checkDataFitsThePicture(const JpegHeader &header, size_t streamBytes)
{
    const uint64_t blocks = (uint64_t(header.size.width) + 7) / 8 * ((uint64_t(header.size.height) + 7) / 8);
    if (!header.arithmetic && blocks > uint64_t(streamBytes) * 8)
        throw Error("a " + str(header.size.width) + " x " + str(header.size.height) + " JPEG of " + str(streamBytes) +
                    " bytes: too little data for its " + str(blocks) + " blocks");
}

void decodeToBmp(std::span<const uint8_t> jpeg, int32_t bitsPerPixel, const Outputs &out)
{
    const JpegHeader header = readJpegHeader(jpeg);
    const JpegDimensions picture = header.size;
    DecodedBmpLayout layout = decodedBmpLayout(picture, bitsPerPixel);
    if (out.size)
        *out.size = int32_t(layout.size);
    checkDataFitsThePicture(header, jpeg.size());

    std::vector<uint8_t> headers(layout.rowsOffset);
    storeFileHeader(headers.data(), layout.size, layout.rowsOffset);
    storeInfoHeader(headers.data() + kFileHeaderSize,
                    {int32_t(picture.width), int32_t(picture.height), uint16_t(bitsPerPixel), 0,
                     kDecodedPixelsPerMetre});
    if (bitsPerPixel == 8)
        storeGreyTable(headers.data() + kHeadersSize);
    JpegPixels pixels = bitsPerPixel == 24 ? JpegPixels::Bgr : JpegPixels::Grey;

    if (!out.buffer) {
        // Rows go to the file as they are decoded, or only get checked when there is no file.
        BmpStripWriter writer(out.file, headers, picture.height, layout.stride);
        decodeJpeg(jpeg, pixels, picture, [&](uint32_t y) { return writer.row(y); });
        writer.finish();
        return;
    }
    checkFits(layout.size, out.capacity, "BMP");
    std::memcpy(out.buffer, headers.data(), headers.size());
    uint8_t *bottomRow = out.buffer + layout.rowsOffset;
    decodeJpeg(jpeg, pixels, picture, [&](uint32_t y) {
        uint8_t *row = bottomRow + size_t(picture.height - 1 - y) * layout.stride;
        std::memset(row + layout.pixelBytes, 0, layout.stride - layout.pixelBytes);
        return row;
    });
    if (out.file)
        writeWholeFile(out.file, {std::span<const uint8_t>(out.buffer, layout.size)});
}

} // namespace

extern "C" int32_t Bmp2Jpg(const char *bmpFile, const uint8_t *bmpImage, int32_t bmpSize,
                           int32_t quality, const char *jpegFile, uint8_t *jpegBuffer,
                           int32_t jpegCapacity, int32_t *jpegSize)
{
    return exported([&] {
        if (quality < kMinQuality || quality > kMaxQuality)
            throw Error("JPEG quality " + std::to_string(quality) + " is outside " +
                        std::to_string(kMinQuality) + ".." + std::to_string(kMaxQuality));
        if (!bmpFile && !bmpImage)
            throw Error("neither a BMP file nor a BMP image given");
        Outputs out{jpegFile, jpegBuffer, jpegCapacity, jpegSize};
        if (bmpFile)
            deliverJpeg(encodeBmpFile(bmpFile, quality), out);
        if (bmpImage)
            deliverJpeg(encodeBmpImage({bmpImage, checkedSize(bmpSize, "BMP image size")}, quality),
                        out);
        return 0;
    });
}

extern "C" int32_t Jpg2Bmp(const char *jpegFile, const uint8_t *jpegBytes, int32_t bitsPerPixel,
                           int32_t jpegCount, const char *bmpFile, uint8_t *bmpBuffer,
                           int32_t bmpCapacity, int32_t *bmpSize)
{
    return exported([&] {
        checkBitsPerPixel(bitsPerPixel);
        if (!jpegFile && !jpegBytes)
            throw Error("neither a JPEG file nor JPEG bytes given");
        Outputs out{bmpFile, bmpBuffer, bmpCapacity, bmpSize};
        if (jpegFile) {
            FileBytes file = readWholeFile(jpegFile, kMaxJpegSize);
            decodeToBmp(file.span(), bitsPerPixel, out);
        }
        if (jpegBytes)
            decodeToBmp({jpegBytes, checkedSize(jpegCount, "JPEG byte count")}, bitsPerPixel,
                        out);
        return 0;
    });
}

extern "C" int32_t BmpSize(const uint8_t *jpegBytes, int32_t bitsPerPixel, int32_t jpegCount)
{
    return exported([&] {
        checkBitsPerPixel(bitsPerPixel);
        std::span<const uint8_t> jpeg(required(jpegBytes, "JPEG bytes"),
                                      checkedSize(jpegCount, "JPEG byte count"));
        return int32_t(decodedBmpLayout(readJpegHeader(jpeg).size, bitsPerPixel).size);
    });
}
