// Two-packet commands and data answers, the routing of window commands, the media stand-in,
// and the wire layouts against golden bytes written with Python's struct.
#include "DwmFixture.h"

#include <cstdio>
#include <map>

#include "remotegui/DwmPacket.h"
#include "terminal/ExtFunctionTable.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;

constexpr uint16_t kCtVidDrivers = 161, kCwHelp = 104;

// ctVidDrivers answers with a data answer of the view's driver text.
class DwmDataAnswers : public DwmTest {
protected:
    // Five letters, abcde, are the text that a test gets unless it sets another size.
    DwmDataAnswers() { SetDrivers(5); }
    void SetDrivers(size_t size)
    {
        std::string text(size, ' ');
        // Repeating the alphabet instead of one letter makes a shifted or cut text visible.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = char('a' + i % 26);
        m_host.station.ext[terminal::EnumVideoDrivers] = {true, text};
    }
    // The maximum at 22 leaves room for the whole text.
    static Bytes RoomyMaximum() { return {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}; }
};

TEST_F(DwmDataAnswers, ATwoPacketCommandIsAnsweredTwiceAfterItsSecondPacket)
{
    HostSends(Command(kCtVidDrivers, RoomyMaximum(), 0x01, 0x1234, 0x0203));
    // Mode 1 promises another packet, so the command must wait and answer nothing yet.
    EXPECT_FALSE(Answer());
    std::array<uint8_t, 18> trailer{};
    trailer.fill(0x5A);
    Bytes second = dwmhost::StringsPacket({"first", "second"}, trailer);
    // The rc field starts at byte 8, after two bytes of command, two of mode and four of length.
    second[8] = 99; // the second packet's own rc must not reach the host
    HostSends(second);
    auto first = Answer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->header.cmd, kCtVidDrivers);
    // Mode 1 on the answer tells the host that the data answer follows; that one carries mode 0 as
    // the last.
    EXPECT_EQ(first->header.mode, 1);
    EXPECT_EQ(first->header.rc, 0);
    // The length counts the 16-byte header: 16 + 8 bytes of parameters here, and 16 + 5 letters
    // below.
    EXPECT_EQ(first->header.len, 24u);
    auto data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->header.cmd, 79);
    EXPECT_EQ(data->header.mode, 0);
    EXPECT_EQ(data->header.rc, 0);
    EXPECT_EQ(data->header.len, 21u);
    EXPECT_EQ(std::string(data->body.begin(), data->body.end()), "abcde");
}

TEST_F(DwmDataAnswers, TheTextParametersAndTheTrailerRecordFollowEachOther)
{
    std::array<uint8_t, 18> trailer{};
    // The bytes run from 0x30 to 0x41 with no zero among them. Read as text, the whole record is
    // therefore one string, and asking for four strings gives three.
    for (size_t i = 0; i < trailer.size(); ++i)
        trailer[i] = uint8_t(0x30 + i);
    std::optional<InStrings> two, four;
    // The station calls this while the command runs, when the second packet is at hand. The
    // results are kept outside the lambda and checked after the command has ended.
    m_host.station.onCachedFile = [&] {
        two = m_dwm->GetInStrings(2, 0);
        four = m_dwm->GetInStrings(4, 0);
    };
    HostSends(Join({Command(kCwHelp, {}, 1), dwmhost::StringsPacket({"ab", "c"}, trailer)}));
    ASSERT_TRUE(two && four);
    EXPECT_EQ(two->texts, (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(two->trailer, trailer);
    // Wanting more strings than were sent reads the record as a string.
    EXPECT_EQ(four->texts.size(), 3u);
}

TEST_F(DwmDataAnswers, AOnePacketCommandHasNoStrings)
{
    bool asked = false;
    m_host.station.onCachedFile = [&] { asked = true; };
    HostSends(Command(kCwHelp));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, -1);
    // The command fails before it asks the station for a file.
    EXPECT_FALSE(asked);
}

TEST_F(DwmDataAnswers, AnAnswerTooLongForItsLengthFieldIsCutAndReported)
{
    // The maximum of 65535 leaves 65534 bytes of text, the number that the report names. With the
    // 16-byte header that would be 65550, more than the 0xFFFF the answer shows as its length.
    SetDrivers(70000);
    HostSends(Command(kCtVidDrivers, RoomyMaximum()));
    ASSERT_TRUE(Answer());
    auto data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->header.len, 0xFFFFu);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("65534"), std::string::npos);
}

TEST_F(DwmDataAnswers, ASecondPacketThatWaitsForAThirdDoesNotStall)
{
    HostSends(Command(kCtVidDrivers, RoomyMaximum(), 1));
    Bytes second = dwmhost::StringsPacket({"x"});
    // Byte 2 is the mode, so this second packet announces a third. The command is still carried
    // out after two, and no third one is sent.
    second[2] = 1;
    HostSends(second);
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
}

class DwmRouting : public DwmTest {};

TEST_F(DwmRouting, Option512SendsWindowCommandsToTheViewAsSixteenBitResults)
{
    m_host.options = kOptRouteToView;
    // 65535 read as a signed 16-bit number is -1, the code expected in the answer.
    m_host.viewResult = 65535;
    HostSends(Command(4)); // cwSize
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, -1);
    m_host.viewResult = 5;
    HostSends(Command(1)); // cwFinish answers 0 either way
    a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
    // Both commands reached the view, also the one whose result of 5 was not passed on.
    EXPECT_EQ(m_host.viewCommands, (std::vector<uint16_t>{4, 1}));
    // Commands that are not window commands stay in the executor.
    HostSends(Command(2));
    EXPECT_EQ(m_host.viewCommands.size(), 2u);
}

