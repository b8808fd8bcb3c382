// Pictures in rendered print jobs: an inline JPEG of an image record lands on the page as one
// picture (pdfimages), and a record whose length lies past its block prints nothing.
#include "WinPrtTestKit.h"

#include "tests/common/testprocess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using printtest::Args;
using printtest::WinPrtJob;
constexpr uint16_t kPrintBitmap = 0;

std::string jpegOf(const std::string &picture)
{
    const std::string file = fmttest::outputPath("picture.jpg");
    orvextest::run("convert " + picture + " " + file);
    std::ifstream in(file, std::ios::binary);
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

} // namespace
