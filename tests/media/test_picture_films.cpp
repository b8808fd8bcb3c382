// Pictures and films in the terminal view's picture windows: a file that is no picture plays as
// a film in its window on the view's media window (Qt Multimedia, a Motion-JPEG AVI written
// here), and a file that is neither is refused with the picture window's message.
#include "ModalDriver.h"

#include "app/frame/COrvexwsApp.h"
#include "app/peripherals/PicturePeripherals.h"
#include "app/peripherals/ProgramMedia.h"
#include "platform/messagepump.h"
#include "platform/paths.h"
#include "print/media/MjpegAviWriter.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path Picture(const std::string &name, const char *format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const fs::path path = platform::paths::runtimeDir() / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
    return path;
}

// Two seconds of green frames.
fs::path GreenFilm()
{
    QImage frame(160, 120, QImage::Format_RGB32);
    frame.fill(QColor(0, 200, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(frame.save(&buffer, "JPG", 90));
    const fs::path path = platform::paths::runtimeDir() / "green.avi";
    fs::remove(path);
    media::MjpegAviWriter writer;
    EXPECT_TRUE(writer.Open(path, 160, 120, 10)) << writer.Error();
    for (int i = 0; i < 20; ++i)
        writer.AddFrame({reinterpret_cast<const uint8_t *>(jpeg.constData()), size_t(jpeg.size())});
    EXPECT_TRUE(writer.Close()) << writer.Error();
    return path;
}

bool IsGreen(QRgb pixel) { return qGreen(pixel) > 150 && qRed(pixel) < 80 && qBlue(pixel) < 80; }

TEST(PictureFilms, APictureWindowShowsPicturesPlaysFilmsAndRefusesTheRest)
{
    app::ui::COrvexwsApp app;
    app::ui::ProgramMedia media(app, [] { return nullptr; }, [] { return nullptr; });
    QWidget view;
    view.resize(640, 480);
    view.show();
    terminal::ui::ChainEnd rest;
    app::ui::PicturePeripherals pictures{
        {[&] { return &view; }, [] { return QSize(8, 16); }, [](uint32_t, QPoint, int, int) {},
         [&](QWidget &window, const fs::path &file, uint32_t flags, std::string &error) {
             return media.PlayFilm(window, file, flags, error);
         },
         [&](uint32_t item) { media.StopFilm(item); }},
        rest};
    // Every box the program shows is read and closed, as its user would.
    std::vector<std::string> boxes;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            std::string text;
            for (const QLabel *label : box->findChildren<QLabel *>())
                text += label->text().toStdString() + " ";
            boxes.push_back(text);
            box->reject();
        }
    });
    answering.start(10);

    std::ofstream(platform::paths::runtimeDir() / "junk.bin") << "neither a picture nor a film";
    enum Shows { AsPicture, AsFilm, Refused };
    struct Case {
        fs::path file;
        Shows shows;
    } cases[] = {
        {Picture("blue.bmp", "BMP"), AsPicture},
        {Picture("blue.jpg", "JPG"), AsPicture},
        {GreenFilm(), AsFilm},
        {platform::paths::runtimeDir() / "junk.bin", Refused},
    };
    uint16_t number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        boxes.clear();
        terminal::ui::PictureRequest request;
        request.number = ++number;
        request.x = 8;
        request.y = 16;
        request.width = 160;
        request.height = 120;
        request.file = c.file;
        const bool opened = pictures.OpenPicture(request);
        ASSERT_EQ(opened, c.shows != Refused);
        print::ui::CImgWnd *window = pictures.FindImgWnd(number);
        if (c.shows == Refused) {
            EXPECT_FALSE(window);
            ASSERT_EQ(platform::pumpUntil(
                          [&] {
                              return std::any_of(boxes.begin(), boxes.end(), [](const std::string &b) {
                                  return b.find("neither a picture nor a video") != std::string::npos;
                              });
                          },
                          10s),
                      platform::WaitResult::Done)
                << ::testing::PrintToString(boxes);
            continue;
        }
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->HasContent());
        if (c.shows == AsPicture) {
            // The picture's first pixels at the client's corner.
            const QRgb corner = window->grab(window->contentsRect()).toImage().pixel(4, 4);
            EXPECT_TRUE(qBlue(corner) > 200 && qRed(corner) < 60 && qGreen(corner) < 60) << std::hex << corner;
        } else {
            // The film's frames reach the window.
            EXPECT_EQ(platform::pumpUntil(
                          [&] {
                              const QImage shown = window->grab().toImage();
                              return IsGreen(shown.pixel(shown.width() / 2, shown.height() / 2));
                          },
                          10s),
                      platform::WaitResult::Done);
        }
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    }
    EXPECT_TRUE(pictures.ClosePicture(app::ui::PicturePeripherals::kAllPictures));
}

} // namespace
