// Picture files of host forms, made by ImageMagick and read through FreeImage (and Qt's icon
// reader); what was read is compared pixel by pixel with ImageMagick's own reading of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "remotegui/pictures/PictureFile.h"
#include "tests/common/differingpixels.h"
#include "tests/common/testprocess.h"

namespace remotegui {
namespace {

namespace fs = std::filesystem;

// Each test has ImageMagick write a small picture into a shared folder, reads it back with the
// functions under test, and checks single pixels as well as a count of differing ones. SetUp has
// to fix the folder first, since the shell commands run in it and the reference names are resolved
// against it. Known pixel values back up the comparison, so a test does not rest on ImageMagick's
// reading alone. Files that hold no picture must yield an empty result and a message.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // XDG_DATA_HOME must be set by then, as a path cannot be built from a null pointer.
        dir = fs::path(std::getenv("XDG_DATA_HOME")) / "pictures";
        fs::create_directories(dir);
        // The shell prints where it found convert, or nothing; a skip here keeps the test body
        // from running.
        if (orvextest::run("command -v convert").empty())
            GTEST_SKIP() << "ImageMagick is not installed";
    }
    // Runs an ImageMagick command in the folder; its status.
    int Magick(const std::string &command)
    {
        int status = 0;
        // The && keeps the command from running elsewhere when the folder cannot be entered; that
        // failure then shows in the status.
        orvextest::run("cd '" + dir.string() + "' && " + command + " 2>&1", &status);
        return status;
    }
    // Pixels that differ between what we read and ImageMagick's reading of the reference file.
    long DifferingPixels(const QImage &ours, const std::string &reference)
    {
        return orvextest::DifferingPixels(ours, dir / reference);
    }
    // Nothing here empties the folder, so the tests use file names of their own, and missing.png
    // must never be made.
    fs::path dir;
};

TEST_F(PictureFiles, PaletteBitmapKeepsItsGreyWithoutABackgroundColour)
{
    // The turned gradient is 32x8, blue at the left and red at the right; the grey covers 10x4
    // pixels at the top left.
    ASSERT_EQ(Magick("convert -size 8x32 gradient:red-blue -rotate 90 -fill 'rgb(192,192,192)' "
                     "-draw 'rectangle 0,0 9,3' -type Palette -compress none BMP3:grey.bmp"),
              0);
    EXPECT_EQ(GetPictureType(dir / "grey.bmp"), PictureType::Other);
    std::string error;
    // The colour passed in occurs nowhere in the picture, so a wrong replacement would show.
    const auto image = LoadPicture(dir / "grey.bmp", QColor(10, 20, 30), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->size(), QSize(32, 8));
    EXPECT_EQ(image->pixel(0, 0), qRgb(192, 192, 192)) << "a bitmap carries no background colour";
    EXPECT_EQ(DifferingPixels(*image, "grey.bmp"), 0);
}

TEST_F(PictureFiles, PalettePngWithABackgroundShowsItsGreyInTheButtonFace)
{
    ASSERT_EQ(Magick("convert -size 8x32 gradient:red-blue -rotate 90 -fill 'rgb(192,192,192)' "
                     "-draw 'rectangle 0,0 9,3' -background 'rgb(0,0,255)' -type Palette -define png:bit-depth=8 "
                     "PNG:bg.png"),
              0);
    // The expected picture is built by swapping the grey for the same colour that LoadPicture gets
    // below.
    ASSERT_EQ(Magick("convert bg.png -fill 'rgb(10,20,30)' -opaque 'rgb(192,192,192)' PNG24:expected.png"), 0);
    std::string error;
    const auto image = LoadPicture(dir / "bg.png", QColor(10, 20, 30), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->pixel(0, 0), qRgb(10, 20, 30));
    // Row 7 lies below the grey rows 0 to 3, at the gradient's blue end.
    EXPECT_EQ(image->pixel(0, 7), qRgb(0, 0, 255)) << "the other entries stay";
    EXPECT_EQ(DifferingPixels(*image, "expected.png"), 0);
    // Guards against a comparison that passes without any replacement.
    EXPECT_GT(DifferingPixels(*image, "bg.png"), 0) << "the reference itself keeps its grey";
}

