// Fuzz entry of picvert. The first byte picks what is tried on the rest: the BMP file readers,
// the grey DIB writer and cropper, the JPEG encoder, or the JPEG decoder. Whatever the library
// accepts and writes must read back; a picture it refuses must leave no big file behind.
#include "FuzzFiles.h"

#include "picvert/picvert.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

namespace {

// Far above any test picture, far below what would strain the fuzzer's memory.
constexpr int32_t kMaxBuffer = 16 * 1024 * 1024;

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_picvert: %s does not hold: %s\n", what, PicvertLastError());
    std::abort();
}

void readBmpFile(std::span<const uint8_t> in)
{
    const std::string file = fuzz::writeScratch("in.bmp", in);
    int32_t bits, width, height, imageSize, fileSize;
    if (LeeInfoGenBmp(file.c_str(), &bits, &width, &height, &imageSize, &fileSize) != 0)
        return;
    if (fileSize <= 0 || fileSize > kMaxBuffer)
        return;
    std::vector<uint8_t> buffer(static_cast<size_t>(fileSize));
    LeeBmp(file.c_str(), buffer.data(), fileSize);
    if (LeeBmp24(file.c_str(), buffer.data(), fileSize) == 0 || LeeBmp8(file.c_str(), buffer.data(), fileSize) == 0) {
        // An image the readers took is one the writer writes back the same.
        const std::string copy = fuzz::scratchFile("copy.bmp").string();
        mustHold(SaveBmp24(copy.c_str(), buffer.data(), fileSize) == 0, "an image read is written again");
        int32_t b2, w2, h2, i2, f2;
        mustHold(LeeInfoGenBmp(copy.c_str(), &b2, &w2, &h2, &i2, &f2) == 0 && b2 == bits && w2 == width && h2 == height,
                 "a rewritten image has its headers");
    }
}

void greyDib(std::span<const uint8_t> in)
{
    if (in.size() < 8)
        return;
    const int32_t left = in[0], top = in[1], right = in[2] * 3, bottom = in[3] * 2;
    std::span<const uint8_t> dib = in.subspan(4);
    const std::string file = fuzz::scratchFile("grey.bmp").string();
    if (SaveBmp(file.c_str(), dib.data(), int32_t(dib.size())) == 0) {
        int32_t bits, width, height, imageSize, fileSize;
        mustHold(LeeInfoGenBmp(file.c_str(), &bits, &width, &height, &imageSize, &fileSize) == 0, "a saved DIB reads back");
        mustHold(fileSize > 0 && fileSize <= kMaxBuffer, "a saved DIB has a sane size");
        std::vector<uint8_t> back(static_cast<size_t>(fileSize));
        mustHold(LeeBmp8(file.c_str(), back.data(), fileSize) == 0, "a saved DIB reads back as 8 bits");
    }
    // The fixed buffers are made once: zeroing them for every input was most of the entry's time.
    static std::vector<uint8_t> out(1064 + 640 * 480);
    RecortaBMP(dib.data(), int32_t(dib.size()), out.data(), int32_t(out.size()), left, top, right, bottom);
    std::vector<uint8_t> rows(dib.begin(), dib.end());
    if (!rows.empty())
        OrientarBuffer(rows.data(), in[4] % 16 + 1, int32_t(rows.size() / (in[4] % 16 + 1)));
}

void encodeJpeg(std::span<const uint8_t> in)
{
    if (in.empty())
        return;
    const int32_t quality = in[0] % 100 + 1;
    std::span<const uint8_t> bmp = in.subspan(1);
    static std::vector<uint8_t> jpeg(1 << 20);
    int32_t jpegSize = 0;
    if (Bmp2Jpg(nullptr, bmp.data(), int32_t(bmp.size()), quality, nullptr, jpeg.data(), int32_t(jpeg.size()),
                &jpegSize) != 0)
        return;
    // What the encoder made, the decoder reads.
    const int32_t bmpSize = BmpSize(jpeg.data(), 24, jpegSize);
    mustHold(bmpSize > 0, "an encoded JPEG has a size");
    if (bmpSize > kMaxBuffer)
        return;
    std::vector<uint8_t> back(static_cast<size_t>(bmpSize));
    int32_t got = 0;
    mustHold(Jpg2Bmp(nullptr, jpeg.data(), 24, jpegSize, nullptr, back.data(), bmpSize, &got) == 0,
             "an encoded JPEG decodes");
}

void decodeJpeg(std::span<const uint8_t> in)
{
    if (in.empty())
        return;
    const int32_t bits = in[0] & 1 ? 8 : 24;
    std::span<const uint8_t> jpeg = in.subspan(1);
    const int32_t need = BmpSize(jpeg.data(), bits, int32_t(jpeg.size()));
    std::vector<uint8_t> out(size_t(need > 0 && need <= kMaxBuffer ? need : 1024));
    int32_t got = 0;
    Jpg2Bmp(nullptr, jpeg.data(), bits, int32_t(jpeg.size()), nullptr, out.data(), int32_t(out.size()), &got);
    // To a file: a refused picture leaves at most what its data could fill.
    const std::string file = fuzz::scratchFile("out.bmp").string();
    std::filesystem::remove(file);
    if (Jpg2Bmp(nullptr, jpeg.data(), bits, int32_t(jpeg.size()), file.c_str(), nullptr, 0, &got) != 0) {
        std::error_code ec;
        mustHold(!std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) < 64u * 1024 * 1024,
                 "a refused JPEG leaves no big file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8_t> in(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        readBmpFile(in);
        break;
    case 1:
        greyDib(in);
        break;
    case 2:
        encodeJpeg(in);
        break;
    default:
        decodeJpeg(in);
        break;
    }
    return 0;
}
