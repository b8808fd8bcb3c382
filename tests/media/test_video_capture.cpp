// Video capture from the generated test source: frames stored as BMP and JPEG and read back by
// ImageMagick, films of MJPEG frames counted by ffprobe, a timed film on a fake clock, and the
// host's paths and permission: nothing is written where the host points, nothing without leave.
#include "platform/paths.h"
#include "bitmap/CDib.h"
#include "print/video/CVideoCapture.h"
#include "print/video/CameraVideoSource.h"
#include "TestVideoSource.h"
#include "tests/common/testprocess.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using video::CVideoCapture;

// Stands in for the user and the host: it answers the questions, notes what it was asked, and
// keeps the time. Transferred files stay on disk, so the tests can examine them.
class FakeCaptureHost : public video::CaptureHost {
public:
    bool AllowCamera() override { return allow; }
    bool TransferFile(const fs::path &local, const std::string &hostName) override
    {
        sent.push_back({local, hostName});
        return true;
    }
    bool ConfirmRecording(unsigned seconds) override
    {
        confirmed = seconds;
        return true;
    }
    uint64_t NowMs() override { return clock; }
    // Waiting is the only thing that moves the clock, so a timed recording takes no real time and
    // ends at an exact moment.
    void WaitMs(unsigned ms) override { clock += ms; }

    struct Sent {
        fs::path local;
        std::string hostName;
    };
    bool allow = true;
    std::vector<Sent> sent;
    unsigned confirmed = 0;
    uint64_t clock = 5000;
};

class VideoCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt keeps references to argc and argv for as long as the application lives, so they are
        // static like the pointer, and a further call would create no second application.
        static int argc = 1;
        static char name[] = "test_video_capture", *argv[] = {name, nullptr};
        static QGuiApplication *app = new QGuiApplication(argc, argv);
        (void)app;
    }
    void SetUp() override
    {
        // Files left by an earlier run would spoil the counts. The capture object already exists
        // at this point but has written nothing yet.
        fs::remove_all(folder);
        ASSERT_TRUE(capture.Connect(0));
    }

    size_t filesInFolder() const
    {
        std::error_code ec;
        // The folder may not exist, either after the cleanup or because nothing was stored; that
        // counts as zero files.
        return fs::exists(folder) ? size_t(std::distance(fs::directory_iterator(folder), {})) : 0;
    }

    fs::path folder = platform::paths::userDataDir() / "Capture";
    video::TestVideoSource source;
    FakeCaptureHost host;
    // Declared last because it is built from the source, the host and the folder above it.
    CVideoCapture capture{source, host, folder};
};

std::string identify(const fs::path &file)
{
    // Error output is merged into the result, so a failed comparison shows what the tool
    // complained about.
    return orvextest::run("identify -format '%m %w %h' " + file.string() + " 2>&1");
}

std::string countFrames(const fs::path &film)
{
    // ffprobe decodes the stream and counts the frames it really reads, so a wrong count in the
    // film's header could not pass the test.
    return orvextest::run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=codec_name,nb_read_frames -of csv=p=0 " + film.string() + " 2>&1");
}

TEST_F(VideoCapture, FramesAreStoredAsBmpAndJpegAndSentToTheHost)
{
    // No flag is given, so the ending of the name chooses the format.
    ASSERT_TRUE(capture.VideoCapture("PIC.BMP", 0, 0, CVideoCapture::Requester::Host)) << capture.Error();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].hostName, "PIC.BMP");
    EXPECT_EQ(host.sent[0].local.parent_path(), folder);
    EXPECT_EQ(identify(host.sent[0].local), "BMP3 160 120");
    print::CDib stored;
    ASSERT_TRUE(stored.Load(host.sent[0].local));
    QSize size;
    // The test source draws a number into each frame; reading 0 back shows that the first frame
    // survived the way through the file.
    EXPECT_EQ(video::TestVideoSource::FrameNumberOf(stored.MakeBitmap(size)), 0u);

    ASSERT_TRUE(capture.VideoCapture("pic.jpg", 0, 0, CVideoCapture::Requester::Host)) << capture.Error();
    // A name without an ending needs the flag to say which format is wanted.
    ASSERT_TRUE(capture.VideoCapture("FRAME", CVideoCapture::kJpeg, 0, CVideoCapture::Requester::Host));
    // A host file on another of the host's drives carries the drive after the name.
    ASSERT_TRUE(capture.VideoCapture("SNAP.JPG:B", 0, 0, CVideoCapture::Requester::Host)) << capture.Error();
    ASSERT_EQ(host.sent.size(), 4u);
    EXPECT_EQ(identify(host.sent[1].local), "JPEG 160 120");
    EXPECT_EQ(identify(host.sent[2].local), "JPEG 160 120");
    EXPECT_EQ(host.sent[3].hostName, "SNAP.JPG:B");
    EXPECT_EQ(identify(host.sent[3].local), "JPEG 160 120");
    EXPECT_FALSE(capture.VideoCapture("FRAME.GIF", 0, 0, CVideoCapture::Requester::Host)) << "no format asked for";
    // Here the ending alone would do, but the flag rules out both formats and wins.
    EXPECT_FALSE(capture.VideoCapture("FRAME.BMP", CVideoCapture::kNeither, 0, CVideoCapture::Requester::Host));
    // Four requests succeeded and two were refused, so four files also means that a refusal leaves
    // nothing behind.
    EXPECT_EQ(filesInFolder(), 4u);
}

