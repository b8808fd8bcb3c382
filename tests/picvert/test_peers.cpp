// Our files against independent programs: our BMPs read by netpbm's bmptopnm, our JPEGs
// decoded by libjpeg-turbo's djpeg and compared with cjpeg's, and cjpeg's JPEGs decoded by us.
#include "picvert/picvert.h"

#include "peer_tools.h"
#include "pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace picvert_test;

namespace {

Picture asBgr(const Picture &p) { return p.channels == 1 ? greyToBgr(p) : p; }

class Peers : public ::testing::Test {
protected:
    // The picture a peer writes as PNM on its standard output.
    Picture peerOutput(const std::filesystem::path &tool, const std::vector<std::string> &args)
    {
        std::filesystem::path out = folder.file("peer.pnm");
        EXPECT_EQ(runTool(tool, args, out), 0) << tool << " failed";
        return parsePnm(readFile(out));
    }
    std::string path(const std::string &name) { return folder.file(name).string(); }

    TempFolder folder;
};

// Our decoded BMPs at both depths, and SaveBmp's grey files, read pixel for pixel.
TEST_F(Peers, BmptopnmReadsOurBmps)
{
    REQUIRE_TOOL(bmptopnm, "bmptopnm");
    for (uint32_t width : {1u, 2u, 3u, 4u, 5u, 33u}) {
        SCOPED_TRACE(width);
        auto jpeg = folder.file("in.jpg");
        Picture colour = makePicture(width, 7, 3);
        int32_t size = 0;
        auto bmp = makeBmp24(colour);
        ASSERT_EQ(Bmp2Jpg(nullptr, bmp.data(), int32_t(bmp.size()), 90, jpeg.c_str(), nullptr, 0,
                          &size),
                  0);
        for (int32_t bits : {24, 8}) {
            ASSERT_EQ(Jpg2Bmp(jpeg.c_str(), nullptr, bits, 0, path("out.bmp").c_str(), nullptr, 0,
                              &size),
                      0);
            Picture ours = pictureOfBmp(readFile(path("out.bmp")));
            Picture theirs = asBgr(peerOutput(bmptopnm, {"-quiet", path("out.bmp")}));
            EXPECT_EQ(theirs.pixels, ours.pixels) << bits << " bits";
        }

        Picture grey = makePicture(width, 6, 1);
        std::vector<uint8_t> rows;
        for (uint32_t y = grey.height; y-- > 0;) { // raw rows bottom-up, padded
            rows.insert(rows.end(), grey.at(0, y), grey.at(0, y) + width);
            rows.resize((rows.size() + 3) / 4 * 4, 0);
        }
        std::vector<uint8_t> dib(1064 + rows.size());
        ASSERT_EQ(Img2Bmp(rows.data(), dib.data(), int32_t(width), 6), 0);
        ASSERT_EQ(SaveBmp(path("grey.bmp").c_str(), dib.data(), int32_t(dib.size())), 0);
        Picture theirs = asBgr(peerOutput(bmptopnm, {"-quiet", path("grey.bmp")}));
        EXPECT_EQ(theirs.pixels, greyToBgr(grey).pixels);
    }
}

TEST_F(Peers, DjpegDecodesOurJpegs)
{
    REQUIRE_TOOL(djpeg, "djpeg");
    for (auto [width, height] : {std::pair{1u, 1u}, {5u, 3u}, {40u, 30u}, {97u, 61u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Picture colour = makePicture(width, height, 3);
        writeFile(path("in.bmp"), makeBmp24(colour));
        int32_t size = 0;
        ASSERT_EQ(Bmp2Jpg(path("in.bmp").c_str(), nullptr, 0, 90, path("out.jpg").c_str(),
                          nullptr, 0, &size),
                  0);
        EXPECT_GT(psnr(peerOutput(djpeg, {path("out.jpg")}), colour), 30);

        Picture grey = makePicture(width, height, 1);
        writeFile(path("grey.bmp"), makeGreyBmp8(grey));
        ASSERT_EQ(Bmp2Jpg(path("grey.bmp").c_str(), nullptr, 0, 90, path("grey.jpg").c_str(),
                          nullptr, 0, &size),
                  0);
        EXPECT_GT(psnr(peerOutput(djpeg, {"-grayscale", path("grey.jpg")}), grey), 35);
    }
}

// The coder's standard settings at the same quality: our JPEG is cjpeg's, byte for byte.
TEST_F(Peers, WeEncodeAs24BitBmpsAsCjpegDoes)
{
    REQUIRE_TOOL(cjpeg, "cjpeg");
    for (auto [width, height, quality] : {std::tuple{5u, 3u, 75}, {37u, 23u, 90}, {64u, 17u, 30}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        auto bmp = makeBmp24(makePicture(width, height, 3));
        // cjpeg would carry a resolution into the JFIF header; ours leaves it unset.
        std::fill(bmp.begin() + 38, bmp.begin() + 46, 0);
        writeFile(path("in.bmp"), bmp);
        int32_t size = 0;
        ASSERT_EQ(Bmp2Jpg(path("in.bmp").c_str(), nullptr, 0, quality, path("ours.jpg").c_str(),
                          nullptr, 0, &size),
                  0);
        ASSERT_EQ(runTool(cjpeg, {"-quality", std::to_string(quality), "-outfile",
                                  path("theirs.jpg"), path("in.bmp")}),
                  0);
        EXPECT_TRUE(readFile(path("ours.jpg")) == readFile(path("theirs.jpg")));
    }
}

// The same coder settings as djpeg's defaults, so the pixels agree exactly.
TEST_F(Peers, WeDecodeCjpegsJpegsAsDjpegDoes)
{
    REQUIRE_TOOL(cjpeg, "cjpeg");
    REQUIRE_TOOL(djpeg, "djpeg");
    struct Case {
        Picture picture;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {makePicture(37, 23, 3), {"-quality", "85"}},
        {makePicture(16, 9, 3), {"-progressive"}},
        {makePicture(21, 14, 1), {"-quality", "60"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.front());
        writeFile(path("in.pnm"), makePpm(c.picture));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-outfile", path("in.jpg"), path("in.pnm")});
        ASSERT_EQ(runTool(cjpeg, args), 0);

        for (int32_t bits : {24, 8}) {
            int32_t size = 0;
            ASSERT_EQ(Jpg2Bmp(path("in.jpg").c_str(), nullptr, bits, 0, path("ours.bmp").c_str(),
                              nullptr, 0, &size),
                      0)
                << PicvertLastError();
            Picture ours = pictureOfBmp(readFile(path("ours.bmp")));
            std::vector<std::string> djpegArgs{path("in.jpg")};
            if (bits == 8)
                djpegArgs.insert(djpegArgs.begin(), "-grayscale");
            EXPECT_EQ(ours.pixels, asBgr(peerOutput(djpeg, djpegArgs)).pixels) << bits << " bits";
            if (bits == 24) {
                EXPECT_GT(psnr(ours, asBgr(c.picture)), 28);
            }
        }
    }
}

} // namespace
