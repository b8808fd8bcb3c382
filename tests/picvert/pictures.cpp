// Test pictures, BMP images written field by field, and PNM reading for the peers' output.
#include "pictures.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace picvert_test {

using platform::loadLe16;
using platform::loadLe32;
using platform::storeLe16;
using platform::storeLe32;

Picture makePicture(uint32_t width, uint32_t height, uint32_t channels)
{
    Picture p{width, height, channels, std::vector<uint8_t>(size_t(width) * height * channels)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < channels; ++c) {
                double v = 128 + 90 * std::sin((x + 1.0) * (c + 1) / 23.0) *
                                     std::cos((y + 2.0) * (3 - c) / 31.0);
                p.pixels[(size_t(y) * width + x) * channels + c] = uint8_t(v);
            }
    return p;
}

namespace {

constexpr uint32_t kHeaders = 54;

uint32_t strideOf(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// Headers and an empty body for rows of the given depth; the caller fills table and rows.
std::vector<uint8_t> bmpFrame(uint32_t width, uint32_t height, uint16_t bits,
                              uint32_t tableEntries, uint32_t coloursUsedField,
                              const BmpOptions &options)
{
    uint32_t rowsOffset = kHeaders + tableEntries * 4 + options.gapBeforeRows;
    uint32_t rowsSize = strideOf(width, bits) * height;
    std::vector<uint8_t> bmp(rowsOffset + rowsSize, 0);
    uint8_t *p = bmp.data();
    p[0] = 'B';
    p[1] = 'M';
    storeLe32(p + 2, uint32_t(bmp.size()));
    storeLe32(p + 10, rowsOffset);
    storeLe32(p + 14, 40);
    storeLe32(p + 18, width);
    storeLe32(p + 22, options.topDown ? uint32_t(-int32_t(height)) : height);
    storeLe16(p + 26, 1);
    storeLe16(p + 28, bits);
    storeLe32(p + 34, rowsSize);
    storeLe32(p + 38, 2835);
    storeLe32(p + 42, 2835);
    storeLe32(p + 46, coloursUsedField);
    return bmp;
}

// Offset of the picture's row y (from the top) in a BMP frame.
size_t rowAt(const std::vector<uint8_t> &bmp, uint32_t y, uint32_t height, uint32_t stride,
             bool topDown)
{
    return loadLe32(&bmp[10]) + size_t(topDown ? y : height - 1 - y) * stride;
}

} // namespace

std::vector<uint8_t> makeBmp24(const Picture &picture, BmpOptions options)
{
    std::vector<uint8_t> bmp = bmpFrame(picture.width, picture.height, 24, 0, 0, options);
    uint32_t stride = strideOf(picture.width, 24);
    for (uint32_t y = 0; y < picture.height; ++y)
        std::copy_n(picture.at(0, y), picture.width * 3,
                    &bmp[rowAt(bmp, y, picture.height, stride, options.topDown)]);
    return bmp;
}

std::vector<uint8_t> makeBmp8(uint32_t width, uint32_t height, std::span<const uint8_t> indexes,
                              std::span<const uint8_t> bgrColours, BmpOptions options)
{
    uint32_t entries = uint32_t(bgrColours.size() / 3);
    std::vector<uint8_t> bmp =
        bmpFrame(width, height, 8, entries, entries == 256 ? 0 : entries, options);
    for (uint32_t i = 0; i < entries; ++i)
        std::copy_n(&bgrColours[i * 3], 3, &bmp[kHeaders + i * 4]);
    uint32_t stride = strideOf(width, 8);
    for (uint32_t y = 0; y < height; ++y)
        std::copy_n(&indexes[size_t(y) * width], width,
                    &bmp[rowAt(bmp, y, height, stride, options.topDown)]);
    return bmp;
}

std::vector<uint8_t> makeGreyBmp8(const Picture &grey, BmpOptions options)
{
    std::vector<uint8_t> table(256 * 3);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i / 3);
    return makeBmp8(grey.width, grey.height, grey.pixels, table, options);
}

Picture greyToBgr(const Picture &grey)
{
    Picture out{grey.width, grey.height, 3, {}};
    for (uint8_t v : grey.pixels)
        out.pixels.insert(out.pixels.end(), {v, v, v});
    return out;
}

double psnr(const Picture &a, const Picture &b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels)
        throw std::invalid_argument("pictures differ in size");
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
    }
    if (sum == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 * double(a.pixels.size()) / sum);
}

Picture pictureOfBmp(std::span<const uint8_t> bmp)
{
    if (bmp.size() < kHeaders || bmp[0] != 'B' || bmp[1] != 'M')
        throw std::invalid_argument("not a BMP");
    uint32_t rowsOffset = loadLe32(&bmp[10]);
    uint32_t infoSize = loadLe32(&bmp[14]);
    int32_t width = int32_t(loadLe32(&bmp[18]));
    int32_t height = int32_t(loadLe32(&bmp[22]));
    uint16_t bits = loadLe16(&bmp[28]);
    bool topDown = height < 0;
    uint32_t rows = uint32_t(topDown ? -height : height);
    uint32_t stride = strideOf(uint32_t(width), bits);
    if (bits != 8 && bits != 24)
        throw std::invalid_argument("BMP depth");
    if (rowsOffset + size_t(stride) * rows > bmp.size())
        throw std::invalid_argument("BMP rows past the end");
    Picture out{uint32_t(width), rows, 3, {}};
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t *row = &bmp[rowsOffset + size_t(topDown ? y : rows - 1 - y) * stride];
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t *bgr = bits == 24 ? row + x * 3 : &bmp[14 + infoSize + row[x] * 4];
            out.pixels.insert(out.pixels.end(), bgr, bgr + 3);
        }
    }
    return out;
}

Picture parsePnm(std::span<const uint8_t> pnm)
{
    // Header: magic, width, height, maxval, each after white space, then one white space.
    size_t pos = 0;
    auto token = [&] {
        while (pos < pnm.size() && std::isspace(pnm[pos]))
            ++pos;
        size_t start = pos;
        while (pos < pnm.size() && !std::isspace(pnm[pos]))
            ++pos;
        return std::string(pnm.begin() + long(start), pnm.begin() + long(pos));
    };
    std::string magic = token();
    if (magic != "P5" && magic != "P6")
        throw std::invalid_argument("not a binary PGM or PPM: " + magic);
    Picture out;
    out.width = uint32_t(std::stoul(token()));
    out.height = uint32_t(std::stoul(token()));
    if (token() != "255")
        throw std::invalid_argument("PNM maxval is not 255");
    ++pos;
    out.channels = magic == "P6" ? 3 : 1;
    size_t size = size_t(out.width) * out.height * out.channels;
    if (pnm.size() - pos < size)
        throw std::invalid_argument("PNM too short");
    out.pixels.assign(pnm.begin() + long(pos), pnm.begin() + long(pos + size));
    if (out.channels == 3)
        for (size_t i = 0; i < size; i += 3)
            std::swap(out.pixels[i], out.pixels[i + 2]);
    return out;
}

std::vector<uint8_t> makePpm(const Picture &picture)
{
    bool grey = picture.channels == 1;
    std::string head = std::string(grey ? "P5" : "P6") + "\n" + std::to_string(picture.width) +
                       " " + std::to_string(picture.height) + "\n255\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    if (grey) {
        out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
        return out;
    }
    for (size_t i = 0; i < picture.pixels.size(); i += 3)
        out.insert(out.end(), {picture.pixels[i + 2], picture.pixels[i + 1], picture.pixels[i]});
    return out;
}

std::vector<uint8_t> readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::filesystem::path &path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace picvert_test
