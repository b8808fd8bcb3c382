// Grey DIBs in memory: building them, the grey table, cropping and the row-order flip.
#include "picvert/picvert.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using platform::loadLe16;
using platform::loadLe32;

namespace {

constexpr size_t kDibHeader = 1064;

uint32_t strideOf(uint32_t width) { return (width + 3) / 4 * 4; }

// A grey DIB whose pixel at (x, y), y counted from the top, is value(x, y).
std::vector<uint8_t> greyDib(uint32_t width, uint32_t height, uint8_t (*value)(uint32_t, uint32_t),
                             bool topDown = false)
{
    uint32_t stride = strideOf(width);
    std::vector<uint8_t> rows(size_t(stride) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            rows[(topDown ? y : height - 1 - y) * stride + x] = value(x, y);
    std::vector<uint8_t> dib(kDibHeader + rows.size());
    EXPECT_EQ(Img2Bmp(rows.data(), dib.data(), int32_t(width), int32_t(height)), 0);
    if (topDown)
        platform::storeLe32(&dib[8], uint32_t(-int32_t(height)));
    return dib;
}

uint8_t pattern(uint32_t x, uint32_t y) { return uint8_t(x * 3 + y * 5); }

// The pixel at (x, y), y from the top, of a grey DIB.
uint8_t pixelOf(const std::vector<uint8_t> &dib, uint32_t x, uint32_t y)
{
    int32_t height = int32_t(loadLe32(&dib[8]));
    uint32_t rows = uint32_t(height < 0 ? -height : height);
    uint32_t stride = strideOf(loadLe32(&dib[4]));
    return dib[kDibHeader + (height < 0 ? y : rows - 1 - y) * stride + x];
}

TEST(Img2Bmp, BuildsTheHeaderAndGreyTableBeforeTheRows)
{
    std::vector<uint8_t> rows(24);
    std::iota(rows.begin(), rows.end(), uint8_t(1));
    std::vector<uint8_t> dib(kDibHeader + 24 + 1, 0xEE);
    ASSERT_EQ(Img2Bmp(rows.data(), dib.data(), -10, 2), 0);
    EXPECT_EQ(loadLe32(&dib[0]), 40u);
    EXPECT_EQ(loadLe32(&dib[4]), 10u);
    EXPECT_EQ(loadLe32(&dib[8]), 2u);
    EXPECT_EQ(loadLe16(&dib[12]), 1u);
    EXPECT_EQ(loadLe16(&dib[14]), 8u);
    EXPECT_EQ(loadLe32(&dib[16]), 0u);
    EXPECT_EQ(loadLe32(&dib[20]), 24u);
    EXPECT_EQ(loadLe32(&dib[24]), 19685u);
    EXPECT_EQ(loadLe32(&dib[28]), 19685u);
    EXPECT_EQ(loadLe32(&dib[32]), 0u);
    EXPECT_EQ(loadLe32(&dib[36]), 0u);
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(loadLe32(&dib[40 + i * 4]), i | i << 8 | i << 16) << i;
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), dib.begin() + kDibHeader));
    EXPECT_EQ(dib.back(), 0xEE) << "copies exactly stride x height bytes";
}

TEST(GeneraPaletaGrises, FillsTheGreyTable)
{
    std::vector<uint8_t> table(1024 + 1, 0xEE);
    ASSERT_EQ(GeneraPaletaGrises(table.data()), 0);
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(loadLe32(&table[i * 4]), i | i << 8 | i << 16) << i;
    EXPECT_EQ(table.back(), 0xEE);
}

TEST(RecortaBMP, ClipsAPictureTo640By480FromItsTop)
{
    auto dib = greyDib(800, 600, pattern);
    std::vector<uint8_t> out(kDibHeader + 640 * 480);
    ASSERT_EQ(RecortaBMP(dib.data(), int32_t(dib.size()), out.data(), int32_t(out.size()), 0, 0,
                         800, 600),
              0);
    EXPECT_EQ(loadLe32(&out[4]), 640u);
    EXPECT_EQ(loadLe32(&out[8]), 480u);
    EXPECT_EQ(loadLe32(&out[20]), 640u * 480);
    EXPECT_TRUE(std::equal(dib.begin() + 24, dib.begin() + kDibHeader, out.begin() + 24))
        << "resolution and colour table are the source's";
    for (uint32_t y : {0u, 1u, 240u, 479u})
        for (uint32_t x : {0u, 1u, 333u, 639u})
            EXPECT_EQ(pixelOf(out, x, y), pattern(x, y)) << x << "," << y;
}

