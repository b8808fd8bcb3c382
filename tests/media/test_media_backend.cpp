// A film plays under the media backend the test was started with, as the program chooses it:
// a backend that can play here is taken, one that cannot is refused with its reason for one
// that can, and the film's frames and its end arrive either way. Built once per backend (the
// test's name says which one QT_MEDIA_BACKEND asks for); a backend that would crash the first
// player takes the whole test down.
#include "MediaPeers.h"

#include "print/media/MediaBackendChoice.h"
#include "print/media/MediaCodes.h"
#include "print/media/QtMciChannel.h"

#include "platform/messagepump.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace media;
using namespace std::chrono_literals;

namespace {

struct CountedScreen : VideoScreen {
    explicit CountedScreen(int &frames) : m_frames(frames) {}
    void show(const QImage &frame) override { m_frames += frame.isNull() ? 0 : 1; }
    void place(std::optional<QRect>) override {}
    QRect rect() const override { return {}; }
    int &m_frames;
};

struct Ends : MciNotifySink {
    void mciNotify(uint32_t flag, uint32_t) override { flags.push_back(flag); }
    std::vector<uint32_t> flags;
};

class NoDrives : public CdDrives {
public:
    std::string letters() override { return {}; }
    std::unique_ptr<CdDrive> open(char) override { return nullptr; }
};

} // namespace

TEST(MediaBackend, ORVEXWS_FILM_TEST)
{
    const char *asked = std::getenv("QT_MEDIA_BACKEND");
    const std::string askedFor = asked ? asked : "";
    ::setenv("PULSE_SERVER", ("unix:" + mediatest::tempPath("no-such-server")).c_str(), 1); // silent
    const MediaBackendChoice choice = UseWorkingMediaBackend();
    ASSERT_NE(choice.backend, "none") << choice.refusal;
    EXPECT_EQ(std::getenv("QT_MEDIA_BACKEND"), choice.backend);
    if (choice.backend == askedFor || askedFor.empty())
        EXPECT_EQ(choice.refusal, "");
    else
        EXPECT_NE(choice.refusal.find("\"" + askedFor + "\" cannot be used"), std::string::npos) << choice.refusal;
    std::cout << "asked for \"" << askedFor << "\", playing with \"" << choice.backend << "\" " << choice.refusal
              << "\n";

    const std::string film = mediatest::tempPath("backend.avi");
    ASSERT_TRUE(mediatest::makeVideo(film));
    NoDrives drives;
    QtMciChannel channel(drives);
    int frames = 0;
    channel.setVideoScreens([&](uint32_t) { return std::make_unique<CountedScreen>(frames); });
    Ends ends;
    ASSERT_EQ(channel.send({"open alias film", film}, nullptr).error, 0u);
    ASSERT_EQ(channel.send({"window film handle 5", {}}, nullptr).error, 0u);
    ASSERT_EQ(channel.send({"play film notify", {}}, &ends).error, 0u);
    EXPECT_EQ(platform::pumpUntil([&] { return !ends.flags.empty(); }, 20s), platform::WaitResult::Done);
    EXPECT_EQ(ends.flags, std::vector<uint32_t>{kNotifySuccessful});
    EXPECT_GT(frames, 0) << "the film's pictures arrive";
    channel.send({"close film", {}}, nullptr);
}
