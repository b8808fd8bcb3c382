// The media, capture, printer and terminal-picture commands through the DWM wire, against a
// recording media window and the fake work station's extended functions.
#include "DwmFixture.h"

#include <array>

#include "platform/bytes.h"
#include "terminal/ExtFunctionTable.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;

// Stands in for the media window. Calls that go through Note are logged and answer with succeed,
// so one flag makes them all fail; the query methods return fixed values or values built from
// their arguments, which shows a mixed-up parameter in the reply.
struct FakeMedia final : MediaCommands {
    bool window = true;
    bool succeed = true;
    std::vector<std::string> calls;
    std::vector<uint8_t> lastPacket;
    std::string recordedLocal, recordedHost;
    std::string played;
    std::optional<std::vector<uint8_t>> toc;
    std::vector<uint8_t> drives;
    char door = 0;
    bool doorOpen = false;

    bool Note(const std::string &call, std::span<const uint8_t> packet = {})
    {
        calls.push_back(call);
        // Copied, because the span belongs to the caller and the tests look at the bytes after the
        // command has ended. A call without a packet empties the copy of the previous one.
        lastPacket.assign(packet.begin(), packet.end());
        return succeed;
    }
    void SetMediaEnded(MediaEnded) override {}
    bool HasMediaWindow() const override { return window; }
    bool PlayRange(const std::string &file, std::span<uint8_t> packet) override
    {
        played = file;
        return Note("PlayRange", packet);
    }
    bool PlayMedia(const std::string &name, std::span<uint8_t> packet, int32_t, uint32_t) override
    {
        played = name;
        return Note("PlayMedia", packet);
    }
    bool CloseMedia(std::span<uint8_t> packet) override { return Note("CloseMedia", packet); }
    bool RecordMedia(const std::string &local, const std::string &host, std::span<uint8_t> packet, int32_t) override
    {
        recordedLocal = local;
        recordedHost = host;
        return Note("RecordMedia", packet);
    }
    bool PauseMedia(uint32_t item) override { return Note("PauseMedia " + std::to_string(item)); }
    bool ResumeMedia(uint32_t item) override { return Note("ResumeMedia " + std::to_string(item)); }
    std::optional<std::array<uint32_t, 3>> TrackInfo(uint32_t) override
    {
        // Three different values, so that a swap on the way to the reply shows: 11 is expected at
        // offset 24, 22 at offset 20 and 33 as the return code.
        return std::array<uint32_t, 3>{11, 22, 33};
    }
    bool SetCDDoor(char drive, bool open) override
    {
        door = drive;
        doorOpen = open;
        return Note("SetCDDoor");
    }
    std::vector<uint8_t> CDDrives() override { return drives; }
    std::optional<std::vector<uint8_t>> CDTableOfContents(char drive) override
    {
        // Shares the field with SetCDDoor, so a test can see which drive letter was asked for even
        // when there is no table to return.
        door = drive;
        return toc;
    }
    bool GetLineVolume(std::span<uint8_t> packet) override { return Note("GetLineVolume", packet); }
    bool SetLineVolume(std::span<uint8_t> packet) override { return Note("SetLineVolume", packet); }
    std::optional<std::vector<uint32_t>> MixerDevices() override { return std::vector<uint32_t>{0x11, 0x2200}; }
    std::optional<uint32_t> MixerLines(uint32_t device) override { return 0x100 + device; }
    std::optional<RecordSources> RecordSource(uint32_t) override { return RecordSources{0x60, true}; }
    std::optional<uint32_t> LineControls(uint32_t device, uint32_t line) override { return device * 16 + line; }
    std::optional<std::array<uint32_t, 2>> MixerControl(uint32_t, uint32_t, uint32_t control) override
    {
        return std::array<uint32_t, 2>{control, control + 1};
    }
    bool SetMixerControl(uint32_t d, uint32_t l, uint32_t c, std::array<uint32_t, 2> v) override
    {
        return Note("SetMixerControl " + std::to_string(d) + " " + std::to_string(l) + " " + std::to_string(c) + " " +
                    std::to_string(v[0]) + " " + std::to_string(v[1]));
    }
    bool PlaySystemSound(std::string_view alias) override { return Note("PlaySystemSound " + std::string(alias)); }
};