TEST_F(PictureFiles, TrueColourAndTransparentPictures)
{
    ASSERT_EQ(Magick("convert -size 20x10 xc:'rgba(0,128,0,0.5)' -fill 'rgb(255,255,0)' -draw 'rectangle 2,2 8,6' "
                     "PNG32:alpha.png"),
              0);
    ASSERT_EQ(Magick("convert -size 20x10 plasma:fractal -seed 7 -quality 100 pic.jpg"), 0);
    std::string error;
    const auto png = LoadPicture(dir / "alpha.png", Qt::lightGray, error);
    ASSERT_TRUE(png) << error;
    // Half of 255 is 127.5, which may round either way.
    EXPECT_NEAR(qAlpha(png->pixel(0, 0)), 128, 1);
    EXPECT_EQ(DifferingPixels(*png, "alpha.png"), 0);
    const auto jpeg = LoadPicture(dir / "pic.jpg", Qt::lightGray, error);
    ASSERT_TRUE(jpeg) << error;
    // Only the size is checked, because JPEG decoders may differ slightly in their pixels.
    EXPECT_EQ(jpeg->size(), QSize(20, 10));
}

TEST_F(PictureFiles, IconsAndCursors)
{
    ASSERT_EQ(Magick("convert -size 16x16 xc:'rgba(255,0,0,1)' -fill 'rgba(0,0,255,1)' -draw 'rectangle 0,0 7,7' "
                     "-alpha set -fill none -draw 'color 15,15 point' ICO:icon.ico"),
              0);
    // ImageMagick writes a cursor with the icon's header; a cursor file says type 2 and
    // gives the hot spot where an icon gives planes and depth.
    ASSERT_EQ(Magick("convert icon.ico CUR:cursor.bin && printf '\\002' | dd of=cursor.bin bs=1 seek=2 conv=notrunc "
                     "&& cp cursor.bin ARROW.CUR"),
              0);
    EXPECT_EQ(GetPictureType(dir / "icon.ico"), PictureType::Icon);
    std::string error;
    const auto icon = LoadIconOrCursor(dir / "icon.ico", error);
    ASSERT_TRUE(icon) << error;
    EXPECT_EQ(icon->size(), QSize(16, 16));
    EXPECT_EQ(DifferingPixels(*icon, "icon.ico"), 0);
    // The corner point was drawn with no colour, so transparency must survive the reading.
    EXPECT_EQ(qAlpha(icon->pixel(15, 15)), 0);

    const auto cursor = LoadIconOrCursor(dir / "ARROW.CUR", error);
    ASSERT_TRUE(cursor) << error;
    EXPECT_EQ(cursor->pixel(0, 0), qRgb(0, 0, 255));
    // The cursor was made from the icon, so the icon serves as its reference.
    EXPECT_EQ(DifferingPixels(*cursor, "icon.ico"), 0);
}

TEST_F(PictureFiles, WhatIsNoPictureGivesAnErrorNamingTheFile)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(dir / "text.bmp") << "this is no picture";
    std::ofstream(dir / "empty.png");
    for (const char *name : {"text.bmp", "missing.png", "empty.png"}) {
        std::string error;
        EXPECT_EQ(LoadPicture(dir / name, Qt::lightGray, error), std::nullopt) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        // Without this, the first call's message could satisfy the second check.
        error.clear();
        EXPECT_EQ(LoadIconOrCursor(dir / name, error), std::nullopt) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    std::ofstream(dir / "text.xyz") << "this is no picture";
    // The content is the same as in text.bmp; only the extension makes the types differ.
    EXPECT_EQ(GetPictureType(dir / "text.xyz"), PictureType::Unknown);
    EXPECT_EQ(GetPictureType(dir / "text.bmp"), PictureType::Other) << "a name FreeImage knows is taken for its type";
}

} // namespace
} // namespace remotegui
