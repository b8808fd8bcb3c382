// The host's video functions in the byte layout the host sends: a window opened in cells, three
// frame commands and a close give a film of three frames (ffprobe counts them) sent to the host
// under its name; the camera stays off without the profile's permission; the indicator shows
// while a host's window is open; a host path outside the capture folder is never written.
#include "UiTestSupport.h"

#include "platform/bytes.h"
#include "platform/paths.h"
#include "print/video/ui/VideoPeripherals.h"
#include "TestVideoSource.h"
#include "VideoPayloads.h"
#include "terminal/ExtFunctionTable.h"
#include "terminal/ui/ForwardingPeripherals.h"
#include "tests/common/testprocess.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using video::ui::VideoPeripherals;
using videotest::videoCapture;
using videotest::videoWnd;

class HostSide : public video::CaptureHost {
public:
    bool AllowCamera() override
    {
        ++asked;
        return allow;
    }
    bool TransferFile(const fs::path &local, const std::string &hostName) override
    {
        sent.emplace_back(local, hostName);
        return true;
    }
    bool ConfirmRecording(unsigned) override { return true; }
    uint64_t NowMs() override { return 0; }
    void WaitMs(unsigned) override {}

    bool allow = true;
    unsigned asked = 0;
    std::vector<std::pair<fs::path, std::string>> sent;
};

std::vector<uint8_t> numberAnd32(uint16_t number, uint32_t flag)
{
    std::vector<uint8_t> p(6);
    platform::storeLe16(&p[0], number);
    platform::storeLe32(&p[2], flag);
    return p;
}

class VideoHost : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(folder); }
    bool call(int function, const std::vector<uint8_t> &payload) { return peripherals.Video(function, payload, {}); }
    size_t filesInFolder() const
    {
        return fs::exists(folder) ? size_t(std::distance(fs::directory_iterator(folder), {})) : 0;
    }

    // The application comes before the view.
    struct Application {
        Application() { uitest::ensureApplication(); }
    } application;
    fs::path folder = platform::paths::userDataDir() / "Capture";
    HostSide host;
    QWidget view;
    std::vector<bool> indicator;
    std::vector<std::string> formats;
    terminal::ui::ChainEnd rest;
    VideoPeripherals peripherals{{[] { return std::make_unique<video::TestVideoSource>(); },
                                  [] { return std::vector<std::string>{"Test video source"}; }, host, folder,
                                  [this] { return &view; }, [] { return QSize(8, 16); },
                                  [this](const std::vector<std::string> &f) { formats = f; },
                                  [this](bool on) { indicator.push_back(on); }},
                                 rest};
};

TEST_F(VideoHost, ThreeFrameCommandsAndACloseSendAFilmOfThreeFrames)
{
    ASSERT_TRUE(call(terminal::VideoWnd, videoWnd(7, 10, 2, 20, 10, 0)));
    const auto *wnd = peripherals.FindVideoWnd(7);
    ASSERT_TRUE(wnd);
    EXPECT_EQ(wnd->geometry(), QRect(80, 32, 160, 160)) << "cells become pixels";
    EXPECT_EQ(wnd->parentWidget(), &view);
    EXPECT_EQ(indicator, std::vector<bool>{true});

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(call(terminal::VideoCapture, videoCapture(7, 0x20, 0, "C:\\FILMS\\CLIP.AVI")));
    EXPECT_TRUE(host.sent.empty()) << "the film goes to the host at its close";
    ASSERT_TRUE(call(terminal::VideoCapture, videoCapture(7, 0x40, 0, "")));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].second, "C:\\FILMS\\CLIP.AVI");
    EXPECT_EQ(host.sent[0].first.parent_path(), folder);
    EXPECT_EQ(orvextest::run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                             "stream=nb_read_frames,codec_name -of csv=p=0 " +
                             host.sent[0].first.string()),
              "mjpeg,3\n");

    EXPECT_TRUE(call(terminal::VideoPvw, numberAnd32(7, 0)));
    EXPECT_FALSE(wnd->Capture().Preview());
    EXPECT_TRUE(call(terminal::VideoRate, numberAnd32(7, 100)));
    EXPECT_EQ(wnd->GetPreviewRate(), 100u);
    EXPECT_TRUE(call(terminal::VideoHide, numberAnd32(7, 1)));
    EXPECT_TRUE(wnd->isHidden());
    EXPECT_TRUE(call(terminal::VideoCfg, numberAnd32(7, 0)));
    EXPECT_EQ(formats, video::TestVideoSource().Formats()) << "the device's own formats stand for the dialog";
    EXPECT_FALSE(call(terminal::VideoPvw, numberAnd32(8, 1))) << "no window 8";

    EXPECT_TRUE(call(terminal::VideoClose, numberAnd32(7, 0)));
    EXPECT_FALSE(peripherals.FindVideoWnd(7));
    EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
    EXPECT_EQ(peripherals.VideoDrivers(), "0:Test video source,\r");
}