// A packet's parameters: 32-bit and 16-bit fields by their packet offsets.
Bytes Params(std::initializer_list<std::pair<size_t, uint32_t>> fields32,
             std::initializer_list<std::pair<size_t, uint16_t>> fields16 = {})
{
    // Offsets count from the start of the packet, whose header takes 16 bytes, so offset 16 is
    // b[0]. With 40 bytes the last 32-bit field may start at 52 and the last 16-bit one at 54; an
    // offset below 16 would wrap around.
    Bytes b(40, 0);
    for (auto [at, v] : fields32)
        platform::storeLe32(&b[at - 16], v);
    // Written after the 32-bit fields, so a 16-bit field wins where the two overlap.
    for (auto [at, v] : fields16)
        platform::storeLe16(&b[at - 16], v);
    return b;
}

// The field ends at offset - 12 within the body: offset 20 needs 8 bytes. A shorter body gives a
// marker value, so a missing reply fails the comparison instead of reading past the end.
uint32_t Reply32(const dwmhost::Packet &p, size_t offset)
{
    return p.body.size() >= offset - 12 ? platform::loadLe32(p.body.data() + offset - 16) : 0xDEADBEEF;
}
// Works like Reply32 for two bytes: offset 22 needs a body of 8.
uint16_t Reply16(const dwmhost::Packet &p, size_t offset)
{
    return p.body.size() >= offset - 14 ? platform::loadLe16(p.body.data() + offset - 16) : 0xDEAD;
}
std::string Text(const dwmhost::Packet &p) { return std::string(p.body.begin(), p.body.end()); }

class DeviceCommands : public DwmTest {
protected:
    // A base class is constructed before the members, so m_media does not exist yet while DwmTest
    // is being built. The start waits for this body, where it does.
    DeviceCommands() : DwmTest(StartLater{}) { Start(m_media); }
    FakeStation &station() { return m_host.station; }
    // The answer has the command's length: the host leaves room for the replies.
    dwmhost::Packet Run(uint16_t code, Bytes params = {}, const std::optional<std::vector<std::string>> &texts = {})
    {
        // Pads short parameters with zeros to 40 bytes and leaves longer ones alone.
        params.resize(std::max<size_t>(params.size(), 40), 0);
        // Mode 1 announces a second packet, so the command runs once the strings have arrived.
        // Both packets are sent joined in one piece.
        if (texts)
            HostSends(Join({Command(code, params, 1), dwmhost::StringsPacket(*texts)}));
        else
            HostSends(Command(code, params));
        // Takes one answer from the link. For a command that also sends a data answer, the test
        // must fetch that with another Answer() call before it runs the next command.
        auto a = Answer();
        EXPECT_TRUE(a) << "no answer to " << code;
        // An empty packet lets the caller go on to its own checks after the failure has been
        // recorded.
        return a ? *a : dwmhost::Packet{};
    }
    FakeMedia m_media;
};

TEST_F(DeviceCommands, WithoutAMediaWindowTheMediaCommandsAnswerMinusTwo)
{
    m_media.window = false;
    for (uint16_t code : {61, 62, 63, 64, 65, 97, 98, 99, 100, 105, 108, 115, 116, 117, 118, 119, 120, 121}) {
        // Cleared for each code, so the count of one below belongs to this command alone.
        m_host.reports.clear();
        EXPECT_EQ(Run(code).header.rc, -2) << code;
        ASSERT_EQ(m_host.reports.size(), 1u) << code;
        EXPECT_NE(m_host.reports[0].find("not available"), std::string::npos) << code;
    }
    // Checked before the next two commands, which need no media window: 60 and 107 answer 0
    // although window is still false.
    EXPECT_TRUE(m_media.calls.empty());
    EXPECT_EQ(Run(60).header.rc, 0);
    EXPECT_EQ(Run(107, Params({{16, 3}})).header.rc, 0);
}

