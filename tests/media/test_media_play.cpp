// Real playback and recording: the media window on Qt Multimedia against a private
// PulseAudio null sink, with files that the tests make and Python reads back.
#include "MediaPeers.h"

#include "print/media/CMCIWnd.h"
#include "print/media/MediaCodes.h"
#include "print/media/QtMciChannel.h"

#include "platform/bytes.h"
#include "platform/messagepump.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace media;
using namespace mediatest;
using namespace std::chrono_literals;

namespace {

// Plays and records real files through CMCIWnd and QtMciChannel on a PulseAudio server that the
// fixture starts for each test. Notifications arrive only while the message pump runs, so the
// tests wait by pumping until the Requester has seen enough of them or a timeout passes. The last
// test does without the fixture and points at a server that does not exist.
struct Requester : MciNotifySink {
    void mciNotify(uint32_t flag, uint32_t device) override { seen.push_back({flag, device}); }
    std::vector<std::pair<uint32_t, uint32_t>> seen;
};

class NoDrives : public CdDrives {
public:
    std::string letters() override { return {}; }
    std::unique_ptr<CdDrive> open(char) override { return nullptr; }
};

class MediaOnPulse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run before the channel is made, so that the channel finds it.
        pulse = std::make_unique<PulseServer>();
        ASSERT_TRUE(pulse->running()) << "pulseaudio did not start";
        channel = std::make_unique<QtMciChannel>(drives);
        wnd = std::make_unique<CMCIWnd>(*channel, shell);
    }
    // The window refers to the channel and goes first. The server is a member declared before both
    // and is stopped after them.
    void TearDown() override
    {
        wnd.reset();
        channel.reset();
    }

    // Pumps messages while it waits, as a plain sleep would keep the notifications from being
    // delivered. It returns false when the timeout passes first.
    bool waitFor(Requester &r, size_t count, std::chrono::milliseconds timeout = 5000ms)
    {
        return platform::pumpUntil([&] { return r.seen.size() >= count; }, timeout) == platform::WaitResult::Done;
    }

    NoDrives drives;
    PumpingShell shell;
    std::unique_ptr<PulseServer> pulse;
    std::unique_ptr<QtMciChannel> channel;
    std::unique_ptr<CMCIWnd> wnd;
    Requester host;
};

} // namespace

TEST_F(MediaOnPulse, AWavePlaysToItsEndOnTheNullSink)
{
    // The blank and the capitals in the name check that it reaches the player unchanged.
    const std::string file = tempPath("Tone One.WAV");
    makeWave(file, 400);
    uint32_t n = 0;
    ASSERT_TRUE(wnd->PlayRange(file, {0, 0}, &n, &host, 0, 0, 0)) << wnd->lastError() << shell.errors;
    // Playing is seen from the server's side: a sink input is listed only while a client has a
    // stream open.
    EXPECT_EQ(platform::pumpUntil([&] { return !pulse->pactl("list short sink-inputs").empty(); }, 2000ms),
              platform::WaitResult::Done)
        << "the player plays on the server";
    ASSERT_TRUE(waitFor(host, 1));
    EXPECT_EQ(host.seen[0].first, kNotifySuccessful);
    EXPECT_TRUE(wnd->items().empty());
}

TEST_F(MediaOnPulse, AWaveNotifiesOnlyOnceItsLastSampleHasPlayed)
{
    const std::string file = tempPath("second.wav");
    makeWave(file, 1000);
    uint32_t n = 0;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(wnd->PlayRange(file, {0, 0}, &n, &host, 0, 0, 0)) << wnd->lastError();
    ASSERT_TRUE(waitFor(host, 1));
    EXPECT_EQ(host.seen[0].first, kNotifySuccessful);
    // The output plays in real time: an end reported before a second has passed cut the sound.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 950ms);
}

TEST_F(MediaOnPulse, AVideoOfTwentyFramesPlaysToItsEnd)
{
    const std::string file = tempPath("clip.avi");
    ASSERT_TRUE(makeVideo(file));
    // First makes sure that the file really holds 20 frames, so a failure further down is about
    // playing and not about the file.
    EXPECT_NE(run("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 '" +
                  file + "'").find("20"),
              std::string::npos);
    uint32_t n = 0;
    ASSERT_TRUE(wnd->PlayRange(file, {0, 0}, &n, &host, 0, 0, 0)) << wnd->lastError();
    // The slots follow the flags asked for, length, position and state, so the state is the third.
    std::vector<uint32_t> info(3);
    ASSERT_TRUE(wnd->GetTrackInfo(n, kTrackLength | kTrackPosition | kTrackState, info));
    EXPECT_EQ(info[2], kStatePlaying);
    ASSERT_TRUE(waitFor(host, 1));
    EXPECT_EQ(host.seen[0].first, kNotifySuccessful);
}

