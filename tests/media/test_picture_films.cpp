// Pictures and films in the terminal view's picture windows: a file that is no picture plays as
// a film in its window on the view's media window (Qt Multimedia, a Motion-JPEG AVI written
// here), and a file that is neither is refused with the picture window's message: the file's
// name, and on a second line the media layer's reason.
#include "ModalDriver.h"

#include "app/frame/COrvexwsApp.h"
#include "app/peripherals/PicturePeripherals.h"
#include "app/peripherals/ProgramMedia.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/paths.h"
#include "print/media/MjpegAviWriter.h"
#include "support/LibraryBoxes.h"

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

// The terminal view's picture windows on the program's media, as the program wires them; the
// item of the last film played is kept.
class PictureFilms : public ::testing::Test {
protected:
    PictureFilms()
    {
        view.resize(640, 480);
        view.show();
    }

    app::ui::COrvexwsApp app;
    app::ui::ProgramMedia media{app, [] { return nullptr; }, [] { return nullptr; }};
    QWidget view;
    terminal::ui::ChainEnd rest;
    uint32_t item = 0;
    app::ui::PicturePeripherals pictures{
        {[this] { return &view; }, [] { return QSize(8, 16); }, [](uint32_t, QPoint, int, int) {},
         [this](QWidget &window, const fs::path &file, uint32_t flags, std::string &error) {
             const auto film = media.PlayFilm(window, file, flags, error);
             item = film.value_or(0);
             return film;
         },
         [this](uint32_t n) { media.StopFilm(n); }, [this](uint32_t n) { return media.FilmSize(n); }},
        rest};
};

TEST_F(PictureFilms, APictureWindowShowsPicturesPlaysFilmsAndRefusesTheRest)
{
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

// A film is laid out by its own picture's size as a picture would be, follows the cell size,
// and leaves its last picture in the window when it ends.
TEST_F(PictureFilms, AFilmIsLaidOutByItsOwnSizeAndEndsOnItsLastPicture)
{
    const fs::path film = GreenFilm(); // 160 x 120
    struct Case {
        uint32_t options;
        int width, height;
        QSize client;   // the window's client area
        QRect picture;  // where the film shows in it
    } cases[] = {
        {0, 0, 0, {160, 120}, {0, 0, 160, 120}},                  // its own size
        {0x100 | 0x1000, 320, 100, {320, 240}, {0, 0, 320, 240}}, // fitted to the width, window follows
        {0x100, 320, 200, {320, 200}, {0, 0, 320, 240}},          // fitted to the width, window kept
        {0x200 | 0x400, 400, 150, {400, 150}, {100, 0, 200, 150}}, // fitted to the height, centred
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        terminal::ui::PictureRequest request;
        request.number = 3;
        request.x = 8;
        request.y = 16;
        request.width = c.width;
        request.height = c.height;
        request.flags = c.options;
        request.file = film;
        ASSERT_TRUE(pictures.OpenPicture(request));
        print::ui::CImgWnd *window = pictures.FindImgWnd(3);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->contentsRect().size(), c.client);
        const QRect shown = c.picture.translated(window->contentsRect().topLeft());
        ASSERT_EQ(platform::pumpUntil(
                      [&] {
                          const QImage grab = window->grab().toImage();
                          return IsGreen(grab.pixel(shown.center())) &&
                                 (shown.left() == 1 || !IsGreen(grab.pixel(shown.left() - 2, shown.center().y())));
                      },
                      10s),
                  platform::WaitResult::Done)
            << "the film shows in its place";
        EXPECT_TRUE(pictures.ClosePicture(3));
    }

    // The cell grows from 8 x 16 to 16 x 32: the film's area with it.
    terminal::ui::PictureRequest request;
    request.number = 4;
    request.file = film;
    ASSERT_TRUE(pictures.OpenPicture(request));
    print::ui::CImgWnd *window = pictures.FindImgWnd(4);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->Rescale({16, 32}, false));
    EXPECT_EQ(window->contentsRect().size(), QSize(320, 240));
    const QPoint grown = window->contentsRect().topLeft() + QPoint(300, 220); // outside 160 x 120
    EXPECT_EQ(platform::pumpUntil([&] { return IsGreen(window->grab().toImage().pixel(grown)); }, 10s),
              platform::WaitResult::Done)
        << "the film's area grows with the window";

    // At its end the window keeps the film's last picture, not a black box.
    ASSERT_EQ(platform::pumpUntil([&] { return media.FilmSize(item).isEmpty(); }, 15s), platform::WaitResult::Done)
        << "the film ends";
    EXPECT_TRUE(window->HasContent());
    const QImage end = window->grab(window->contentsRect()).toImage();
    EXPECT_TRUE(IsGreen(end.pixel(end.width() / 2, end.height() / 2))) << std::hex << end.pixel(end.width() / 2, end.height() / 2);
    EXPECT_TRUE(pictures.ClosePicture(4));
}

struct ShownBox {
    std::string text;
    unsigned type;
};
std::vector<ShownBox> g_shown;

int RecordBox(const std::string &text, unsigned type, unsigned)
{
    g_shown.push_back({text, type});
    return msgbox::kIdOk;
}

TEST_F(PictureFilms, AFileThatCannotBeShownIsNamedWithTheReason)
{
    const LibraryBoxHandler before = SetLibraryBoxHandler(RecordBox);

    const fs::path folder = platform::paths::runtimeDir();
    std::ofstream(folder / "empty.gif").close();
    // Bytes no picture reader and no film reader knows, written where no sound server answers.
    std::ofstream(folder / "junk.png") << "neither a picture nor a film, though named like one";
    const std::string missingOrEmpty = " does not exist or is empty.";
    const std::string unplayable = " is neither a picture nor a video that can be played.\nMCI Error=296:\n\n"
                                   "The specified file cannot be played on the specified MCI device. The file may "
                                   "be corrupt, or not in the correct format.";
    struct Case {
        fs::path file;
        std::string hostName, text;
    } cases[] = {
        {folder / "no-such-picture.bmp", "", "The picture file " + (folder / "no-such-picture.bmp").string() + missingOrEmpty},
        {folder / "empty.gif", "", "The picture file " + (folder / "empty.gif").string() + missingOrEmpty},
        {folder / "junk.png", "", "The file " + (folder / "junk.png").string() + unplayable},
        // A file the host asked for is named as the host knows it; the copy here is told too.
        {folder / "empty.gif", "/u/pics/logo.gif",
         "The picture file /u/pics/logo.gif" + missingOrEmpty + "\nThe copy on this PC: " + (folder / "empty.gif").string()},
        {folder / "junk.png", "/u/pics/junk.png",
         "The file /u/pics/junk.png" + unplayable + "\nThe copy on this PC: " + (folder / "junk.png").string()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        g_shown.clear();
        terminal::ui::PictureRequest request;
        request.number = 7;
        request.file = c.file;
        request.hostName = c.hostName;
        EXPECT_FALSE(pictures.OpenPicture(request));
        EXPECT_FALSE(pictures.FindImgWnd(7));
        // What waits for the main loop runs too: a box of the media layer's own would.
        platform::postToMainLoop([] { platform::postQuitMessage(0); });
        EXPECT_EQ(platform::runMessageLoop(), 0);
        ASSERT_EQ(g_shown.size(), 1u) << "one box: " << ::testing::PrintToString(g_shown.back().text);
        EXPECT_EQ(g_shown[0].text, c.text);
        EXPECT_EQ(g_shown[0].type, msgbox::kOk | msgbox::kIconStop);
    }
    SetLibraryBoxHandler(before);
}

} // namespace
