// BMP to JPEG and back: the result sizes and headers, round trips over row paddings, colour
// tables and row orders, damaged data, and the outputs' rules.
#include "picvert/picvert.h"

#include "peer_tools.h"
#include "pictures.h"
#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace picvert_test;
using platform::loadLe16;
using platform::loadLe32;

namespace {

std::vector<uint8_t> toJpeg(const std::vector<uint8_t> &bmp, int32_t quality = 90)
{
    std::vector<uint8_t> jpeg(bmp.size() + 4096);
    int32_t size = 0;
    EXPECT_EQ(Bmp2Jpg(nullptr, bmp.data(), int32_t(bmp.size()), quality, nullptr, jpeg.data(),
                      int32_t(jpeg.size()), &size),
              0)
        << PicvertLastError();
    jpeg.resize(size_t(size));
    return jpeg;
}

std::vector<uint8_t> toBmp(const std::vector<uint8_t> &jpeg, int32_t bits)
{
    int32_t size = BmpSize(jpeg.data(), bits, int32_t(jpeg.size()));
    EXPECT_GT(size, 0) << PicvertLastError();
    std::vector<uint8_t> bmp(size_t(std::max(size, 0)), 0xEE);
    int32_t reported = 0;
    EXPECT_EQ(Jpg2Bmp(nullptr, jpeg.data(), bits, int32_t(jpeg.size()), nullptr, bmp.data(),
                      int32_t(bmp.size()), &reported),
              0)
        << PicvertLastError();
    EXPECT_EQ(reported, size);
    return bmp;
}

TEST(Jpg2Bmp, WritesTheHeadersOfABottomUpBmp)
{
    auto jpeg = toJpeg(makeBmp24(makePicture(3, 2, 3)));
    EXPECT_EQ(BmpSize(jpeg.data(), 24, int32_t(jpeg.size())), 54 + 2 * 12);
    EXPECT_EQ(BmpSize(jpeg.data(), 8, int32_t(jpeg.size())), 1078 + 2 * 4);

    auto bmp24 = toBmp(jpeg, 24);
    ASSERT_EQ(bmp24.size(), 78u);
    auto bmp8 = toBmp(jpeg, 8);
    ASSERT_EQ(bmp8.size(), 1086u);
    for (const auto *bmp : {&bmp24, &bmp8}) {
        bool grey = bmp == &bmp8;
        const uint8_t *b = bmp->data();
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(loadLe32(b + 2), bmp->size());
        EXPECT_EQ(loadLe32(b + 6), 0u);
        EXPECT_EQ(loadLe32(b + 10), grey ? 1078u : 54u);
        EXPECT_EQ(loadLe32(b + 14), 40u);
        EXPECT_EQ(loadLe32(b + 18), 3u);
        EXPECT_EQ(loadLe32(b + 22), 2u);
        EXPECT_EQ(loadLe16(b + 26), 1u);
        EXPECT_EQ(loadLe16(b + 28), grey ? 8u : 24u);
        for (size_t at : {30, 34, 46, 50})
            EXPECT_EQ(loadLe32(b + at), 0u) << at;
        EXPECT_EQ(loadLe32(b + 38), 1u);
        EXPECT_EQ(loadLe32(b + 42), 1u);
    }
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(loadLe32(&bmp8[54 + i * 4]), i | i << 8 | i << 16);
    // Padding: 24-bit rows of 9 + 3 bytes, 8-bit rows of 3 + 1.
    for (size_t row = 0; row < 2; ++row) {
        for (size_t pad = 9; pad < 12; ++pad)
            EXPECT_EQ(bmp24[54 + row * 12 + pad], 0);
        EXPECT_EQ(bmp8[1078 + row * 4 + 3], 0);
    }
}

// Widths 1 to 5 give every row padding at both depths; heights odd and even.
TEST(Bmp2Jpg, RoundTripsEveryRowPadding)
{
    for (uint32_t width = 1; width <= 5; ++width)
        for (uint32_t height : {1u, 2u, 3u, 8u, 9u}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            Picture colour = makePicture(width, height, 3);
            Picture back = pictureOfBmp(toBmp(toJpeg(makeBmp24(colour), 100), 24));
            EXPECT_GT(psnr(back, colour), 30);

            Picture grey = makePicture(width, height, 1);
            auto jpeg = toJpeg(makeGreyBmp8(grey), 100);
            EXPECT_GT(psnr(pictureOfBmp(toBmp(jpeg, 8)), greyToBgr(grey)), 40);
            EXPECT_GT(psnr(pictureOfBmp(toBmp(jpeg, 24)), greyToBgr(grey)), 40);
        }
}

// The colour table decides the colours, wherever the rows begin and whichever way they run.
TEST(Bmp2Jpg, UsesTheFilesColourTableAndRowOffset)
{
    const uint8_t colours[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 40, 200, 120};
    const uint32_t w = 16, h = 12;
    std::vector<uint8_t> indexes(w * h);
    Picture expected{w, h, 3, {}};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t i = uint8_t((x / 8 + y / 6 * 2) % 4);
            indexes[y * w + x] = i;
            expected.pixels.insert(expected.pixels.end(), &colours[i * 3], &colours[i * 3 + 3]);
        }
    for (BmpOptions options : {BmpOptions{}, BmpOptions{.gapBeforeRows = 100},
                               BmpOptions{.topDown = true, .gapBeforeRows = 12}}) {
        SCOPED_TRACE(options.gapBeforeRows);
        auto bmp = makeBmp8(w, h, indexes, colours, options);
        Picture back = pictureOfBmp(toBmp(toJpeg(bmp, 95), 24));
        // Chroma is coded at half resolution, so only the middle of each patch keeps its colour.
        for (uint32_t y : {2u, 9u})
            for (uint32_t x : {3u, 12u})
                for (uint32_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(back.at(x, y)[c], expected.at(x, y)[c], 8) << x << "," << y;
    }
}

// A top-down file is the same picture as its bottom-up twin, so the coder sees the same rows.
TEST(Bmp2Jpg, TopDownAndBottomUpFilesGiveTheSameJpeg)
{
    Picture colour = makePicture(7, 5, 3);
    EXPECT_EQ(toJpeg(makeBmp24(colour)), toJpeg(makeBmp24(colour, {.topDown = true})));
    Picture grey = makePicture(7, 5, 1);
    EXPECT_EQ(toJpeg(makeGreyBmp8(grey)), toJpeg(makeGreyBmp8(grey, {.topDown = true})));
}

TEST(Bmp2Jpg, RefusesBadQualitiesWithoutTouchingAnyOutput)
{
    TempFolder folder;
    auto bmp = makeBmp24(makePicture(4, 4, 3));
    std::string jpegFile = folder.file("out.jpg").string();
    for (int32_t quality : {0, 101, -5}) {
        std::vector<uint8_t> buffer(4096, 0xEE);
        int32_t size = 12345;
        EXPECT_EQ(Bmp2Jpg(nullptr, bmp.data(), int32_t(bmp.size()), quality, jpegFile.c_str(),
                          buffer.data(), int32_t(buffer.size()), &size),
                  -1);
        EXPECT_NE(std::string(PicvertLastError()).find("quality " + std::to_string(quality)),
                  std::string::npos);
        EXPECT_EQ(size, 12345);
        EXPECT_EQ(buffer, std::vector<uint8_t>(4096, 0xEE));
        EXPECT_FALSE(std::filesystem::exists(jpegFile));
    }
}

TEST(Bmp2Jpg, RefusesDepthsOtherThan8And24)
{
    auto bmp = makeBmp24(makePicture(3, 4, 3)); // rows of 12 bytes hold 16 and 32 bits too
    std::vector<uint8_t> jpeg(4096);
    int32_t size = 0;
    for (uint16_t bits : {16, 32}) {
        auto other = bmp;
        platform::storeLe16(&other[28], bits);
        EXPECT_EQ(Bmp2Jpg(nullptr, other.data(), int32_t(other.size()), 75, nullptr, jpeg.data(),
                          int32_t(jpeg.size()), &size),
                  -1)
            << bits;
        EXPECT_NE(std::string(PicvertLastError()).find(std::to_string(bits) + " bits per pixel"),
                  std::string::npos)
            << PicvertLastError();
    }
    auto rle = makeGreyBmp8(makePicture(4, 4, 1));
    platform::storeLe32(&rle[30], 1); // RLE8
    EXPECT_EQ(Bmp2Jpg(nullptr, rle.data(), int32_t(rle.size()), 75, nullptr, jpeg.data(),
                      int32_t(jpeg.size()), &size),
              -1);
    EXPECT_NE(std::string(PicvertLastError()).find("compression 1"), std::string::npos);
}

// Too small a buffer is refused, yet tells the room needed.
TEST(Bmp2Jpg, RefusesAJpegBufferTooSmall)
{
    auto bmp = makeBmp24(makePicture(16, 16, 3));
    auto jpeg = toJpeg(bmp, 75);
    std::vector<uint8_t> small(jpeg.size() - 1, 0xEE);
    int32_t size = 0;
    EXPECT_EQ(Bmp2Jpg(nullptr, bmp.data(), int32_t(bmp.size()), 75, nullptr, small.data(),
                      int32_t(small.size()), &size),
              -1);
    EXPECT_EQ(size, int32_t(jpeg.size()));
    EXPECT_EQ(small, std::vector<uint8_t>(jpeg.size() - 1, 0xEE));
}

TEST(Bmp2Jpg, ConvertsFileToFileAndTheImageInMemoryLast)
{
    TempFolder folder;
    auto first = makeBmp24(makePicture(8, 8, 3));
    auto second = makeGreyBmp8(makePicture(5, 3, 1));
    std::string bmpFile = folder.file("in.bmp").string();
    std::string jpegFile = folder.file("out.jpg").string();
    writeFile(bmpFile, first);

    int32_t size = 0;
    ASSERT_EQ(Bmp2Jpg(bmpFile.c_str(), nullptr, 0, 80, jpegFile.c_str(), nullptr, 0, &size), 0);
    EXPECT_EQ(readFile(jpegFile), toJpeg(first, 80));
    EXPECT_EQ(size, int32_t(readFile(jpegFile).size()));

    std::vector<uint8_t> buffer(8192);
    ASSERT_EQ(Bmp2Jpg(bmpFile.c_str(), second.data(), int32_t(second.size()), 80,
                      jpegFile.c_str(), buffer.data(), int32_t(buffer.size()), &size),
              0);
    buffer.resize(size_t(size));
    EXPECT_EQ(buffer, toJpeg(second, 80));
    EXPECT_EQ(readFile(jpegFile), buffer);

    EXPECT_EQ(Bmp2Jpg(nullptr, nullptr, 0, 80, jpegFile.c_str(), nullptr, 0, &size), -1);
    EXPECT_EQ(Bmp2Jpg(bmpFile.c_str(), nullptr, 0, 80, "/dev/full", nullptr, 0, &size), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("/dev/full"), std::string::npos);
}

TEST(Jpg2Bmp, ConvertsFileToFileAndTheBytesLast)
{
    TempFolder folder;
    auto firstJpeg = toJpeg(makeBmp24(makePicture(6, 4, 3)));
    auto secondJpeg = toJpeg(makeBmp24(makePicture(3, 5, 3)));
    std::string jpegFile = folder.file("in.jpg").string();
    std::string bmpFile = folder.file("out.bmp").string();
    writeFile(jpegFile, firstJpeg);

    int32_t size = 0;
    ASSERT_EQ(Jpg2Bmp(jpegFile.c_str(), nullptr, 24, 0, bmpFile.c_str(), nullptr, 0, &size), 0);
    EXPECT_EQ(readFile(bmpFile), toBmp(firstJpeg, 24));
    EXPECT_EQ(size, 54 + 4 * 20);

    ASSERT_EQ(Jpg2Bmp(jpegFile.c_str(), secondJpeg.data(), 8, int32_t(secondJpeg.size()),
                      bmpFile.c_str(), nullptr, 0, &size),
              0);
    EXPECT_EQ(readFile(bmpFile), toBmp(secondJpeg, 8));

    EXPECT_EQ(Jpg2Bmp(jpegFile.c_str(), nullptr, 16, 0, bmpFile.c_str(), nullptr, 0, &size), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("bits per pixel 16"), std::string::npos);
    EXPECT_EQ(Jpg2Bmp(nullptr, nullptr, 24, 0, bmpFile.c_str(), nullptr, 0, &size), -1);
    EXPECT_EQ(Jpg2Bmp(jpegFile.c_str(), nullptr, 24, 0, "/dev/full", nullptr, 0, &size), -1);
    std::vector<uint8_t> small(size_t(size) - 1);
    EXPECT_EQ(Jpg2Bmp(jpegFile.c_str(), nullptr, 24, 0, nullptr, small.data(),
                      int32_t(small.size()), &size),
              -1);
    EXPECT_NE(std::string(PicvertLastError()).find("BMP needs 134 bytes"), std::string::npos);
}

// Files are read and written a strip of rows at a time; a picture of several strips must
// come out as the one converted whole in memory.
TEST(Conversions, FilesOfSeveralStripsMatchTheConversionInMemory)
{
    TempFolder folder;
    Picture colour = makePicture(1000, 400, 3); // rows of 3000 bytes: 349 to a strip
    Picture grey = makePicture(3001, 400, 1);
    const std::vector<uint8_t> bmps[] = {makeBmp24(colour), makeBmp24(colour, {.topDown = true}),
                                         makeGreyBmp8(grey, {.topDown = true, .gapBeforeRows = 3})};
    std::string bmpFile = folder.file("in.bmp").string();
    std::string jpegFile = folder.file("out.jpg").string();
    std::string outFile = folder.file("out.bmp").string();
    for (const auto &bmp : bmps) {
        writeFile(bmpFile, bmp);
        int32_t size = 0;
        ASSERT_EQ(Bmp2Jpg(bmpFile.c_str(), nullptr, 0, 75, jpegFile.c_str(), nullptr, 0, &size), 0)
            << PicvertLastError();
        auto jpeg = readFile(jpegFile);
        EXPECT_EQ(jpeg, toJpeg(bmp, 75));
        for (int32_t bits : {24, 8}) {
            ASSERT_EQ(Jpg2Bmp(jpegFile.c_str(), nullptr, bits, 0, outFile.c_str(), nullptr, 0,
                              &size),
                      0)
                << PicvertLastError();
            EXPECT_TRUE(readFile(outFile) == toBmp(jpeg, bits)) << bits << " bits";
        }
    }
}

// A stream cut short or spoilt inside is an error, not a picture with a grey patch in it.
TEST(Jpg2Bmp, RefusesDamagedImageData)
{
    auto jpeg = toJpeg(makeBmp24(makePicture(64, 48, 3)), 90);
    const uint8_t startOfScan[] = {0xFF, 0xDA};
    size_t scan = size_t(std::search(jpeg.begin(), jpeg.end(), startOfScan, startOfScan + 2) -
                         jpeg.begin());
    ASSERT_LT(scan + 100, jpeg.size());
    size_t middle = scan + (jpeg.size() - scan) / 2;
    auto cut = std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(middle));
    auto noEnd = std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2);
    auto spoilt = jpeg;
    for (size_t i = middle; i < middle + 40; ++i)
        spoilt[i] = 0xFF; // markers where entropy-coded data belongs
    struct Damage {
        const char *name;
        const std::vector<uint8_t> &bytes;
        const char *reason;
    };
    const Damage damages[] = {
        {"cut in the middle", cut, "JPEG data damaged: Premature end of JPEG file"},
        {"without its end marker", noEnd, "JPEG data damaged: Premature end of JPEG file"},
        {"spoilt in the middle", spoilt, "JPEG data"},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        int32_t bmpSize = BmpSize(d.bytes.data(), 24, int32_t(d.bytes.size()));
        EXPECT_EQ(bmpSize, 54 + 48 * 192) << "the header alone is intact";
        std::vector<uint8_t> bmp(54 + 48 * 192);
        int32_t size = 0;
        EXPECT_EQ(Jpg2Bmp(nullptr, d.bytes.data(), 24, int32_t(d.bytes.size()), nullptr,
                          bmp.data(), int32_t(bmp.size()), &size),
                  -1);
        EXPECT_NE(std::string(PicvertLastError()).find(d.reason), std::string::npos)
            << PicvertLastError();
    }
}