TEST_F(DwmRouting, MediaCommandsAnswerNotAvailableWithoutTheMediaWindow)
{
    HostSends(Command(97)); // cwPlay
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, -2);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("not available"), std::string::npos);
    EXPECT_NE(m_host.reports[0].find("cwPlay"), std::string::npos);
    // cwMMInit does nothing and needs nothing.
    HostSends(Command(60));
    a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
}

TEST_F(DwmRouting, AMutedExecutorReportsNothing)
{
    m_dwm->SetReadyToDie(true);
    HostSends(Command(24));
    EXPECT_TRUE(m_host.reports.empty());
    EXPECT_EQ(m_host.deletes, 1);
}

// The golden layouts, printed by golden_layouts.py.
std::map<std::string, Bytes> GoldenLayouts()
{
    std::map<std::string, Bytes> out;
    FILE *p = popen("python3 " ORVEXWS_GOLDEN_SCRIPT, "r");
    // popen starts a shell, so a missing python3 usually shows as empty output and not as a null
    // pointer. Either way the map is empty, and the caller's count of four fails.
    if (!p)
        return out;
    char name[32], hex[1024];
    // The widths leave one byte in each buffer for the closing zero. A layout may have up to 1023
    // hex digits, which is 511 whole bytes.
    while (std::fscanf(p, "%31s %1023s", name, hex) == 2) {
        Bytes b;
        // Takes two digits at a time, so 3412 becomes 0x34, 0x12; an odd last digit is dropped.
        for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
            b.push_back(uint8_t(std::stoul(std::string(hex + i, 2), nullptr, 16)));
        out[name] = b;
    }
    pclose(p);
    return out;
}

TEST(DwmLayouts, HeaderEventAndSecondPacketMatchAnIndependentWriter)
{
    const auto golden = GoldenLayouts();
    ASSERT_EQ(golden.size(), 4u) << "python3 could not run " ORVEXWS_GOLDEN_SCRIPT;

    std::array<uint8_t, 16> header{};
    // Each field gets its own value, so a swapped field or byte order shows. The negative rc also
    // has to survive the way back through Read.
    DwmHeader{0x1234, 0x41, 0x01020304, -2, 0xBEEF, 0x0102}.Write(header);
    EXPECT_EQ(Bytes(header.begin(), header.end()), golden.at("header"));
    const DwmHeader back = DwmHeader::Read(golden.at("header"));
    EXPECT_EQ(back.rc, -2);
    EXPECT_EQ(back.len, 0x01020304u);
    EXPECT_EQ(DescribeMode(0x41), "mode=0x41 -> WAIT_FOR_OTHER, IMG_GROUP");

    // A cwProcedure registration as the host sends it; its bytes 36-46 and 47-76 come back.
    Bytes params;
    // The fields fill the packet from offset 16: five words up to 25, a long at 26, a word at 30
    // and a long at 32, which puts the 11 bytes below at 36.
    for (uint16_t v : {7, 3, 0x21, 0, 0x11})
        dwmhost::PutU16(params, v);
    dwmhost::PutU32(params, 0x22334455);
    dwmhost::PutU16(params, 0x66);
    dwmhost::PutU32(params, 0x778899AA);
    for (int i = 0; i < 11; ++i)
        params.push_back(uint8_t(0xA0 + i));
    // 32 bytes from offset 47: the values 1 to 30, then two zeros at 77 and 78.
    for (int i = 1; i <= 32; ++i)
        params.push_back(uint8_t(i <= 30 ? i : 0));
    const Bytes procedure = Command(48, params);
    const auto callback = terminal::CCallBack::FromCommand(procedure);
    ASSERT_TRUE(callback);
    const terminal::DWMMSG record = terminal::BuildDwmMsg(*callback, {1, 1, 1, 0, {}, {}});
    EXPECT_EQ(Bytes(record.begin(), record.end()), golden.at("record"));

    RecordingHost host;
    auto link = std::make_unique<MemoryLink>();
    // Taken before the link is moved into the executor, which owns it from then on. The reference
    // holds as long as pushing lives.
    MemoryLink &l = *link;
    NoMediaCommands media;
    CDwm pushing(host, media, std::move(link), true);
    pushing.PushEvent(record);
    pushing.PushEvent(record);
    auto pushed = l.out.Next();
    ASSERT_TRUE(pushed);
    // Each push sends at once, so nothing is left queued behind it: mode 0.
    Bytes expected = golden.at("event");
    // The golden event was written with mode 1, so its mode byte is changed before the comparison.
    expected[2] = 0;
    EXPECT_EQ(Command(pushed->header.cmd, pushed->body, pushed->header.mode, pushed->header.pid,
                      pushed->header.version),
              expected);
    // The 16-byte header and a record of 99 bytes.
    EXPECT_EQ(pushed->header.len, 115u);
    EXPECT_TRUE(host.emulation.empty());

    const auto second = dwmhost::StringsPacket({"ab", "c"}, [] {
        std::array<uint8_t, 18> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = uint8_t(0x30 + i);
        return t;
    }());
    EXPECT_EQ(second, golden.at("second"));
    // Checks the helper itself against the independent writer, because the tests build their
    // packets with it.
    EXPECT_EQ(dwmhost::Command(80, golden.at("record"), 1, 0, 0), golden.at("event"));
}

} // namespace
} // namespace remotegui::test