// Odd sizes and offsets, so rows are padded and a copy of the padded width would run past.
TEST(RecortaBMP, CopiesTheRectangleAndClearsThePadding)
{
    for (bool topDown : {false, true}) {
        auto dib = greyDib(10, 7, pattern, topDown);
        std::vector<uint8_t> out(kDibHeader + 4 * 4, 0xEE);
        ASSERT_EQ(RecortaBMP(dib.data(), int32_t(dib.size()), out.data(), int32_t(out.size()),
                             9, 3, 12, 9),
                  0);
        EXPECT_EQ(loadLe32(&out[4]), 1u);
        EXPECT_EQ(int32_t(loadLe32(&out[8])), topDown ? -4 : 4);
        for (uint32_t y = 0; y < 4; ++y) {
            EXPECT_EQ(pixelOf(out, 0, y), pattern(9, 3 + y)) << y << (topDown ? " top-down" : "");
            for (uint32_t pad = 1; pad < 4; ++pad)
                EXPECT_EQ(pixelOf(out, pad, y), 0);
        }
    }
}

struct Rectangle {
    int32_t left, top, right, bottom;
};

void PrintTo(const Rectangle &r, std::ostream *os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

class RefusedCrop : public ::testing::TestWithParam<Rectangle> {};

TEST_P(RefusedCrop, LeavesTheOutputUntouched)
{
    auto dib = greyDib(20, 10, pattern);
    std::vector<uint8_t> out(kDibHeader + 400, 0xEE);
    Rectangle r = GetParam();
    EXPECT_EQ(RecortaBMP(dib.data(), int32_t(dib.size()), out.data(), int32_t(out.size()), r.left,
                         r.top, r.right, r.bottom),
              -2);
    EXPECT_EQ(out, std::vector<uint8_t>(kDibHeader + 400, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RefusedCrop,
                         ::testing::Values(Rectangle{5, 0, 5, 10},   // left = right
                                           Rectangle{0, 4, 10, 4},   // top = bottom
                                           Rectangle{0, 6, 10, 3},   // upside down
                                           Rectangle{-1, 0, 10, 10}, // negative left
                                           Rectangle{0, -2, 10, 10}, // negative top
                                           Rectangle{20, 0, 30, 10}, // right of the picture
                                           Rectangle{0, 10, 10, 20}, // below the picture
                                           Rectangle{700, 0, 800, 10})); // past 640

TEST(RecortaBMP, RefusesAShortSourceOrOutput)
{
    auto dib = greyDib(20, 10, pattern);
    std::vector<uint8_t> out(kDibHeader + 4 * 2);
    EXPECT_EQ(RecortaBMP(dib.data(), int32_t(dib.size()), out.data(), int32_t(out.size() - 1), 0,
                         0, 4, 2),
              -1);
    EXPECT_NE(std::string(PicvertLastError()).find("needs 1072"), std::string::npos)
        << PicvertLastError();
    EXPECT_EQ(RecortaBMP(dib.data(), int32_t(dib.size() - 1), out.data(), int32_t(out.size()), 0,
                         0, 4, 2),
              -1);
    EXPECT_NE(std::string(PicvertLastError()).find("10 rows of 20 bytes"), std::string::npos)
        << PicvertLastError();
}

std::vector<uint8_t> flipped(std::vector<uint8_t> rows, int32_t bytesPerRow)
{
    EXPECT_EQ(OrientarBuffer(rows.data(), bytesPerRow,
                             int32_t(rows.size()) / (bytesPerRow ? bytesPerRow : 1)),
              0);
    return rows;
}

TEST(OrientarBuffer, ReversesTheRowOrder)
{
    using Rows = std::vector<uint8_t>;
    EXPECT_EQ(flipped({0, 0, 1, 1, 2, 2, 3, 3}, 2), (Rows{3, 3, 2, 2, 1, 1, 0, 0}));
    // An odd count leaves the last row in place and reverses the rows before it.
    EXPECT_EQ(flipped({0, 1, 2}, 1), (Rows{1, 0, 2}));
    EXPECT_EQ(flipped({0, 1, 2, 3, 4}, 1), (Rows{3, 2, 1, 0, 4}));
    EXPECT_EQ(flipped({0, 0, 1, 1, 2, 2}, 2), (Rows{1, 1, 0, 0, 2, 2}));
    EXPECT_EQ(flipped({7, 8, 9}, 3), (Rows{7, 8, 9})) << "one row stays";
    EXPECT_EQ(OrientarBuffer(nullptr, 4, 0), 0);
    uint8_t row[4] = {};
    EXPECT_EQ(OrientarBuffer(row, -4, 1), -1);
}

} // namespace
