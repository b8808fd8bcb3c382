// The media commands through the DWM wire on the media engine's own media window, over the
// media tests' scripted MCI channel: what reaches MCI, and where a host's recording lands.
#include "DwmFixture.h"
#include "FakeMci.h"

#include <chrono>

#include "platform/bytes.h"
#include "remotegui/media/MciMediaCommands.h"

namespace remotegui::test {
namespace {

using namespace std::chrono_literals;
using dwmhost::Bytes;
using dwmhost::Command;

Bytes Params(std::initializer_list<std::pair<size_t, uint32_t>> fields)
{
    Bytes b(40, 0);
    for (auto [at, v] : fields)
        platform::storeLe32(&b[at - 16], v);
    return b;
}

class MediaCommandsOnMci : public DwmTest {
protected:
    MediaCommandsOnMci() : DwmTest(StartLater{}) { Start(m_media); }
    bool Sent(const std::string &text) const
    {
        return std::find(m_mci.log.begin(), m_mci.log.end(), text) != m_mci.log.end();
    }
    dwmhost::Packet Run(uint16_t code, const Bytes &params, const std::vector<std::string> &texts)
    {
        HostSends(Join({Command(code, params, 1), dwmhost::StringsPacket(texts)}));
        auto a = Answer();
        EXPECT_TRUE(a);
        return a ? *a : dwmhost::Packet{};
    }

    mediatest::FakeMci m_mci;
    std::vector<std::string> m_sounds, m_sentToHost;
    MciMediaCommands m_media{std::make_unique<media::CMCIWnd>(m_mci, m_mci), nullptr, nullptr,
                             [this](const std::string &name) {
                                 m_sounds.push_back(name);
                                 return true;
                             },
                             [this](const std::string &local, const std::string &host) {
                                 m_sentToHost.push_back(local + ">" + host);
                                 return true;
                             }};
};

TEST_F(MediaCommandsOnMci, AHostFilePlaysFromTheCacheAndStopsByItsItemNumber)
{
    m_host.station.cache["MUSIC/A.WAV"] = "/cache/a.wav";
    const auto play = Run(97, Params({}), {"MUSIC/A.WAV"});
    EXPECT_EQ(play.header.rc, 0);
    EXPECT_TRUE(Sent("open \"/cache/a.wav\" type waveaudio alias curr_waveaudio_0 "));
    const uint32_t item = platform::loadLe32(play.body.data());
    ASSERT_NE(item, 0u);
    HostSends(Command(62, Params({{16, item}})));
    ASSERT_TRUE(Answer());
    EXPECT_TRUE(Sent("close curr_waveaudio_0"));
}

TEST_F(MediaCommandsOnMci, ARecordingGoesToTheMadeUpCacheFileAndThenToTheHost)
{
    Bytes params = Params({{34, 3000}});
    // Without the user's consent nothing is opened.
    EXPECT_EQ(Run(63, params, {"VOICE.WAV"}).header.rc, -1);
    EXPECT_TRUE(m_mci.log.empty());

    m_mci.recordAllowed = true;
    EXPECT_EQ(Run(63, params, {"../VOICE.WAV"}).header.rc, 0);
    EXPECT_TRUE(Sent("open \"/cache/made2.wav\" type waveaudio alias curr_waveaudio_0"));
    m_mci.advance(10000ms);
    EXPECT_TRUE(Sent("save curr_waveaudio_0 \"/cache/made2.wav\" wait"));
    EXPECT_EQ(m_sentToHost, std::vector<std::string>{"/cache/made2.wav>../VOICE.WAV"});
    for (const std::string &line : m_mci.log)
        EXPECT_EQ(line.find("VOICE"), std::string::npos) << line;
}

TEST_F(MediaCommandsOnMci, SystemSoundsAndTheMissingMixerAndDrives)
{
    HostSends(Command(107, Params({{16, 12}})));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
    EXPECT_EQ(m_sounds, std::vector<std::string>{"SystemAsterisk"});
    for (uint16_t code : {64, 105, 115, 116, 119}) {
        HostSends(Command(code, Params({})));
        a = Answer();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->header.rc, -1) << code;
    }
}

} // namespace
} // namespace remotegui::test
