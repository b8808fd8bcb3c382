// A film played with a host window shows its picture there, offscreen: the window's grab
// takes the film's colour with the aspect kept, "put" and "where" place the picture, the
// picture goes with its item, and a window closed while its film plays is let go safely.
#include "MediaPeers.h"

#include "print/media/CMCIWnd.h"
#include "print/media/MediaCodes.h"
#include "print/media/MjpegAviWriter.h"
#include "print/media/QtMciChannel.h"
#include "print/media/ui/VideoPane.h"

#include "platform/messagepump.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace media;
using namespace mediatest;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kHandle = 7;
const QColor kFilmColour(200, 30, 40);

struct Requester : MciNotifySink {
    void mciNotify(uint32_t flag, uint32_t) override { seen.push_back(flag); }
    std::vector<uint32_t> seen;
};

class NoDrives : public CdDrives {
public:
    std::string letters() override { return {}; }
    std::unique_ptr<CdDrive> open(char) override { return nullptr; }
};

// A 4:3 film of one colour, `frames` frames at ten a second.
bool makeFilm(const std::string &path, uint32_t frames)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(kFilmColour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", 95))
        return false;
    std::filesystem::remove(path);
    MjpegAviWriter writer;
    if (!writer.Open(path, 64, 48, 10))
        return false;
    const std::span<const uint8_t> frame(reinterpret_cast<const uint8_t *>(jpeg.constData()), size_t(jpeg.size()));
    for (uint32_t i = 0; i < frames; ++i)
        if (!writer.AddFrame(frame))
            return false;
    return writer.Close();
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

class FilmInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("PULSE_SERVER", ("unix:" + tempPath("no-such-server")).c_str(), 1); // the film plays silent
        channel.setVideoScreens([this](uint32_t handle) -> std::unique_ptr<VideoScreen> {
            return handle == kHandle && window ? ui::videoScreenIn(*window) : nullptr;
        });
        window->resize(200, 100);
        window->show();
    }
    void TearDown() override { delete window.data(); }

    // Plays the film into the host window; its item's alias.
    std::string play(uint32_t frames)
    {
        const std::string file = tempPath("colour.avi");
        EXPECT_TRUE(makeFilm(file, frames));
        EXPECT_TRUE(wnd.PlayRange(file, {0, 0}, &item, &host, kHandle, 0, 0)) << wnd.lastError() << shell.errors;
        return wnd.items().empty() ? std::string() : wnd.items().front()->Alias;
    }
    bool showsFilm()
    {
        return platform::pumpUntil([&] { return near(window->grab().toImage().pixelColor(100, 50), kFilmColour); },
                                   10000ms) == platform::WaitResult::Done;
    }
    MciReply send(const std::string &text) { return channel.send({text, {}}, nullptr); }

    NoDrives drives;
    PumpingShell shell;
    QtMciChannel channel{drives};
    CMCIWnd wnd{channel, shell};
    Requester host;
    uint32_t item = 0;
    QPointer<QWidget> window = new QWidget;
};

} // namespace

TEST_F(FilmInWindow, ThePictureFillsTheWindowWithItsAspectKept)
{
    const std::string alias = play(40);
    ASSERT_TRUE(showsFilm()) << "the film's frames reach the window";
    // 4:3 in 200x100: 133 pixels wide in the middle, black bars at the sides.
    const QImage grab = window->grab().toImage();
    EXPECT_EQ(grab.pixelColor(10, 50), QColor(Qt::black));
    EXPECT_EQ(grab.pixelColor(190, 50), QColor(Qt::black));
    EXPECT_EQ(send("where " + alias + " destination").text, "0 0 200 100");
    window->resize(300, 150);
    EXPECT_EQ(send("where " + alias + " destination").text, "0 0 300 150") << "the picture follows the window";

    struct Case {
        std::string put;
        uint32_t error;
        std::string where;
    };
    const Case cases[] = {
        {"destination at 10 20 80 60", 0, "10 20 80 60"},
        {"destination", 0, "0 0 300 150"},
        {"destination at 1 2", kMciErrMissingParameter, "0 0 300 150"},
        {"destination at -1 0 10 10", kMciErrOutOfRange, "0 0 300 150"},
        {"frame at 0 0 10 10", kMciErrUnrecognizedKeyword, "0 0 300 150"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send("put " + alias + " " + c.put).error, c.error) << c.put;
        EXPECT_EQ(send("where " + alias + " destination").text, c.where) << c.put;
    }
    EXPECT_NE(send("window " + alias + " handle 8").error, 0u) << "no window has that handle";

    ASSERT_TRUE(wnd.CloseMedia(item));
    EXPECT_TRUE(window->findChildren<QWidget *>().isEmpty()) << "the picture goes with its item";
}

TEST_F(FilmInWindow, AWindowClosedWhileItsFilmPlaysIsLetGo)
{
    const std::string alias = play(15);
    ASSERT_TRUE(showsFilm());
    delete window.data();
    EXPECT_EQ(send("where " + alias + " destination").text, "0 0 0 0");
    ASSERT_EQ(platform::pumpUntil([&] { return !host.seen.empty(); }, 10000ms), platform::WaitResult::Done)
        << "the film plays on to its end";
    EXPECT_EQ(host.seen.front(), kNotifySuccessful);
}
