// BMP file reading and writing: whole files by depth, the header query, the writes and their
// failures, and files whose headers are cut short or lie about sizes.
#include "picvert/picvert.h"

#include "peer_tools.h"
#include "pictures.h"
#include "platform/bytes.h"

#include <gtest/gtest.h>

using namespace picvert_test;
using platform::storeLe16;
using platform::storeLe32;

namespace {

class BmpFiles : public ::testing::Test {
protected:
    std::string put(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        writeFile(folder.file(name), bytes);
        return folder.file(name).string();
    }
    TempFolder folder;
};

std::vector<uint8_t> greyBmp(uint32_t w, uint32_t h) { return makeGreyBmp8(makePicture(w, h, 1)); }

TEST_F(BmpFiles, ReadsWholeFilesOfTheirDepthOnly)
{
    auto bmp24 = makeBmp24(makePicture(5, 3, 3));
    auto bmp8 = greyBmp(3, 2);
    std::string file24 = put("a24.bmp", bmp24);
    std::string file8 = put("a8.bmp", bmp8);

    std::vector<uint8_t> buffer(bmp24.size());
    ASSERT_EQ(LeeBmp24(file24.c_str(), buffer.data(), int32_t(buffer.size())), 0);
    EXPECT_EQ(buffer, bmp24);
    buffer.assign(bmp8.size(), 0);
    ASSERT_EQ(LeeBmp8(file8.c_str(), buffer.data(), int32_t(buffer.size())), 0);
    EXPECT_EQ(buffer, bmp8);

    // LeeBmp leaves the file header out.
    buffer.assign(bmp8.size() - 14, 0);
    ASSERT_EQ(LeeBmp(file8.c_str(), buffer.data(), int32_t(buffer.size())), 0);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bmp8.begin() + 14));

    // A table of 2 colours makes an 8-bit file far shorter than one with 256.
    const uint8_t indexes[] = {0, 1, 1, 1, 0, 1}, colours[] = {0, 0, 0, 255, 255, 255};
    auto twoColours = makeBmp8(3, 2, indexes, colours);
    ASSERT_EQ(twoColours.size(), 54u + 8 + 8);
    std::string fileTwo = put("two.bmp", twoColours);
    buffer.assign(twoColours.size(), 0);
    ASSERT_EQ(LeeBmp8(fileTwo.c_str(), buffer.data(), int32_t(buffer.size())), 0);
    EXPECT_EQ(buffer, twoColours);

    buffer.assign(bmp24.size(), 0);
    EXPECT_EQ(LeeBmp8(file24.c_str(), buffer.data(), int32_t(buffer.size())), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("24 bits per pixel, not 8"), std::string::npos)
        << PicvertLastError();
    EXPECT_EQ(LeeBmp24(file8.c_str(), buffer.data(), int32_t(buffer.size())), -1);
}

TEST_F(BmpFiles, RefusesABufferSmallerThanTheFile)
{
    auto bmp = makeBmp24(makePicture(4, 4, 3));
    std::string file = put("a.bmp", bmp);
    std::vector<uint8_t> buffer(bmp.size() - 1, 0xAA);
    EXPECT_EQ(LeeBmp24(file.c_str(), buffer.data(), int32_t(buffer.size())), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("needs " + std::to_string(bmp.size())),
              std::string::npos)
        << PicvertLastError();
    EXPECT_EQ(buffer, std::vector<uint8_t>(bmp.size() - 1, 0xAA));
    EXPECT_EQ(LeeBmp(file.c_str(), buffer.data(), int32_t(bmp.size() - 15)), -1);
    EXPECT_EQ(LeeBmp24(folder.file("missing.bmp").c_str(), buffer.data(), 1000), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("missing.bmp"), std::string::npos);
}

TEST_F(BmpFiles, InfoGivesTheHeaderFieldsOfATopDownFile)
{
    auto bmp = makeBmp24(makePicture(5, 3, 3), {.topDown = true});
    std::string file = put("a.bmp", bmp);
    int32_t bits = 0, width = 0, height = 0, imageSize = 0, fileSize = 0;
    ASSERT_EQ(LeeInfoGenBmp(file.c_str(), &bits, &width, &height, &imageSize, &fileSize), 0);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, -3);
    EXPECT_EQ(imageSize, 16 * 3);
    EXPECT_EQ(fileSize, int32_t(bmp.size()));
}

// A valid file, then one field or its length changed.
struct BadFile {
    const char *name;
    void (*spoil)(std::vector<uint8_t> &bmp);
    const char *reason; // what the error must name
};

