// The mixer on a private PulseAudio server: what exists is reported, and what is written is
// read back with pactl.
#include "MediaPeers.h"

#include "print/media/MediaMixer.h"
#include "print/media/PulseMixer.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <array>

using namespace media;
using namespace mediatest;

namespace {

// Each line has a bit of its own, so a set of lines is their OR: master, wave and microphone
// together make 0x100 | 0x200 | 0x800 = 0xB00.
constexpr uint32_t kMaster = 0x100, kWave = 0x200, kMicrophone = 0x800, kCdAudio = 0x10000;

// The server belongs to the fixture and the mixers are locals of each test, so a mixer is gone
// before the server it talks to stops.
class MixerOnPulse : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulse.running()); }
    PulseServer pulse;
    PumpingShell shell;
};

} // namespace

TEST_F(MixerOnPulse, ReportsTheLinesAndControlsThatExist)
{
    PulseMixer backend;
    MediaMixer mixer(backend, shell);
    std::vector<uint32_t> sets;
    EXPECT_EQ(mixer.GetMixerDevices(sets, 0), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], kMaster | kWave | kMicrophone) << "no CD, MIDI or line-in on a null sink";
    uint32_t lines = 0;
    // Devices count from 0, so with one device index 1 is already out of range.
    EXPECT_FALSE(mixer.GetMixerLines(1, lines));
    uint32_t controls = 0;
    ASSERT_TRUE(mixer.GetLineControls(0, kMaster, controls));
    EXPECT_EQ(controls, kControlVolume | kControlBalance | kControlMute) << "stereo: per channel too";
    // An id has to match a line exactly: 0x123 contains the master bit 0x100 and still fails. A
    // known line that is absent, such as the CD below, succeeds with no controls instead.
    EXPECT_FALSE(mixer.GetLineControls(0, 0x123, controls));
    ASSERT_TRUE(mixer.GetLineControls(0, kCdAudio, controls));
    EXPECT_EQ(controls, 0u);
}

TEST_F(MixerOnPulse, VolumesAndMuteReadBackWithPactl)
{
    PulseMixer backend;
    MediaMixer mixer(backend, shell);
    std::array<uint8_t, 22> packet{};
    // The packet carries the left volume at byte 18 and the right one at byte 20, both 16-bit
    // little-endian; the zeros before them address the master line here.
    platform::storeLe16(&packet[18], 40000);
    platform::storeLe16(&packet[20], 65535);
    ASSERT_TRUE(mixer.SetLineVolume(packet)) << mixer.lastError();
    const std::string volume = pulse.pactl("get-sink-volume orvex_null");
    EXPECT_NE(volume.find("front-left: 40000"), std::string::npos) << volume;
    // The packet's full scale is 65535 and PulseAudio's is 65536, so the top value must map to the
    // top. Reading back rounds down: 32768 * 65535 / 65536 = 32767.5 gives 32767.
    EXPECT_NE(volume.find("front-right: 65536"), std::string::npos) << volume;

    pulse.pactl("set-sink-volume orvex_null 32768 16384");
    std::array<uint8_t, 22> read{};
    ASSERT_TRUE(mixer.GetLineVolume(read));
    EXPECT_EQ(platform::loadLe16(&read[18]), 32767);
    EXPECT_EQ(platform::loadLe16(&read[20]), 16383);

    ControlRequest mute{0, kMaster, kControlMute, 0, {1}};
    ASSERT_TRUE(mixer.SetMixerControl(mute));
    EXPECT_EQ(pulse.pactl("get-sink-mute orvex_null"), "Mute: yes\n");
    ControlRequest one{0, kMaster, kControlVolume, 0, std::vector<uint32_t>(1)};
    ASSERT_TRUE(mixer.GetMixerControl(one));
    // There is room for one value, but a stereo line has two, and the call succeeds and reports
    // both.
    EXPECT_EQ(one.count, 2u) << "the control's own count, beyond the capacity";
    ControlRequest bass{0, kMaster, kControlBass, 0, std::vector<uint32_t>(2)};
    EXPECT_FALSE(mixer.GetMixerControl(bass));
    // Finding the text at position 0 makes this a prefix test; the space after the code keeps a
    // longer number with the same first digits from matching.
    EXPECT_EQ(mixer.lastError().rfind("Mixer Error: " + std::to_string(kMixErrInvalControl) + " ", 0), 0u)
        << mixer.lastError();
}

TEST_F(MixerOnPulse, RecordingSourceIsTheDefaultSource)
{
    PulseMixer backend;
    MediaMixer mixer(backend, shell);
    RecordChoice choice;
    ASSERT_TRUE(mixer.GetRecordSource(0, choice));
    EXPECT_EQ(choice.available, kWave | kMicrophone);
    EXPECT_EQ(choice.selected, kMicrophone);
    EXPECT_TRUE(choice.single);
    ASSERT_TRUE(mixer.SetRecordSource(0, kWave));
    // Recording from the wave line means recording what the sink plays, which PulseAudio offers as
    // the sink's monitor source.
    EXPECT_EQ(pulse.pactl("get-default-source"), "orvex_null.monitor\n");
    EXPECT_FALSE(mixer.SetRecordSource(0, kWave | kMicrophone)) << "one source at a time";
    EXPECT_FALSE(mixer.SetRecordSource(0, kCdAudio)) << "not offered";
    // The two refused choices must leave the earlier one in force.
    EXPECT_EQ(pulse.pactl("get-default-source"), "orvex_null.monitor\n");
}

TEST(MixerWithoutServer, AnswersNoDevices)
{
    ::setenv("PULSE_SERVER", ("unix:" + tempPath("no-such-server")).c_str(), 1);
    // The server address is set before the mixer is made, because libpulse takes it from the
    // environment when it sets up a client.
    PulseMixer backend;
    PumpingShell shell;
    MediaMixer mixer(backend, shell);
    std::vector<uint32_t> sets;
    EXPECT_EQ(mixer.GetMixerDevices(sets, 0), 0u);
    uint32_t lines = 0;
    EXPECT_FALSE(mixer.GetMixerLines(0, lines));
}