TEST_F(VideoCapture, ThreeFrameCommandsAndACloseMakeAFilmOfThreeFrames)
{
    // The film stays open between the commands: the first one starts it and each adds a single
    // frame.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(capture.VideoCapture("FILM.AVI", CVideoCapture::kAddFrame, 0, CVideoCapture::Requester::Host))
            << capture.Error();
    EXPECT_TRUE(host.sent.empty()) << "the film goes to the host when it is closed";
    // Closing needs no name, as it acts on the film that is open; the host still receives it under
    // the name given with the frames.
    ASSERT_TRUE(capture.VideoCapture("", CVideoCapture::kCloseFilm, 0, CVideoCapture::Requester::Host));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].hostName, "FILM.AVI");
    EXPECT_EQ(countFrames(host.sent[0].local), "mjpeg,3\n");
    // With the film gone there is nothing left to close, and that is a failure, not a silent
    // success.
    EXPECT_FALSE(capture.VideoCapture("", CVideoCapture::kCloseFilm, 0, CVideoCapture::Requester::Host));
}

TEST_F(VideoCapture, ATimedRecordingRunsForItsSecondsOnTheClock)
{
    // The rate is the time between frames in milliseconds: 2 seconds are 2000 / 100 = 20 frames,
    // the count expected below.
    capture.SetPreviewRate(100);
    ASSERT_TRUE(capture.VideoCapture("TIMED.AVI", CVideoCapture::kRecord, 2, CVideoCapture::Requester::Host))
        << capture.Error();
    EXPECT_EQ(host.confirmed, 2u);
    EXPECT_EQ(host.clock, 5000u + 2000u);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(countFrames(host.sent[0].local), "mjpeg,20\n");
    EXPECT_FALSE(capture.VideoCapture("", CVideoCapture::kCloseFilm, 0, CVideoCapture::Requester::Host))
        << "the recording closed its film";
}

TEST_F(VideoCapture, TheHostsPathsAreNeverWrittenAndNothingRunsWithoutLeave)
{
    const fs::path elsewhere = platform::paths::runtimeDir() / "elsewhere";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    const std::string named = (elsewhere / "steal.bmp").string();
    // The request itself succeeds: the picture is taken, stored in the capture folder and sent.
    // Only the path is disregarded, even with the local flag set.
    ASSERT_TRUE(capture.VideoCapture(named, CVideoCapture::kLocal, 0, CVideoCapture::Requester::Host));
    EXPECT_FALSE(fs::exists(named)) << "the host names no local path";
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].local.parent_path(), folder);

    host.allow = false;
    // The folder still holds the picture from the first part; without this the zero count below
    // would prove nothing.
    fs::remove_all(folder);
    EXPECT_FALSE(capture.VideoCapture("PIC.BMP", 0, 0, CVideoCapture::Requester::Host));
    EXPECT_FALSE(capture.VideoCapture("FILM.AVI", CVideoCapture::kAddFrame, 0, CVideoCapture::Requester::Host));
    EXPECT_EQ(filesInFolder(), 0u);
    EXPECT_EQ(host.sent.size(), 1u);

    // The user's own save dialog names a local file, and asked before replacing it.
    const std::string chosen = (elsewhere / "mine.bmp").string();
    // The same flag is honoured when the user asks: the file lands exactly at the chosen path, and
    // the host is sent nothing.
    ASSERT_TRUE(capture.VideoCapture(chosen, CVideoCapture::kLocal, 0, CVideoCapture::Requester::User));
    EXPECT_EQ(identify(chosen), "BMP3 160 120");
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(VideoCapture, OnlyTheGeneratedDeviceConnects)
{
    video::TestVideoSource other;
    // A second capture object is used because the fixture's own is already connected.
    CVideoCapture none{other, host, folder};
    EXPECT_FALSE(none.Connect(3));
    // Without a connected source even the user's own request fails.
    EXPECT_FALSE(none.VideoCapture("PIC.BMP", 0, 0, CVideoCapture::Requester::User));
}

TEST_F(VideoCapture, ACameraTheMachineDoesNotHaveDoesNotConnect)
{
    video::CameraVideoSource camera;
    const auto names = video::CameraVideoSource::DeviceNames();
    EXPECT_LE(names.size(), video::CameraVideoSource::kMaxDevices);
    // Devices count from 0, so the number of names is the first index with no camera behind it,
    // whether the machine has none or several.
    EXPECT_FALSE(camera.Connect(unsigned(names.size())));
    EXPECT_FALSE(camera.Connect(video::CameraVideoSource::kMaxDevices));
    // After a failed connection the source answers with an empty picture and no formats, so
    // callers can ask without checking first.
    EXPECT_TRUE(camera.CurrentFrame().isNull());
    EXPECT_TRUE(camera.Formats().empty());
}

} // namespace