const BadFile kBadFiles[] = {
    {"FortyBytes", [](auto &b) { b.resize(40); }, "only 40 bytes"},
    {"NotBM", [](auto &b) { b[1] = 'A'; }, "\"BM\""},
    {"FileSizeBeyondFile", [](auto &b) { storeLe32(&b[2], uint32_t(b.size() + 1)); },
     "file-size field"},
    {"CutShort", [](auto &b) { b.resize(b.size() - 1); }, "file-size field"},
    {"FileSizeInsideHeaders", [](auto &b) { storeLe32(&b[2], 53); }, "file-size field 53"},
    {"RowsOffsetPastFile", [](auto &b) { storeLe32(&b[10], uint32_t(b.size() + 4)); },
     "rows offset"},
    {"RowsOffsetInsideHeaders", [](auto &b) { storeLe32(&b[10], 20); }, "rows offset 20"},
    {"CoreInfoHeader", [](auto &b) { storeLe32(&b[14], 12); }, "info-header size 12"},
    {"HugeInfoHeader", [](auto &b) { storeLe32(&b[14], 0xFFFFFFF0); }, "info-header size"},
    {"ZeroWidth", [](auto &b) { storeLe32(&b[18], 0); }, "width 0"},
    {"NegativeWidth", [](auto &b) { storeLe32(&b[18], uint32_t(-4)); }, "width -4"},
    {"ZeroHeight", [](auto &b) { storeLe32(&b[22], 0); }, "height 0"},
    {"LowestHeight", [](auto &b) { storeLe32(&b[22], 0x80000000); }, "height -2147483648"},
    {"TwoPlanes", [](auto &b) { storeLe16(&b[26], 2); }, "plane count 2"},
    {"SevenBits", [](auto &b) { storeLe16(&b[28], 7); }, "bits per pixel 7"},
    {"RowsPastFileSize", [](auto &b) { storeLe32(&b[22], 5); }, "rows of 8 bytes"},
    {"WidthPastFileSize", [](auto &b) { storeLe32(&b[18], 0x7FFFFFFF); }, "rows of"},
    {"TooManyColours", [](auto &b) { storeLe32(&b[46], 257); }, "colours-used field 257"},
    {"TableOverRows", [](auto &b) { storeLe32(&b[10], 54 + 1000); }, "colour table"},
};

void PrintTo(const BadFile &file, std::ostream *os) { *os << file.name; }

class MalformedBmp : public BmpFiles, public ::testing::WithParamInterface<BadFile> {};

// Every reader refuses the file with a reason, never reading past what is there.
TEST_P(MalformedBmp, IsAClearError)
{
    auto bmp = greyBmp(6, 3); // rows of 8 bytes
    GetParam().spoil(bmp);
    std::string file = put("bad.bmp", bmp);
    auto expectReason = [&](const char *call) {
        std::string error = PicvertLastError();
        EXPECT_NE(error.find(GetParam().reason), std::string::npos) << call << ": " << error;
        EXPECT_NE(error.find("bad.bmp"), std::string::npos) << call << ": " << error;
    };

    int32_t out[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(LeeInfoGenBmp(file.c_str(), &out[0], &out[1], &out[2], &out[3], &out[4]), -1);
    expectReason("LeeInfoGenBmp");
    for (int32_t v : out)
        EXPECT_EQ(v, -1);

    std::vector<uint8_t> buffer(1 << 16);
    EXPECT_EQ(LeeBmp(file.c_str(), buffer.data(), int32_t(buffer.size())), -1);
    expectReason("LeeBmp");
    EXPECT_EQ(LeeBmp8(file.c_str(), buffer.data(), int32_t(buffer.size())), -1);
    expectReason("LeeBmp8");
    int32_t jpegSize = 0;
    EXPECT_EQ(Bmp2Jpg(file.c_str(), nullptr, 0, 75, nullptr, buffer.data(),
                      int32_t(buffer.size()), &jpegSize),
              -1);
    expectReason("Bmp2Jpg");
    EXPECT_EQ(Bmp2Jpg(nullptr, bmp.data(), int32_t(bmp.size()), 75, nullptr, buffer.data(),
                      int32_t(buffer.size()), &jpegSize),
              -1);
    EXPECT_NE(std::string(PicvertLastError()).find(GetParam().reason), std::string::npos)
        << PicvertLastError();
}

INSTANTIATE_TEST_SUITE_P(Headers, MalformedBmp, ::testing::ValuesIn(kBadFiles),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(BmpFiles, SaveBmpWritesAFileHeaderBeforeTheGreyDib)
{
    std::vector<uint8_t> rows(24);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i * 7);
    std::vector<uint8_t> dib(1064 + 24);
    ASSERT_EQ(Img2Bmp(rows.data(), dib.data(), 10, 2), 0);
    std::string file = folder.file("grey.bmp").string();
    ASSERT_EQ(SaveBmp(file.c_str(), dib.data(), int32_t(dib.size())), 0);

    auto bytes = readFile(file);
    ASSERT_EQ(bytes.size(), 1102u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(platform::loadLe32(&bytes[2]), 1102u);
    EXPECT_EQ(platform::loadLe32(&bytes[6]), 0u);
    EXPECT_EQ(platform::loadLe32(&bytes[10]), 1078u);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bytes.begin() + 14));
}