TEST_F(MediaOnPulse, PauseAndResumeReopenTheFile)
{
    const std::string file = tempPath("long.wav");
    makeWave(file, 1500);
    // A resume can come before the pause's notification has been served.
    for (const bool servedBeforeResume : {true, false}) {
        SCOPED_TRACE(servedBeforeResume ? "notification served before the resume" : "resume at once");
        Requester requester;
        uint32_t n = 0;
        ASSERT_TRUE(wnd->PlayRange(file, {0, 0}, &n, &requester, 0, 0, 0)) << wnd->lastError();
        // The condition is never true, so this simply plays for 200 ms while messages are served.
        platform::pumpUntil([] { return false; }, 200ms);
        ASSERT_TRUE(wnd->PauseMedia(n));
        if (servedBeforeResume) {
            ASSERT_TRUE(waitFor(requester, 1)) << "the pause's notification";
            EXPECT_TRUE(wnd->items()[0]->PauseAsStop);
        }
        ASSERT_TRUE(wnd->ResumeMedia(n)) << wnd->lastError();
        // Two in all: the pause gives kNotifyAborted, and the end of the resumed play gives
        // kNotifySuccessful, in both orders of serving.
        ASSERT_TRUE(waitFor(requester, 2, 5000ms));
        EXPECT_EQ(requester.seen[0].first, kNotifyAborted);
        EXPECT_EQ(requester.seen[1].first, kNotifySuccessful);
        EXPECT_TRUE(wnd->items().empty());
    }
}

TEST_F(MediaOnPulse, RecordingFromTheMonitorEditsTheWave)
{
    // 1000 ms of counting samples; 300 ms are overwritten from 200 ms on, then 250 ms are
    // inserted at the start.
    const std::string file = tempPath("Take.wav");
    // One second at 8000 samples a second, counting up from 1000, so sample i holds 1000 + i and
    // shows where it came from.
    makeWave(file, 1000, 8000, 1000);
    std::array<uint8_t, 46> request{};
    platform::storeLe32(&request[26], kModeOverwrite | kModeWait);
    platform::storeLe32(&request[34], 300);
    platform::storeLe32(&request[38], 200);
    uint32_t n = 0;
    ASSERT_TRUE(wnd->RecordMedia(file, request, &n, &host, nullptr)) << wnd->lastError() << shell.errors;
    // With kModeWait the call returns only after the take has ended, so the notification is there
    // without any pumping.
    ASSERT_EQ(host.seen.size(), 1u);
    EXPECT_EQ(host.seen[0].first, kNotifySuccessful);
    EXPECT_EQ(waveInfo(file), "1 2 8000 8000\n");
    // At 8 samples per millisecond the range from 200 to 500 ms covers samples 1600 to 3999, so
    // 1599 and 4000 are its untouched neighbours. The total stays at 8000.
    EXPECT_EQ(waveSample(file, 1599), 1000 + 1599) << "before the overwritten range";
    EXPECT_EQ(waveSample(file, 4000), 1000 + 4000) << "after it";
    EXPECT_NE(waveSample(file, 2000), 1000 + 2000) << "within it: the monitor's silence";

    // Without kModeOverwrite the take is inserted. Its 250 ms are 2000 samples, so the file grows
    // from 8000 to 10000 and the old sample 4000 is now at 6000.
    platform::storeLe32(&request[26], kModeWait);
    platform::storeLe32(&request[34], 250);
    platform::storeLe32(&request[38], 0);
    ASSERT_TRUE(wnd->RecordMedia(file, request, &n, &host, nullptr)) << wnd->lastError();
    EXPECT_EQ(waveInfo(file), "1 2 8000 10000\n");
    EXPECT_EQ(waveSample(file, 2000 + 4000), 1000 + 4000) << "moved by the insert";
}

TEST(MediaWithoutAudio, PlayingSoundAnswersTheMciErrorInsteadOfCrashing)
{
    ::setenv("PULSE_SERVER", ("unix:" + tempPath("no-such-server")).c_str(), 1);
    NoDrives drives;
    PumpingShell shell;
    QtMciChannel channel(drives);
    CMCIWnd wnd(channel, shell);
    const std::string file = tempPath("quiet.wav");
    makeWave(file, 200);
    uint32_t n = 0;
    EXPECT_FALSE(wnd.PlayRange(file, {0, 0}, &n, nullptr, 0, 0, 0));
    EXPECT_EQ(wnd.lastError().rfind("MCI Error=" + std::to_string(kMciErrNoDevice) + ":", 0), 0u) << wnd.lastError();
    EXPECT_NE(shell.errors.find(wnd.lastError()), std::string::npos) << "the user sees it";
    EXPECT_TRUE(wnd.items().empty());

    // A video needs no sound device: it plays to its end without one.
    const std::string video = tempPath("silent.avi");
    ASSERT_TRUE(makeVideo(video));
    // The same window is used again, which also shows that the failed sound left nothing behind
    // that stops a video.
    Requester host;
    ASSERT_TRUE(wnd.PlayRange(video, {0, 0}, &n, &host, 0, 0, 0)) << wnd.lastError();
    platform::pumpUntil([&] { return !host.seen.empty(); }, 5000ms);
    ASSERT_EQ(host.seen.size(), 1u);
    EXPECT_EQ(host.seen[0].first, kNotifySuccessful);
}