TEST_F(VideoHost, AWindowFollowsTheViewsNewCellSizeAndTheNoticeGoesOn)
{
    struct Rest : terminal::ui::ForwardingPeripherals {
        using ForwardingPeripherals::ForwardingPeripherals;
        void CellSizeChanged(QSize cell) override { cells.push_back(cell); }
        std::vector<QSize> cells;
    } next{rest};
    VideoPeripherals chained{{[] { return std::make_unique<video::TestVideoSource>(); },
                              [] { return std::vector<std::string>{"Test video source"}; }, host, folder,
                              [this] { return &view; }, [] { return QSize(8, 16); }, [](const auto &) {},
                              [](bool) {}},
                             next};
    ASSERT_TRUE(chained.Video(terminal::VideoWnd, videoWnd(7, 10, 2, 20, 10, 0), {}));
    const auto *wnd = chained.FindVideoWnd(7);
    ASSERT_TRUE(wnd);
    ASSERT_EQ(wnd->geometry(), QRect(80, 32, 160, 160));
    chained.CellSizeChanged({16, 32});
    EXPECT_EQ(wnd->geometry(), QRect(160, 64, 320, 320)) << "the window keeps its cells";
    chained.CellSizeChanged({16, 32});
    EXPECT_EQ(wnd->geometry(), QRect(160, 64, 320, 320)) << "the same cell changes nothing";
    EXPECT_EQ(next.cells, (std::vector<QSize>{{16, 32}, {16, 32}})) << "pictures and printing behind hear it";
}

TEST_F(VideoHost, WithoutPermissionOrDeviceNoCameraRunsAndNothingIsWritten)
{
    host.allow = false;
    EXPECT_FALSE(call(terminal::VideoWnd, videoWnd(1, 0, 0, 10, 10, 0)));
    EXPECT_FALSE(peripherals.FindVideoWnd(1));
    EXPECT_FALSE(call(terminal::VideoCapture, videoCapture(1, 0x8001, 0, "/tmp/host-frame.bmp")));
    host.allow = true;
    EXPECT_FALSE(call(terminal::VideoWnd, videoWnd(1, 0, 0, 10, 10, 3))) << "no device 3";
    EXPECT_FALSE(peripherals.FindVideoWnd(1));
    EXPECT_TRUE(indicator.empty());

    // Allowed, a host's local path lands in the capture folder under a made-up name.
    const fs::path outside = platform::paths::runtimeDir() / "host-frame.bmp";
    fs::remove(outside);
    ASSERT_TRUE(call(terminal::VideoWnd, videoWnd(1, 0, 0, 10, 10, 0)));
    host.allow = false;
    EXPECT_FALSE(call(terminal::VideoCapture, videoCapture(1, 0x8001, 0, outside.string())))
        << "each capture asks again";
    EXPECT_EQ(filesInFolder(), 0u);
    host.allow = true;
    ASSERT_TRUE(call(terminal::VideoCapture, videoCapture(1, 0x8001, 0, outside.string())));
    EXPECT_FALSE(fs::exists(outside));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].first.parent_path(), folder);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(VideoHost, TheUserIsAskedForTheCameraOnlyWhenThereIsOne)
{
    struct Case {
        std::vector<std::string> devices;
        uint16_t driver;
        bool asked;
    } cases[] = {{{}, 0, false}, {{"Test video source"}, 1, false}, {{"Test video source"}, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.devices.size() << " devices, driver " << c.driver);
        host.asked = 0;
        VideoPeripherals machine{{[] { return std::make_unique<video::TestVideoSource>(); },
                                  [&c] { return c.devices; }, host, folder, [this] { return &view; },
                                  [] { return QSize(8, 16); }, [](const std::vector<std::string> &) {},
                                  [](bool) {}},
                                 rest};
        EXPECT_EQ(machine.Video(terminal::VideoWnd, videoWnd(1, 0, 0, 10, 10, c.driver), {}), c.asked);
        EXPECT_EQ(host.asked, c.asked ? 1u : 0u);
    }
}

TEST_F(VideoHost, AViewClosedFirstTakesItsVideoWindowsWithIt)
{
    auto closing = std::make_unique<QWidget>();
    std::vector<std::string> devices{"Test video source"};
    VideoPeripherals own{{[] { return std::make_unique<video::TestVideoSource>(); }, [&] { return devices; },
                          host, folder, [&] { return closing.get(); }, [] { return QSize(8, 16); },
                          [](const std::vector<std::string> &) {}, [](bool) {}},
                         rest};
    ASSERT_TRUE(own.Video(terminal::VideoWnd, videoWnd(2, 0, 0, 10, 10, 0), {}));
    closing.reset();
    EXPECT_FALSE(own.FindVideoWnd(2));
    EXPECT_FALSE(own.Video(terminal::VideoPvw, numberAnd32(2, 1), {}));
    devices.clear();
    EXPECT_EQ(own.VideoDrivers(), "\r") << "no device: a lone carriage return";
}

} // namespace
