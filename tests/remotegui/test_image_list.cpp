// The image list's pictures from files ImageMagick makes: kinds by name, the top-left colour
// as background, failed items, pictures kept when the list is set again, and its users.
#include <gtest/gtest.h>

#include <cstdlib>

#include "remotegui/pictures/ImageListPictures.h"
#include "tests/common/testprocess.h"

namespace remotegui {
namespace {

namespace fs = std::filesystem;

// Runs the image list on small real picture files and watches what it loads, keeps and reports.
// SetUp writes the files with ImageMagick and skips the test when that fails. MakeList gives the
// list a resolver that looks in that folder and counts its calls, so a test can tell a picture
// that was kept from one that was loaded again. Files builds the host's item list from bare names.
class ImageList : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(std::getenv("XDG_DATA_HOME")) / "images";
        fs::create_directories(dir);
        int status = 0;
        orvextest::run("cd '" + dir.string() +
                           "' && convert -size 32x32 xc:'rgb(0,255,0)' -fill red -draw 'rectangle 8,8 23,23' BMP3:a.bmp"
                           " && convert -size 20x20 xc:blue -alpha set -fill none -draw 'color 0,0 point' ICO:b.ico"
                           " && convert b.ico CUR:C.CUR 2>&1",
                       &status);
        // The three commands are chained, so a failure of one of them gives a status other than 0
        // and skips the test.
        if (status != 0)
            GTEST_SKIP() << "ImageMagick is not installed";
    }
    ImageListPictures MakeList()
    {
        // The resolver captures the fixture, so the list must not outlive the test. It is counted
        // before the file is looked for, so a missing file counts as a try too.
        return ImageListPictures(QSize(16, 16), [this](const HostItem &item) -> std::optional<fs::path> {
            ++resolved;
            const fs::path file = dir / *item.text;
            return fs::exists(file) ? std::optional(file) : std::nullopt;
        });
    }
    static ItemList Files(std::initializer_list<const char *> names)
    {
        ItemList list;
        for (const char *n : names) {
            HostItem item;
            item.text = n;
            list.items.emplace_back(item);
        }
        return list;
    }
    fs::path dir;
    int resolved = 0;
};

TEST_F(ImageList, KindsByLowerCasedName)
{
    EXPECT_EQ(PictureKindOfFile("x/pic.BMP"), PictureKind::Bitmap);
    EXPECT_EQ(PictureKindOfFile("x/ARROW.CUR"), PictureKind::Cursor);
    EXPECT_EQ(PictureKindOfFile("x/Tool.Ico"), PictureKind::Icon);
}

TEST_F(ImageList, PicturesAtTheImageSizeWithTheirBackgroundClear)
{
    ImageListPictures images = MakeList();
    ASSERT_TRUE(images.SetList(Files({"a.bmp", "b.ico", "C.CUR"})));
    // MapIndex turns an item's position into the number of its picture, or -1 for none; the Image
    // calls below need a real number, hence the ASSERT.
    ASSERT_EQ(images.MapIndex(2), 2) << "every picture loaded";
    const QImage &bitmap = images.Image(images.MapIndex(0));
    EXPECT_EQ(bitmap.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(bitmap.pixel(0, 0)), 0) << "the top-left colour is the background";
    // The red square covers 8 to 23 of 32 pixels, which is 4 to 11 after halving to 16, so (8, 8)
    // lies well inside it.
    EXPECT_EQ(bitmap.pixel(8, 8), qRgb(255, 0, 0));
    ASSERT_NE(images.GetMenuBitmap(0), nullptr);
    EXPECT_EQ(images.GetMenuBitmap(0)->pixel(0, 0), qRgb(0, 255, 0)) << "the menu shows the picture as it is";
    EXPECT_EQ(images.list().at(1)->pictureKind, PictureKind::Icon);
    EXPECT_EQ(images.list().at(2)->pictureKind, PictureKind::Cursor);
    const QImage &icon = images.Image(images.MapIndex(1));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(icon.pixel(8, 8), qRgb(0, 0, 255));
}

TEST_F(ImageList, AMissingFileLeavesTheOthersAndIsNotTriedAgain)
{
    ImageListPictures images = MakeList();
    ASSERT_TRUE(images.SetList(Files({"a.bmp", "b.ico", "missing.bmp"})));
    EXPECT_EQ(images.MapIndex(1), 1);
    EXPECT_EQ(images.MapIndex(2), -1) << "image number 3 shows no picture";
    EXPECT_EQ(images.GetMenuBitmap(2), nullptr);
    EXPECT_TRUE(images.list().at(2)->failed);
    EXPECT_EQ(resolved, 3);

    // The same list again, as a handler hands back its changed copy: nothing is loaded anew.
    ASSERT_TRUE(images.SetList(images.list()));
    // The count stands still, so neither the loaded pictures nor the failed item went through the
    // resolver again.
    EXPECT_EQ(resolved, 3);
    EXPECT_EQ(images.MapIndex(1), 1);
    EXPECT_EQ(images.MapIndex(2), -1);

    // A picture put in front: from there on every picture loads again.
    ItemList changed = images.list();
    HostItem front;
    front.text = "C.CUR";
    // The items are now a.bmp, C.CUR, b.ico and missing.bmp. Only a.bmp keeps its position, and
    // two loads bring the count from 3 to 5.
    changed.items.insert(changed.items.begin() + 1, front);
    ASSERT_TRUE(images.SetList(std::move(changed)));
    EXPECT_EQ(resolved, 5) << "C.CUR and b.ico; the failed item is not tried again";
    EXPECT_EQ(images.MapIndex(0), 0);
    EXPECT_EQ(images.list().at(1)->pictureKind, PictureKind::Cursor);
    // The item at position 2 is b.ico now. Its picture may have a higher number than its position,
    // so only a lower limit is checked.
    EXPECT_GE(images.MapIndex(2), 2);

    EXPECT_TRUE(images.SetList(std::nullopt)) << "no list changes nothing";
    EXPECT_EQ(images.list().size(), 4u);
}

TEST_F(ImageList, UsersAreToldOnce)
{
    struct User : ImageListUser {
        int told = 0;
        void ImagesChanged() override { ++told; }
    } one, two;
    {
        // The list lives in an inner block and goes before its users do, which lets the last
        // checks see what its destructor does to a user still attached.
        ImageListPictures images = MakeList();
        EXPECT_TRUE(one.UseImages(&images));
        EXPECT_FALSE(one.UseImages(&images)) << "already its list";
        two.UseImages(&images);
        EXPECT_EQ(one.told, 1) << "a new list shows its pictures";
        images.NotifyUsers();
        EXPECT_EQ(one.told, 2);
        EXPECT_EQ(two.told, 2);
        // Detaching tells the user one last time, which is its third call; the NotifyUsers after
        // it must not add a fourth.
        two.UseImages(nullptr);
        images.NotifyUsers();
        EXPECT_EQ(two.told, 3) << "told of the change to no list, and no more after it";
    }
    // First use, two NotifyUsers calls and the list's end make four; the repeated UseImages added
    // none.
    EXPECT_EQ(one.told, 4) << "told when the list goes";
    EXPECT_EQ(one.images(), nullptr);
}

} // namespace
} // namespace remotegui
