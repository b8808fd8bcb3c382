// Grey DIBs in memory: building one from raw rows, the grey colour table, cropping, and the
// row-order flip that turns top-down rows into bottom-up ones and back.
#include "picvert/picvert.h"

#include "picvert/api_boundary.h"
#include "picvert/bmp_format.h"
#include "platform/bytes.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace picvert;

namespace {

// Crops are limited to a 640 x 480 picture, whatever the source's size.
constexpr int32_t kMaxCropWidth = 640;
constexpr int32_t kMaxCropHeight = 480;
// Resolution written into the DIBs built here: 500 dots per inch.
constexpr int32_t kGreyDibPixelsPerMetre = 19685;

constexpr int32_t kRefusedRectangle = -2;

uint32_t magnitude(int32_t v, const char *what)
{
    if (v == INT32_MIN)
        throw Error(std::string(what) + " " + std::to_string(v) + " has no positive size");
    return uint32_t(v < 0 ? -v : v);
}

} // namespace

extern "C" int32_t Img2Bmp(const uint8_t *rows, uint8_t *greyDib, int32_t width, int32_t height)
{
    return exported([&] {
        uint32_t w = magnitude(width, "width");
        uint32_t h = magnitude(height, "height");
        uint64_t imageSize = bmpStride(w, 8) * h;
        if (kGreyDibHeaderSize + imageSize > kMaxBmpSize)
            throw Error("a grey DIB of " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels is larger than a BMP can hold");
        required(rows, "raw rows");
        required(greyDib, "grey DIB buffer");
        storeInfoHeader(greyDib, {int32_t(w), int32_t(h), 8, uint32_t(imageSize),
                                  kGreyDibPixelsPerMetre});
        storeGreyTable(greyDib + kInfoHeaderSize);
        std::memcpy(greyDib + kGreyDibHeaderSize, rows, size_t(imageSize));
        return 0;
    });
}

extern "C" int32_t GeneraPaletaGrises(uint8_t *colourTable)
{
    return exported([&] {
        storeGreyTable(required(colourTable, "colour table"));
        return 0;
    });
}

extern "C" int32_t RecortaBMP(const uint8_t *greyDib, int32_t dibSize, uint8_t *outDib,
                              int32_t outCapacity, int32_t left, int32_t top, int32_t right,
                              int32_t bottom)
{
    return exported([&] {
        std::span<const uint8_t> dib(required(greyDib, "grey DIB"),
                                     checkedSize(dibSize, "grey DIB size"));
        BmpInfo src = parseGreyDib(dib, "grey DIB");
        right = std::min({right, src.width, kMaxCropWidth});
        bottom = std::min({bottom, int32_t(src.rows), kMaxCropHeight});
        if (left >= right || top >= bottom || left < 0 || top < 0) {
            setLastError("crop rectangle (" + std::to_string(left) + ", " + std::to_string(top) +
                         ", " + std::to_string(right) + ", " + std::to_string(bottom) +
                         ") after clipping to the picture is empty or negative");
            return kRefusedRectangle;
        }

        BmpInfo out = src;
        out.width = right - left;
        out.rows = uint32_t(bottom - top);
        out.height = src.topDown() ? -int32_t(out.rows) : int32_t(out.rows);
        out.stride = uint32_t(bmpStride(uint32_t(out.width), 8));
        uint32_t imageSize = out.stride * out.rows;
        checkFits(kGreyDibHeaderSize + imageSize, outCapacity, "cropped grey DIB");
        required(outDib, "output DIB");

        std::memcpy(outDib, dib.data(), kGreyDibHeaderSize);
        platform::storeLe32(outDib + kInfoWidthAt, uint32_t(out.width));
        platform::storeLe32(outDib + kInfoHeightAt, uint32_t(out.height));
        platform::storeLe32(outDib + kInfoImageSizeAt, imageSize);
        for (uint32_t y = 0; y < out.rows; ++y) {
            uint8_t *row = outDib + out.rowOffset(y);
            std::memcpy(row, dib.data() + src.rowOffset(uint32_t(top) + y) + left,
                        size_t(out.width));
            std::memset(row + out.width, 0, out.stride - size_t(out.width));
        }
        return 0;
    });
}

extern "C" int32_t OrientarBuffer(uint8_t *buffer, int32_t bytesPerRow, int32_t rows)
{
    return exported([&] {
        size_t rowSize = checkedSize(bytesPerRow, "bytes per row");
        size_t count = checkedSize(rows, "row count");
        // Callers of this export flip pictures of an even height; an odd last row has always
        // stayed where it was, and programs written against the library count on that.
        count &= ~size_t(1);
        if (rowSize == 0 || count < 2)
            return 0;
        required(buffer, "buffer");
        for (size_t i = 0, j = count - 1; i < j; ++i, --j)
            std::swap_ranges(buffer + i * rowSize, buffer + (i + 1) * rowSize,
                             buffer + j * rowSize);
        return 0;
    });
}