TEST_F(BmpFiles, SaveBmpRefusesADibThatLiesAboutItsSize)
{
    std::vector<uint8_t> rows(24), dib(1064 + 24);
    ASSERT_EQ(Img2Bmp(rows.data(), dib.data(), 10, 2), 0);
    std::string file = folder.file("grey.bmp").string();
    EXPECT_EQ(SaveBmp(file.c_str(), dib.data(), int32_t(dib.size() - 1)), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("rows"), std::string::npos);

    storeLe32(&dib[20], 0); // image-size field
    EXPECT_EQ(SaveBmp(file.c_str(), dib.data(), int32_t(dib.size())), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("image-size field 0"), std::string::npos);
}

// A header the library's own readers would refuse is never written.
TEST_F(BmpFiles, SaveBmpWritesOnlyWhatItsReadersTake)
{
    std::vector<uint8_t> rows(24), dib(1064 + 24);
    ASSERT_EQ(Img2Bmp(rows.data(), dib.data(), 10, 2), 0);
    const std::string file = folder.file("grey.bmp").string();
    const struct {
        size_t offset;
        bool word; // 16 bits, else 32
        uint32_t value;
        const char *named;
    } lies[] = {{12, true, 17, "plane count 17"}, {32, false, 1000, "colours-used field 1000"}};
    for (const auto &lie : lies) {
        SCOPED_TRACE(lie.named);
        std::vector<uint8_t> bad = dib;
        if (lie.word)
            platform::storeLe16(&bad[lie.offset], uint16_t(lie.value));
        else
            storeLe32(&bad[lie.offset], lie.value);
        std::filesystem::remove(file);
        EXPECT_EQ(SaveBmp(file.c_str(), bad.data(), int32_t(bad.size())), -1);
        EXPECT_NE(std::string(PicvertLastError()).find(lie.named), std::string::npos) << PicvertLastError();
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(BmpFiles, SaveBmp24WritesAsManyBytesAsTheFileSizeFieldSays)
{
    auto bmp = makeBmp24(makePicture(3, 3, 3));
    std::vector<uint8_t> image = bmp;
    image.resize(bmp.size() + 100, 0xEE); // more room than picture
    std::string file = folder.file("a.bmp").string();
    ASSERT_EQ(SaveBmp24(file.c_str(), image.data(), int32_t(image.size())), 0);
    EXPECT_EQ(readFile(file), bmp);
    ASSERT_EQ(SaveBmp8(file.c_str(), image.data(), int32_t(image.size())), 0);
    EXPECT_EQ(readFile(file), bmp);

    EXPECT_EQ(SaveBmp24(file.c_str(), bmp.data(), int32_t(bmp.size() - 1)), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("file-size field"), std::string::npos);
}

// A disk that fills up must not pass for a saved picture.
TEST_F(BmpFiles, ShortWritesAreErrors)
{
    auto bmp = makeBmp24(makePicture(3, 3, 3));
    EXPECT_EQ(SaveBmp24("/dev/full", bmp.data(), int32_t(bmp.size())), -1);
    EXPECT_NE(std::string(PicvertLastError()).find("/dev/full"), std::string::npos);
    std::vector<uint8_t> rows(24), dib(1064 + 24);
    ASSERT_EQ(Img2Bmp(rows.data(), dib.data(), 10, 2), 0);
    EXPECT_EQ(SaveBmp("/dev/full", dib.data(), int32_t(dib.size())), -1);
    EXPECT_EQ(SaveBmp(folder.file("no/such/folder.bmp").c_str(), dib.data(),
                      int32_t(dib.size())),
              -1);
}

} // namespace
