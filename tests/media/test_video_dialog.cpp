// The video capture test dialog offscreen on the generated source: start, preview, store a frame
// that the dialog then shows, stop; a device that is not there leaves it stopped. A grab lands
// in <build>/grabs/video_test.png.
#include "UiTestSupport.h"

#include "platform/paths.h"
#include "print/video/ui/CVideoTest.h"
#include "TestVideoSource.h"
#include "tests/common/testprocess.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using video::ui::CVideoTest;

class AllowingHost : public video::CaptureHost {
public:
    bool AllowCamera() override { return false; } // the dialog is the user's own
    bool TransferFile(const fs::path &, const std::string &) override { return false; }
    bool ConfirmRecording(unsigned) override { return true; }
    uint64_t NowMs() override { return 0; }
    void WaitMs(unsigned) override {}
};

// Each window's source is a generated one that the test keeps an eye on.
struct Sources {
    std::function<std::unique_ptr<video::VideoSource>()> maker()
    {
        return [this] {
            auto source = std::make_unique<video::TestVideoSource>();
            last = source.get();
            ++made;
            return source;
        };
    }
    video::TestVideoSource *last = nullptr;
    int made = 0;
};

void click(CVideoTest &dialog, int id) { static_cast<QPushButton *>(dialog.Item(id))->click(); }

template <class Done>
bool pumpUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(VideoTestDialog, StoresAFrameAndShowsIt)
{
    uitest::ensureApplication();
    Sources sources;
    AllowingHost host;
    const fs::path chosen = platform::paths::runtimeDir() / "frame.bmp";
    fs::remove(chosen);
    std::vector<std::string> formats;
    CVideoTest dialog({sources.maker(), host, platform::paths::userDataDir() / "Capture", {"Test video source"},
                       [&](const fs::path &) { return std::optional<fs::path>(chosen); },
                       [&](const std::vector<std::string> &f) { formats = f; }});
    dialog.show();
    EXPECT_EQ(static_cast<QComboBox *>(dialog.Item(CVideoTest::kDrivers))->currentText(), "0 - Test video source");
    click(dialog, CVideoTest::kStartStop);
    ASSERT_TRUE(dialog.Running());
    EXPECT_EQ(static_cast<QPushButton *>(dialog.Item(CVideoTest::kStartStop))->text(), "Stop");
    ASSERT_EQ(sources.made, 1) << "window 1 opened through the host's video functions";
    // Where the host's cells x 1, y 1, 30 x 10 put it, in the dialog.
    EXPECT_EQ(dialog.Video()->geometry(), QRect(8, 16, 240, 160));
    EXPECT_EQ(dialog.Video()->window(), &dialog);
    ASSERT_TRUE(pumpUntil([&] { return sources.last->FramesMade() > 3; })) << "the preview runs";
    click(dialog, CVideoTest::kFormat);
    EXPECT_EQ(formats, sources.last->Formats());
    // The template's button 1004 does nothing.
    click(dialog, CVideoTest::kNothing);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Running());

    click(dialog, CVideoTest::kStore);
    EXPECT_EQ(orvextest::run("identify -format '%m %w %h' " + chosen.string()), "BMP3 160 120");
    ASSERT_TRUE(dialog.Frame() && dialog.Frame()->HasContent());
    QApplication::processEvents();
    uitest::saveGrab(dialog.grab().toImage(), "video_test");

    click(dialog, CVideoTest::kStartStop);
    EXPECT_FALSE(dialog.Running());
    EXPECT_EQ(static_cast<QPushButton *>(dialog.Item(CVideoTest::kStartStop))->text(), "Start");
}

TEST(VideoTestDialog, ADeviceThatIsNotThereLeavesItStopped)
{
    uitest::ensureApplication();
    Sources sources;
    AllowingHost host;
    bool asked = false;
    CVideoTest dialog({sources.maker(), host, platform::paths::userDataDir() / "Capture", {"", "", "Missing"},
                       [&](const fs::path &) {
                           asked = true;
                           return std::optional<fs::path>(platform::paths::runtimeDir() / "never.bmp");
                       },
                       [](const std::vector<std::string> &) {}});
    static_cast<QComboBox *>(dialog.Item(CVideoTest::kDrivers))->setCurrentIndex(2);
    click(dialog, CVideoTest::kStartStop);
    EXPECT_FALSE(dialog.Running());
    EXPECT_EQ(static_cast<QPushButton *>(dialog.Item(CVideoTest::kStartStop))->text(), "Start");
    click(dialog, CVideoTest::kStore);
    EXPECT_TRUE(asked) << "Store asks for a name even when stopped";
    EXPECT_FALSE(fs::exists(platform::paths::runtimeDir() / "never.bmp"));
    EXPECT_EQ(video::ui::VideoDriverList({"Cam, front", std::string("a\tb")}), "0:Cam; front,1:a b,\r");
}

} // namespace