TEST_F(DeviceCommands, PlayEventPlaysTheTablesSoundsAndRefusesAnIndexPastThem)
{
    // Index 18 is the last one accepted and 0 the first, so both ends of the table are covered; 19
    // is refused and named in the report.
    EXPECT_EQ(Run(107, Params({{16, 18}})).header.rc, 0);
    EXPECT_EQ(Run(107, Params({{16, 0}})).header.rc, 0);
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"PlaySystemSound SystemStart", "PlaySystemSound .Default"}));
    EXPECT_EQ(Run(107, Params({{16, 19}})).header.rc, -1);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("19"), std::string::npos);
    // Still two calls: the bad index was refused before the media object was asked.
    EXPECT_EQ(m_media.calls.size(), 2u);
    // A valid index also answers -1 when the sound cannot be played, so the code alone does not
    // tell the two cases apart.
    m_media.succeed = false;
    EXPECT_EQ(Run(107, Params({{16, 3}})).header.rc, -1);
}

TEST_F(DeviceCommands, DrivesAreLettersOrNumbersCountingFromA)
{
    // The word at 18 is the drive. A small number counts from A, so 3 becomes D, while the letter
    // F below is taken as it is. The word at 16 closes the door with 2 and opens it with 1.
    EXPECT_EQ(Run(100, Params({}, {{16, 2}, {18, 3}})).header.rc, 0);
    EXPECT_EQ(m_media.door, 'D');
    EXPECT_FALSE(m_media.doorOpen);
    EXPECT_EQ(Run(100, Params({}, {{16, 1}, {18, 'F'}})).header.rc, 0);
    EXPECT_EQ(m_media.door, 'F');
    EXPECT_TRUE(m_media.doorOpen);

    // Drive 4 becomes E. The fake has no table yet, so the command fails, but door shows that the
    // question was asked for the right drive.
    EXPECT_EQ(Run(108, Params({}, {{16, 4}})).header.rc, -1);
    EXPECT_EQ(m_media.door, 'E');
    m_media.toc = std::vector<uint8_t>{0, 10, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8};
    HostSends(Command(108, Params({}, {{16, 4}})));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
    // The table follows in a second answer, byte for byte as the media object returned it.
    auto data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->body, *m_media.toc);

    // An empty drive list counts as a failure.
    EXPECT_EQ(Run(105).header.rc, -1);
    m_media.drives = {2, 0, 'D', 'E'};
    HostSends(Command(105));
    ASSERT_TRUE(Answer());
    data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->body, m_media.drives);
}

