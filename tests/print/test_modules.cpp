// The modules behind pictures, raw printing, media and cameras: the libraries they bring are
// mapped at their first use, not when the program starts; a missing module gives its reason.
#include "FakePrintShell.h"
#include "mappedlibraries.h"

#include "platform/modules.h"
#include "print/image/PictureFile.h"
#include "print/media/PlaySound.h"
#include "print/spool/RawPrinter.h"
#include "print/video/Cameras.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace print::test {
namespace {

std::vector<uint8_t> pngPicture()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

struct FirstUse {
    const char *library;
    std::function<void()> use;
};

TEST(Modules, EachLibraryIsMappedAtTheFirstUseOfItsFeature)
{
    // Nothing listens on port 1: the print server is never reached, but its client had to be there to try.
    ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    const FirstUse cases[] = {
        {"libfreeimage", [] {
             CDib dib;
             std::string error;
             EXPECT_TRUE(LoadAnyPicture(pngPicture(), "green.png", dib, error)) << error;
             QSize size;
             EXPECT_TRUE(dib.GetSize(&size));
             EXPECT_EQ(size, QSize(4, 3));
         }},
        {"libcups", [] {
             printtest::FakePrintShell shell;
             RawPrinter printer;
             EXPECT_FALSE(OpenRawPrt("nowhere", "job", printer, shell));
             EXPECT_FALSE(shell.errors.empty());
         }},
        {"libQt6Multimedia", [] { EXPECT_FALSE(media::PlaySound("no such sound")); }},
        {"liborvexws_camera", [] { EXPECT_FALSE(video::MakeCamera()->Connect(10)); }},
    };
    for (const FirstUse &c : cases) {
        EXPECT_FALSE(orvextest::IsMapped(c.library)) << c.library;
        c.use();
        EXPECT_TRUE(orvextest::IsMapped(c.library)) << c.library;
    }
}

TEST(Modules, AMissingModuleSaysWhichAndWhy)
{
    std::string reason;
    EXPECT_EQ(platform::ModuleEntry("liborvexws_none.so", "entry", reason), nullptr);
    EXPECT_NE(reason.find("liborvexws_none.so"), std::string::npos) << reason;
    // The reason stays for later calls.
    std::string again;
    EXPECT_EQ(platform::ModuleEntry("liborvexws_none.so", "entry", again), nullptr);
    EXPECT_EQ(again, reason);
}

} // namespace
} // namespace print::test
