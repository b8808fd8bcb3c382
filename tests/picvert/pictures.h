// Test pictures and the BMP files that hold them, written here field by field without the
// library, so a fault in the library's reading or writing is not mirrored by the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace picvert_test {

// Pixels from the top row down, packed without padding: 3 bytes (blue, green, red) or 1
// byte (grey) a pixel.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 3;
    std::vector<uint8_t> pixels;

    const uint8_t *at(uint32_t x, uint32_t y) const
    {
        return &pixels[(size_t(y) * width + x) * channels];
    }
};

// A smooth picture with some detail, so JPEG coding keeps it closely.
Picture makePicture(uint32_t width, uint32_t height, uint32_t channels);

struct BmpOptions {
    bool topDown = false;
    uint32_t gapBeforeRows = 0; // unused bytes between colour table and rows
};

// A 24-bit BMP file image of a BGR picture.
std::vector<uint8_t> makeBmp24(const Picture &picture, BmpOptions options = {});

// An 8-bit BMP file image: indexes (one per pixel, top row first) into colours (BGR triples);
// the colours-used field says colours.size() unless it is 256.
std::vector<uint8_t> makeBmp8(uint32_t width, uint32_t height, std::span<const uint8_t> indexes,
                              std::span<const uint8_t> bgrColours, BmpOptions options = {});

// An 8-bit BMP with the grey colour table of a grey picture.
std::vector<uint8_t> makeGreyBmp8(const Picture &grey, BmpOptions options = {});

// A BGR picture made of a grey one.
Picture greyToBgr(const Picture &grey);

// Peak signal-to-noise ratio in dB of two pictures of the same size; 99 when equal.
double psnr(const Picture &a, const Picture &b);

// The picture a BMP file image of 8 or 24 bits holds, checked here independently; the
// 8-bit ones through their colour table into BGR.
Picture pictureOfBmp(std::span<const uint8_t> bmp);

// A binary PGM (P5) or PPM (P6) of maxval 255; PPM's RGB comes back as BGR.
Picture parsePnm(std::span<const uint8_t> pnm);
// A PGM of a grey picture, a PPM of a BGR one.
std::vector<uint8_t> makePpm(const Picture &picture);

std::vector<uint8_t> readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, std::span<const uint8_t> bytes);

} // namespace picvert_test