TEST_F(DeviceCommands, PlayMakesHostFilesLocalAndTakesPcFilesOnlyFromTheCache)
{
    // The one host file the fake station can make local. MUSIC/NONE.WAV has no entry and so has to
    // fail.
    station().cache["MUSIC/A.WAV"] = "/cache/a.wav";
    struct Case {
        uint32_t flags, drive;
        const char *name;
        int32_t rc;
        const char *played;
        uint32_t field42;
    };
    // With flag 0x8000 the name is a local path and must lie in the cache. A nonzero drive field
    // selects a CD: the name E wins over number 7, which would be H, and an empty name falls back
    // to the number, 3 giving D. A null played means the media object must not be called.
    const Case cases[] = {
        {0, 0, "MUSIC/A.WAV", 0, "/cache/a.wav", 0},
        {0, 0, "MUSIC/NONE.WAV", -1, nullptr, 0},
        {0x8000, 0, "/cache/b.wav", 0, "/cache/b.wav", 0},
        {0x8000, 0, "/home/user/private.wav", -1, nullptr, 0},
        {0, 7, "E", 0, "E", 0x10000},
        {0, 3, "", 0, "D", 0x10000},
    };
    for (const Case &c : cases) {
        m_media.calls.clear();
        m_media.played.clear();
        const auto a = Run(97, Params({{26, c.flags}, {42, c.drive}}), std::vector<std::string>{c.name});
        EXPECT_EQ(a.header.rc, c.rc) << c.name;
        if (!c.played) {
            EXPECT_TRUE(m_media.calls.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(m_media.played, c.played);
        ASSERT_GE(m_media.lastPacket.size(), 46u);
        // lastPacket holds the packet with its header, so 42 is the packet offset itself and
        // nothing is subtracted. The drive number sent there has been replaced: 0x10000 for a CD,
        // 0 for a file.
        EXPECT_EQ(platform::loadLe32(&m_media.lastPacket[42]), c.field42) << c.name;
    }
    // Command 61 finds host files through the same cache and fails in the same way.
    EXPECT_EQ(Run(61, {}, std::vector<std::string>{"MUSIC/A.WAV"}).header.rc, 0);
    EXPECT_EQ(m_media.played, "/cache/a.wav");
    EXPECT_EQ(Run(61, {}, std::vector<std::string>{"MUSIC/NONE.WAV"}).header.rc, -1);
}

TEST_F(DeviceCommands, RecordGoesIntoTheCacheUnderANameOfOurOwn)
{
    // The host's name is passed along as the host name only. The local path comes from the
    // station, so the directories in the name have no effect on where the recording is written.
    EXPECT_EQ(Run(63, Params({{30, 0}}), std::vector<std::string>{"../../home/user/.bashrc"}).header.rc, 0);
    EXPECT_EQ(m_media.recordedHost, "../../home/user/.bashrc");
    EXPECT_EQ(m_media.recordedLocal, "/cache/made1.wav");
    m_media.succeed = false;
    EXPECT_EQ(Run(63, {}, std::vector<std::string>{"REC.WAV"}).header.rc, -1);
    EXPECT_EQ(m_media.recordedLocal, "/cache/made2.wav");
    // The list holds made2 alone: a failed recording gives its file back, and made1, which
    // succeeded, is kept.
    EXPECT_EQ(station().discarded, std::vector<std::string>{"/cache/made2.wav"});
}

TEST_F(DeviceCommands, MixerAndStatusRepliesGoWhereTheHostReadsThem)
{
    auto mixers = Run(115);
    EXPECT_EQ(mixers.header.rc, 0);
    // The first answer gives the number of devices, and the data answer lists them as 32-bit
    // little-endian values, so 0x2200 arrives as 0, 0x22, 0, 0.
    EXPECT_EQ(Reply32(mixers, 16), 2u);
    auto data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->body, (Bytes{0x11, 0, 0, 0, 0, 0x22, 0, 0}));

    // The fake adds 0x100 to the device number, so 0x103 proves that device 3 was passed on.
    EXPECT_EQ(Reply32(Run(116, Params({{16, 3}})), 20), 0x103u);
    const auto sources = Run(117, Params({{16, 0}}));
    // The two members go back in reverse order: the first at offset 24, the flag at 20.
    EXPECT_EQ(Reply32(sources, 24), 0x60u);
    EXPECT_EQ(Reply32(sources, 20), 1u);
    EXPECT_EQ(Reply32(Run(118, Params({{16, 2}, {20, 5}})), 24), 37u);
    const auto control = Run(119, Params({{16, 0}, {20, 1}, {24, 16}}));
    EXPECT_EQ(Reply32(control, 28), 16u);
    EXPECT_EQ(Reply32(control, 32), 17u);
    EXPECT_EQ(Run(120, Params({{16, 1}, {20, 2}, {24, 4}, {28, 50}, {32, 60}})).header.rc, 0);
    // Five different values show that each parameter is read from its own offset and handed on in
    // order.
    EXPECT_EQ(m_media.calls.back(), "SetMixerControl 1 2 4 50 60");
    const auto status = Run(121, Params({{16, 9}}));
    // The third track value is the return code itself, so here a positive code is not an error.
    EXPECT_EQ(status.header.rc, 33);
    EXPECT_EQ(Reply32(status, 24), 11u);
    EXPECT_EQ(Reply32(status, 20), 22u);
    EXPECT_EQ(Run(98, Params({{16, 4}})).header.rc, 0);
    EXPECT_EQ(Run(99, Params({{16, 4}})).header.rc, 0);
    EXPECT_EQ(Run(62, Params({{16, 4}})).header.rc, 0);
    EXPECT_EQ(Run(64).header.rc, 0);
    EXPECT_EQ(Run(65).header.rc, 0);
    m_media.succeed = false;
    EXPECT_EQ(Run(98, Params({{16, 4}})).header.rc, -1);
    EXPECT_EQ(Run(64).header.rc, -1);
    // Commands 62 and 65 answer 0 even now that succeed is false, unlike 98 and 64.
    EXPECT_EQ(Run(62).header.rc, 0);
    EXPECT_EQ(Run(65).header.rc, 0);
}

TEST_F(DeviceCommands, VideoCommandsPassTheirBlocksAndAnswerByTheOutcome)
{
    using namespace terminal;
    // Each entry holds the outcome and the text that the fake view gives for that function.
    station().ext[VideoCfg] = {true, ""};
    station().ext[VideoHide] = {false, ""};
    station().ext[VideoWnd] = {true, ""};
    EXPECT_EQ(Run(153, Params({}, {{16, 0x1234}})).header.rc, 0);
    EXPECT_EQ(station().extCalls.back(), std::make_pair(int(VideoCfg), Bytes{0x34, 0x12}));
    // A function that the view refuses answers -2. The 32-bit value starts at 18, right behind the
    // word, and the block keeps the two packed: 6 bytes without padding.
    EXPECT_EQ(Run(156, Params({{18, 0x0A0B0C0D}}, {{16, 7}})).header.rc, -2);
    EXPECT_EQ(station().extCalls.back().second, (Bytes{7, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(Run(159).header.rc, 0);
    // ctVidWnd widens the word at 26 with its sign and the one at 28 without.
    const Bytes window = Params({{18, 0x11111111}, {22, 0x22222222}},
                                {{16, 5}, {26, 0xFFFE}, {28, 0xFFFD}, {30, 3}, {32, 4}});
    EXPECT_EQ(Run(160, window).header.rc, 0);
    // 0xFFFE grows to FE FF FF FF and 0xFFFD to FD FF 00 00. The block is 2 + 4 * 4 + 2 + 2 = 22
    // bytes.
    EXPECT_EQ(station().extCalls.back().second, (Bytes{5, 0, 0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0xFE, 0xFF,
                                                       0xFF, 0xFF, 0xFD, 0xFF, 0, 0, 3, 0, 4, 0}));
    station().ext[VideoCapture] = {true, ""};
    // The name comes in a second packet, so without one the command fails. With it, the block is
    // three words and the name with its closing zero.
    EXPECT_EQ(Run(152, Params({}, {{16, 1}, {18, 2}, {20, 3}})).header.rc, -1);
    EXPECT_EQ(Run(152, Params({}, {{16, 1}, {18, 2}, {20, 3}}), std::vector<std::string>{"FRAME.BMP"}).header.rc, 0);
    EXPECT_EQ(station().extCalls.back().second,
              (Bytes{1, 0, 2, 0, 3, 0, 'F', 'R', 'A', 'M', 'E', '.', 'B', 'M', 'P', 0}));
    station().extView = false;
    // Without a view the answer is -1, which differs from the -2 of a function that was refused.
    EXPECT_EQ(Run(153).header.rc, -1);
}

TEST_F(DeviceCommands, PicturesOfTheTerminalGoToTheViewsNewPictureAndClosePicture)
{
    using namespace terminal;
    station().ext[NewPicture] = {true, ""};
    const Bytes open = Params({{16, 0x04030201}, {20, 5}, {24, 6}, {28, 7}, {32, 8}}, {{36, 0x8009}});
    EXPECT_EQ(Run(133, open).header.rc, -1) << "no file name";
    std::array<uint8_t, 18> trailer{};
    // Different bytes throughout, so that a shifted or shortened copy of the record shows in the
    // block.
    for (size_t i = 0; i < trailer.size(); ++i)
        trailer[i] = uint8_t(0xA0 + i);
    HostSends(Join({Command(133, open, 1), dwmhost::StringsPacket({"PIC.BMP"}, trailer)}));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0) << "done";
    ASSERT_EQ(station().extCalls.back().first, int(NewPicture));
    const Bytes &block = station().extCalls.back().second;
    // Five 32-bit values and a word make 22 bytes, the 18-byte record brings it to 40, and the
    // name with its closing zero to 48.
    ASSERT_EQ(block.size(), 48u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 22),
              (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 0x09, 0x80}));
    EXPECT_EQ(Bytes(block.begin() + 22, block.begin() + 40), Bytes(trailer.begin(), trailer.end()))
        << "the record's four long words and its last word";
    // The explicit length 8 takes the closing zero into the expected string.
    EXPECT_EQ(std::string(block.begin() + 40, block.end()), std::string("PIC.BMP", 8));

    station().ext[NewPicture] = {false, ""};
    HostSends(Join({Command(133, open, 1), dwmhost::StringsPacket({"PIC.BMP"}, trailer)}));
    a = Answer();
    ASSERT_TRUE(a);
    // A refusal is -1 here, not the -2 of the video commands.
    EXPECT_EQ(a->header.rc, -1) << "not done";

    for (const auto &[done, rc] : {std::pair{true, 0}, {false, -1}}) {
        station().ext[ClosePicture] = {done, ""};
        EXPECT_EQ(Run(134, Params({{16, 0x01020304}})).header.rc, rc) << done;
        // The block is the 32-bit value alone, low byte first, and it is sent whatever the
        // outcome.
        EXPECT_EQ(station().extCalls.back(), std::make_pair(int(ClosePicture), Bytes{4, 3, 2, 1}));
    }
    station().extView = false;
    EXPECT_EQ(Run(134, Params({{16, 1}})).header.rc, -1);
}

TEST_F(DeviceCommands, DeviceTextsAreCutToTheHostsMaximumWhichLearnsTheFullLength)
{
    using namespace terminal;
    const std::string drivers = "0:Test source one,1:Two,";
    ASSERT_EQ(drivers.size(), 24u);
    station().ext[EnumVideoDrivers] = {true, drivers + "x"};
    // The word at 22 is the host's buffer size with room for a closing zero, so 10 allows 9
    // characters. The reply in the same place is the size needed for the whole text: 25 + 1 = 26.
    HostSends(Command(161, Params({}, {{22, 10}})));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
    EXPECT_EQ(Reply16(*a, 22), 26);
    auto data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(Text(*data), "0:Test so");

    station().ext[EnumPrinters] = {true, "*lp0,office,\r"};
    HostSends(Command(164, Params({}, {{22, 100}})));
    a = Answer();
    ASSERT_TRUE(a);
    // 13 characters and the closing zero. The text fits into 100, so it comes back whole, with its
    // carriage return.
    EXPECT_EQ(Reply16(*a, 22), 14);
    data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(Text(*data), "*lp0,office,\r");

    // No result has been set up for this command's function, so it fails although the view exists.
    EXPECT_EQ(Run(162, Params({}, {{22, 100}})).header.rc, -1);
    station().extView = false;
    EXPECT_EQ(Run(164, Params({}, {{22, 100}})).header.rc, -1);

    station().printerName = "*office\r";
    HostSends(Command(166));
    a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 1);
    data = Answer();
    ASSERT_TRUE(data);
    // Unlike the printer list above, the single name loses its carriage return.
    EXPECT_EQ(Text(*data), "*office");
    station().printerName.reset();
    EXPECT_EQ(Run(166).header.rc, -1);
}