// Decoding stops at the first damage: rows after the cut are never made up (the BMP's first
// rows in memory are the picture's last and keep what the buffer held).
TEST(Jpg2Bmp, StopsAtTheFirstDamage)
{
    auto jpeg = toJpeg(makeBmp24(makePicture(64, 48, 3)), 90);
    const uint8_t startOfScan[] = {0xFF, 0xDA};
    const size_t scan = size_t(std::search(jpeg.begin(), jpeg.end(), startOfScan, startOfScan + 2) - jpeg.begin());
    auto cut = std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(scan + (jpeg.size() - scan) / 2));
    std::vector<uint8_t> bmp(54 + 48 * 192, 0xEE);
    int32_t size = 0;
    EXPECT_EQ(Jpg2Bmp(nullptr, cut.data(), 24, int32_t(cut.size()), nullptr, bmp.data(), int32_t(bmp.size()), &size),
              -1);
    EXPECT_EQ(PicvertLastError(), std::string("JPEG data damaged: Premature end of JPEG file"));
    EXPECT_TRUE(std::all_of(bmp.begin() + 54, bmp.begin() + 54 + 8 * 192, [](uint8_t b) { return b == 0xEE; }))
        << "the bottom rows were decoded past the damage";
}

// A header that announces a picture its few bytes cannot hold is refused before any row is
// written, so a small file never fills the disk.
TEST(Jpg2Bmp, RefusesAPictureTooBigForItsData)
{
    TempFolder folder;
    auto jpeg = toJpeg(makeBmp24(makePicture(16, 16, 3)), 75);
    const uint8_t startOfFrame[] = {0xFF, 0xC0};
    const auto sof = std::search(jpeg.begin(), jpeg.end(), startOfFrame, startOfFrame + 2);
    ASSERT_NE(sof, jpeg.end());
    // Height and width, big-endian, after the marker, the length and the precision.
    for (size_t field : {5u, 7u}) {
        *(sof + long(field)) = uint8_t(40000 >> 8);
        *(sof + long(field) + 1) = uint8_t(40000 & 0xFF);
    }
    const std::string bmpFile = folder.file("big.bmp").string();
    int32_t size = 0;
    EXPECT_EQ(Jpg2Bmp(nullptr, jpeg.data(), 8, int32_t(jpeg.size()), bmpFile.c_str(), nullptr, 0, &size), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("too little data"), std::string::npos) << PicvertLastError();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A conversion that fails half-way keeps the file it would have replaced, and leaves no
// pieces of the new one beside it.
TEST(Jpg2Bmp, AFailedFileConversionKeepsTheOldTarget)
{
    TempFolder folder;
    auto jpeg = toJpeg(makeBmp24(makePicture(64, 48, 3)), 90);
    auto cut = std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 3 / 4));
    std::string jpegFile = folder.file("cut.jpg").string();
    std::string bmpFile = folder.file("out.bmp").string();
    writeFile(jpegFile, cut);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    writeFile(bmpFile, old);

    int32_t size = 0;
    EXPECT_EQ(Jpg2Bmp(jpegFile.c_str(), nullptr, 24, 0, bmpFile.c_str(), nullptr, 0, &size), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("Premature end"), std::string::npos)
        << PicvertLastError();
    EXPECT_EQ(readFile(bmpFile), old);
    size_t files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 2u) << "no half-written sibling left";
}

