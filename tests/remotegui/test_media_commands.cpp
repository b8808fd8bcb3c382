// The media commands through the DWM wire on the media engine's own media window, over the
// media tests' scripted MCI channel: what reaches MCI, and where a host's recording lands.
#include "DwmFixture.h"
#include "FakeMci.h"
#include "FakeWindows.h"

#include <chrono>

#include "platform/bytes.h"
#include "remotegui/CommandTable.h"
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
    MediaCommandsOnMci() : DwmTest(StartLater{})
    {
        m_host.windows = &m_windows;
        Start(m_media);
    }
    // The executor's windows go before the widget layer that made them.
    ~MediaCommandsOnMci() override { m_dwm.reset(); }
    bool Sent(const std::string &text) const
    {
        return std::find(m_mci.log.begin(), m_mci.log.end(), text) != m_mci.log.end();
    }
    // A form whose host listens to its MciEnd (cwProcedure); 0 when it could not be made.
    int32_t FormHearingMciEnd()
    {
        HostSends(Command(131, dwmhost::Longs({1, 1, 20, 10, terminal::wCLASS_FORM, -1})));
        const auto made = Answer();
        const int32_t form = made ? made->header.rc : 0;
        if (form <= 0)
            return 0;
        Bytes listen = dwmhost::Words({0x42, form, terminal::wEVENT_MciEnd, 0xFFFF, 1});
        dwmhost::PutU32(listen, uint32_t(form));
        dwmhost::PutU16(listen, 1);
        dwmhost::PutU32(listen, 0x100 + terminal::wEVENT_MciEnd);
        listen.resize(79 - 16, 0);
        HostSends(Command(48, listen));
        return Answer().value_or(dwmhost::Packet{}).header.rc == 0 ? form : 0;
    }
    // The window of the MciEnd event the host fetches after its notice; none without one.
    std::optional<int32_t> MciEndWindow()
    {
        if (m_host.emulation != std::vector<uint8_t>{kEventNotice})
            return std::nullopt;
        m_host.emulation.clear();
        HostSends(Command(kCwGetMsg));
        const auto event = Answer();
        const auto record = event ? dwmhost::ReadEvent(event->body) : std::nullopt;
        if (!record || record->event != terminal::wEVENT_MciEnd)
            return std::nullopt;
        return record->window;
    }
    dwmhost::Packet Run(uint16_t code, const Bytes &params, const std::vector<std::string> &texts)
    {
        HostSends(Join({Command(code, params, 1), dwmhost::StringsPacket(texts)}));
        auto a = Answer();
        EXPECT_TRUE(a);
        return a ? *a : dwmhost::Packet{};
    }

    FakeWindows m_windows;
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

TEST_F(MediaCommandsOnMci, TheEndOfAClipIsMciEndOnTheWindowItWasPlayedFor)
{
    m_host.station.cache["MUSIC/A.WAV"] = "/cache/a.wav";
    const int32_t form = FormHearingMciEnd();
    ASSERT_GT(form, 0);

    ASSERT_EQ(Run(97, Params({{30, uint32_t(form)}}), {"MUSIC/A.WAV"}).header.rc, 0);
    m_host.emulation.clear();
    m_mci.advance(9000ms);
    EXPECT_TRUE(m_host.emulation.empty()) << "still playing";
    m_mci.advance(1000ms);
    EXPECT_EQ(MciEndWindow(), form);

    // A number the executor does not know is one of the terminal view's windows under option
    // 512; without the option nobody is told.
    ASSERT_EQ(Run(97, Params({{30, 76}}), {"MUSIC/A.WAV"}).header.rc, 0);
    m_mci.advance(10000ms);
    m_host.options = kOptRouteToView;
    ASSERT_EQ(Run(97, Params({{30, 77}}), {"MUSIC/A.WAV"}).header.rc, 0);
    m_mci.advance(10000ms);
    EXPECT_EQ(m_host.viewMediaEnds, std::vector<int32_t>{77});
    HostSends(Command(kCwGetMsg));
    EXPECT_EQ(Answer().value_or(dwmhost::Packet{}).header.rc, 1) << "no event waits";

    // A clip that ends after its executor has gone tells nobody.
    ASSERT_EQ(Run(97, Params({{30, uint32_t(form)}}), {"MUSIC/A.WAV"}).header.rc, 0);
    m_dwm.reset();
    m_mci.advance(10000ms);
    EXPECT_EQ(m_host.viewMediaEnds, std::vector<int32_t>{77});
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

    // A take for a window of the host's: the window hears of it once the take has gone.
    const int32_t form = FormHearingMciEnd();
    ASSERT_GT(form, 0);
    m_host.emulation.clear();
    ASSERT_EQ(Run(63, Params({{30, uint32_t(form)}, {34, 3000}}), {"VOICE.WAV"}).header.rc, 0);
    m_mci.advance(10000ms);
    ASSERT_EQ(m_sentToHost.size(), 2u);
    EXPECT_EQ(MciEndWindow(), form);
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