TEST_F(DeviceCommands, SlavePrinterAndRegistryExportPassTheirWordsAndName)
{
    using namespace terminal;
    station().ext[SetSlavePrt] = {true, ""};
    const Bytes words = Params({}, {{16, 1}, {18, 2}, {20, 3}, {22, 4}, {24, 5}, {26, 6}});
    EXPECT_EQ(Run(163, words, std::vector<std::string>{"LP"}).header.rc, 0);
    // Six words in packet order, then the name with its closing zero.
    EXPECT_EQ(station().extCalls.back().second, (Bytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 'L', 'P', 0}));
    station().ext[XportReg] = {true, "8012\r"};
    // The text is read as a hexadecimal number up to the carriage return. 0x8012 stays positive:
    // it is not narrowed to a signed 16-bit value.
    EXPECT_EQ(Run(165, Params({}, {{16, 0x8001}, {18, 2}}), std::vector<std::string>{"SET"}).header.rc, 0x8012);
    station().ext[XportReg] = {false, "0000\r"};
    // A failed call gives -1 and its text is ignored. The line below fails because the name is
    // missing.
    EXPECT_EQ(Run(165, Params({}, {{16, 0x8001}, {18, 2}}), std::vector<std::string>{"SET"}).header.rc, -1);
    EXPECT_EQ(Run(165, Params({}, {{16, 0x8001}})).header.rc, -1);
}

} // namespace
} // namespace remotegui::test