TEST(BmpSize, RefusesBytesThatAreNoJpeg)
{
    auto bmp = makeBmp24(makePicture(4, 4, 3));
    EXPECT_EQ(BmpSize(bmp.data(), 24, int32_t(bmp.size())), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("JPEG header: Not a JPEG file"),
              std::string::npos)
        << PicvertLastError();
    EXPECT_EQ(BmpSize(bmp.data(), 24, 0), -1);
    auto jpeg = toJpeg(bmp);
    EXPECT_EQ(BmpSize(jpeg.data(), 24, 20), -1) << "header cut short";
    EXPECT_EQ(BmpSize(jpeg.data(), 32, int32_t(jpeg.size())), -1);
}

// Conversions write no fixed-name scratch files ("kk.jpg", "kk.bmp") in the current folder.
TEST(Conversions, LeaveNoFilesInTheCurrentFolder)
{
    TempFolder folder;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    auto jpeg = toJpeg(makeBmp24(makePicture(9, 9, 3)));
    toBmp(jpeg, 24);
    toBmp(jpeg, 8);
    std::vector<uint8_t> notJpeg(100, 0x11);
    EXPECT_EQ(BmpSize(notJpeg.data(), 24, int32_t(notJpeg.size())), -1);
    EXPECT_EQ(Jpg2Bmp(nullptr, notJpeg.data(), 24, 100, nullptr, nullptr, 0, nullptr), -1);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
