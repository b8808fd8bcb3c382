// JPEG coding in memory over libjpeg-turbo. The coder's failures become Error, and image data
// the decoder had to patch over (a cut or corrupt stream) is refused rather than passed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>

namespace picvert {

struct JpegDimensions {
    uint32_t width = 0;
    uint32_t height = 0;
};

enum class JpegPixels {
    Bgr,  // 3 bytes a pixel, blue first, as BMP rows hold them
    Grey, // 1 byte a pixel
};

struct JpegHeader {
    JpegDimensions size;   // the picture size the stream announces
    bool arithmetic = false; // arithmetic coding (else Huffman)
};

JpegHeader readJpegHeader(std::span<const uint8_t> jpeg);

// Where the picture's row y, counted from the top, is to be decoded. Asked for each row in
// turn, just before it is decoded, so a row earlier asked for is complete.
using RowTarget = std::function<uint8_t *(uint32_t y)>;

// Decodes the whole picture, whose size must be `expected`. The first warning of damaged data
// stops it, so a cut stream never fills the rest of a big picture.
void decodeJpeg(std::span<const uint8_t> jpeg, JpegPixels pixels, JpegDimensions expected,
                const RowTarget &rowAt);

struct FreeDeleter {
    void operator()(unsigned char *p) const { std::free(p); }
};

// An encoded stream, in the coder's own allocation.
struct JpegBytes {
    std::unique_ptr<unsigned char, FreeDeleter> data;
    size_t size = 0;
    std::span<const uint8_t> span() const { return {data.get(), size}; }
};

// The picture's row y, counted from the top, as width BGR pixels; valid until the next call.
using BgrRowSource = std::function<const uint8_t *(uint32_t y)>;

// Encodes a picture of BGR rows at a quality of 1 to 100 with the coder's standard tables.
JpegBytes encodeJpeg(JpegDimensions size, const BgrRowSource &rowAt, int quality);

} // namespace picvert
