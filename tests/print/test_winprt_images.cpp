// Pictures in rendered print jobs: an inline JPEG of an image record lands on the page as one
// picture (pdfimages), and a record whose length lies past its block prints nothing; pictures
// of host files through PrintBitmap and PrtImage, the latter in the current print rectangle.
#include "WinPrtTestKit.h"

#include "terminal/Units.h"
#include "tests/common/testprocess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using printtest::Args;
using printtest::WinPrtJob;
constexpr uint16_t kPrintBitmap = 0, kPrtImage = 12;

// A picture file ImageMagick draws from its description, e.g. "-size 30x50 xc:blue"; in the
// case's own folder, as the cases run at once and draw under the same names.
std::string pictureFile(const std::string &drawing, const std::string &name)
{
    const std::filesystem::path folder = std::getenv("XDG_DATA_HOME");
    std::filesystem::create_directories(folder);
    const std::string file = (folder / name).string();
    orvextest::run("convert " + drawing + " " + file);
    return file;
}

std::string jpegOf(const std::string &picture)
{
    std::ifstream in(pictureFile(picture, "picture.jpg"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An image record in pixels (unit 1) with the picture inline; `extra` lies about its length.
std::string printBitmap(const std::string &jpeg, uint32_t extra = 0)
{
    return Args()
               .u32(0x10000000 | 2)
               .u32(1)
               .u32(300)
               .u32(400)
               .u32(600)
               .u32(300)
               .u16(0)
               .u32(uint32_t(jpeg.size()) + extra)
               .text(jpeg, jpeg.size())
               .block(kPrintBitmap);
}

TEST(WinPrtImages, AnInlineJpegIsDrawnIntoItsRectangle)
{
    WinPrtJob job("inline_jpeg.pdf");
    ASSERT_TRUE(job.run("before the picture\r\n" + printBitmap(jpegOf("-size 40x20 xc:red"))));
    const std::string images = orvextest::run("pdfimages -list " + job.pdf() + " 2>&1");
    EXPECT_NE(images.find("    40    20 "), std::string::npos) << images;
    const std::string text = orvextest::run("pdftotext " + job.pdf() + " - 2>&1");
    EXPECT_NE(text.find("before the picture"), std::string::npos) << text;
}

TEST(WinPrtImages, ALengthPastTheBlockPrintsNoPicture)
{
    WinPrtJob job("lying_jpeg.pdf");
    job.shell.answer = msgbox::kIdNo; // go on with the job after the failed command
    ASSERT_TRUE(job.run("text\r\n" + printBitmap(jpegOf("-size 40x20 xc:red"), 5)));
    ASSERT_EQ(job.shell.boxes.size(), 1u);
    EXPECT_NE(job.shell.boxes[0].find("PrintBitmap"), std::string::npos) << job.shell.boxes[0];
    EXPECT_NE(job.shell.boxes[0].find("exceeds"), std::string::npos) << job.shell.boxes[0];
    const std::string images = orvextest::run("pdfimages -list " + job.pdf() + " 2>&1");
    EXPECT_EQ(images.find("    40    20 "), std::string::npos) << images;
}

// The pictures of a PDF by their size, with their horizontal resolution on the page.
std::map<std::pair<int, int>, int> imagesPpi(const std::string &pdf)
{
    std::istringstream list(orvextest::run("pdfimages -list " + pdf + " 2>&1"));
    std::map<std::pair<int, int>, int> out;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        if (f.size() >= 14 && std::isdigit(static_cast<unsigned char>(f[0][0])))
            out[{std::stoi(f[3]), std::stoi(f[4])}] = std::stoi(f[12]);
    }
    return out;
}

TEST(WinPrtImages, PicturesOfHostFilesComeThroughTheFetch)
{
    const std::string bmp = pictureFile("-size 30x50 xc:blue", "host_picture.bmp");
    const std::string jpeg = pictureFile("-size 64x16 xc:green", "host_picture.jpg");
    ASSERT_TRUE(std::filesystem::exists(bmp) && std::filesystem::exists(jpeg)) << "ImageMagick makes the pictures";
    WinPrtJob job("host_pictures.pdf");
    job.shell.hostFiles["/pics/LOGO.BMP"] = bmp;
    job.shell.hostFiles["/pics/BANNER.JPG"] = jpeg;
    // PrintBitmap: a BMP file by name, its terminator, then the 18 bytes of file information;
    // fitted to the rectangle's width and height.
    const std::string name = "/pics/LOGO.BMP";
    const std::string bitmap = Args()
                                   .u32(0x0300 | 1)
                                   .u32(1)
                                   .u32(100)
                                   .u32(100)
                                   .u32(150)
                                   .u32(250)
                                   .u16(0)
                                   .u32(uint32_t(name.size() + 1 + 18))
                                   .text(name, name.size() + 1)
                                   .text("", 18)
                                   .block(kPrintBitmap);
    // PrtImage: a JPEG (type 2) into the print rectangle that is current.
    const std::string image = Args().u16(2).text("", 18).text("/pics/BANNER.JPG", 17).block(kPrtImage);
    const std::string missing = Args().u16(2).text("", 18).text("/pics/GONE.JPG", 15).block(kPrtImage);
    // The print rectangle the JPEG goes into, in device pixels, made current.
    const std::string area = Args().u16(3).u16(1).u32(600).u32(900).u32(640).u32(160).u32(terminal::kUnitPixels)
                                 .block(printtest::kPrtWindow) +
                             Args().u16(3).u16(0).u32(0).block(printtest::kPrtSelectArea);
    job.during = [&](print::winprt::CWinPrt &prt) {
        const std::string stream = area + bitmap + image + missing;
        prt.SetJobBytesLeft(stream.size());
        prt.PrintData(printtest::bytesOf(stream), true);
    };
    ASSERT_TRUE(job.run("pictures\r\n"));
    // Each picture filled its rectangle on the 300 dpi page: 30 x 50 into 150 x 250 pixels
    // is 60 pixels per inch, 64 x 16 into the rectangle's 640 x 160 is 30.
    const std::map<std::pair<int, int>, int> ppi = imagesPpi(job.pdf());
    EXPECT_EQ(ppi, (std::map<std::pair<int, int>, int>{{{30, 50}, 60}, {{64, 16}, 30}}));
    // The missing picture failed its command, and said which file.
    ASSERT_EQ(job.shell.boxes.size(), 1u);
    EXPECT_NE(job.shell.boxes[0].find("/pics/GONE.JPG"), std::string::npos) << job.shell.boxes[0];
}

} // namespace
