// BMP files to and from the caller's memory: whole-file reads of checked files, the header
// query, and the writes of grey DIBs and BMP file images.
#include "picvert/picvert.h"

#include "picvert/api_boundary.h"
#include "picvert/bmp_format.h"
#include "picvert/file_io.h"
#include "platform/bytes.h"

#include <algorithm>
#include <string>

using namespace picvert;

namespace {

std::span<uint8_t> room(uint8_t *buffer, int32_t capacity, uint64_t needed, const char *what)
{
    checkFits(needed, capacity, what);
    return {required(buffer, "buffer"), size_t(needed)};
}

int32_t readWholeBmp(const char *path, uint8_t *buffer, int32_t capacity, uint16_t bits)
{
    InputFile file(required(path, "BMP file name"));
    BmpInfo info = readBmpHeaders(file, path);
    if (info.bitsPerPixel != bits)
        throw Error(std::string(path) + ": " + std::to_string(info.bitsPerPixel) +
                    " bits per pixel, not " + std::to_string(bits));
    file.readAt(0, room(buffer, capacity, info.fileSize, path));
    return 0;
}

} // namespace

extern "C" int32_t LeeBmp(const char *bmpFile, uint8_t *buffer, int32_t capacity)
{
    return exported([&] {
        InputFile file(required(bmpFile, "BMP file name"));
        BmpInfo info = readBmpHeaders(file, bmpFile);
        file.readAt(kFileHeaderSize,
                    room(buffer, capacity, info.fileSize - kFileHeaderSize, bmpFile));
        return 0;
    });
}

extern "C" int32_t LeeBmp24(const char *bmpFile, uint8_t *buffer, int32_t capacity)
{
    return exported([&] { return readWholeBmp(bmpFile, buffer, capacity, 24); });
}

extern "C" int32_t LeeBmp8(const char *bmpFile, uint8_t *buffer, int32_t capacity)
{
    return exported([&] { return readWholeBmp(bmpFile, buffer, capacity, 8); });
}

extern "C" int32_t LeeInfoGenBmp(const char *bmpFile, int32_t *bitsPerPixel, int32_t *width,
                                 int32_t *height, int32_t *imageSize, int32_t *fileSize)
{
    int32_t *outputs[] = {bitsPerPixel, width, height, imageSize, fileSize};
    for (int32_t *out : outputs)
        if (out)
            *out = -1;
    return exported([&] {
        InputFile file(required(bmpFile, "BMP file name"));
        BmpInfo info = readBmpHeaders(file, bmpFile);
        int32_t values[] = {info.bitsPerPixel, info.width, info.height,
                            int32_t(info.imageSizeField), int32_t(info.fileSize)};
        for (size_t i = 0; i < std::size(outputs); ++i)
            if (outputs[i])
                *outputs[i] = values[i];
        return 0;
    });
}

extern "C" int32_t SaveBmp(const char *bmpFile, const uint8_t *greyDib, int32_t dibSize)
{
    return exported([&] {
        required(bmpFile, "BMP file name");
        std::span<const uint8_t> dib(required(greyDib, "grey DIB"),
                                     checkedSize(dibSize, "grey DIB size"));
        BmpInfo info = parseGreyDib(dib, "grey DIB");
        uint64_t rowsSize = uint64_t(info.stride) * info.rows;
        if (info.imageSizeField != rowsSize)
            throw Error("grey DIB: image-size field " + std::to_string(info.imageSizeField) +
                        " is not the " + std::to_string(rowsSize) + " bytes of its rows");
        if (kGreyBmpRowsOffset + rowsSize > kMaxBmpSize)
            throw Error("grey DIB: " + std::to_string(rowsSize) + " bytes of rows are too many");
        uint8_t fileHeader[kFileHeaderSize];
        storeFileHeader(fileHeader, uint32_t(kGreyBmpRowsOffset + rowsSize), kGreyBmpRowsOffset);
        // Only a file the readers take again is written (planes, colour counts and the rest).
        uint8_t headers[kHeadersSize];
        std::copy_n(fileHeader, kFileHeaderSize, headers);
        std::copy_n(dib.data(), kHeadersSize - kFileHeaderSize, headers + kFileHeaderSize);
        parseBmpHeaders(headers, kGreyBmpRowsOffset + rowsSize, "grey DIB");
        writeWholeFile(bmpFile, {fileHeader, dib.first(size_t(kGreyDibHeaderSize + rowsSize))});
        return 0;
    });
}

extern "C" int32_t SaveBmp24(const char *bmpFile, const uint8_t *bmpImage, int32_t imageSize)
{
    return exported([&] {
        required(bmpFile, "BMP file name");
        std::span<const uint8_t> image(required(bmpImage, "BMP image"),
                                       checkedSize(imageSize, "BMP image size"));
        if (image.size() < kHeadersSize)
            throw Error("BMP image: only " + std::to_string(image.size()) +
                        " bytes, shorter than the BMP headers");
        uint32_t fileSize = platform::loadLe32(image.data() + 2);
        if (fileSize < kHeadersSize || fileSize > image.size())
            throw Error("BMP image: file-size field " + std::to_string(fileSize) +
                        " does not fit the " + std::to_string(image.size()) + " bytes given");
        writeWholeFile(bmpFile, {image.first(fileSize)});
        return 0;
    });
}

extern "C" int32_t SaveBmp8(const char *bmpFile, const uint8_t *bmpImage, int32_t imageSize)
{
    return SaveBmp24(bmpFile, bmpImage, imageSize);
}
