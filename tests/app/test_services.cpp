// The shell's small services to the other subsystems: heap buffers, the string list's archive
// form, host specifications and addresses, screen rows, time stamps, the clipboard by format
// and texts fitted to a width.
#include "shell/COrvexwsAppCore.h"
#include "shell/ProgramUtils.h"
#include "shell/ShellHelpers.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/ClipboardText.h"
#include "app/ui/CompactText.h"
#include "app/ui/HostTarget.h"

#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "connection/RemoteGuiSink.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "support/MsgBoxes.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

#include <stdexcept>

namespace app {
namespace {

TEST(ShellBuffers, EnsureGivesAFreshZeroedBufferOnlyWhenTooSmall)
{
    std::vector<uint8_t> buffer;
    size_t fill = 99;
    ASSERT_TRUE(EnsureBuffer(buffer, 16, &fill));
    EXPECT_EQ(fill, 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0));
    buffer[3] = 7;
    ASSERT_TRUE(EnsureBuffer(buffer, 8));
    EXPECT_EQ(buffer.size(), 16u) << "a large enough buffer is kept";
    EXPECT_EQ(buffer[3], 7);
    ASSERT_TRUE(EnsureBuffer(buffer, 32));
    EXPECT_EQ(buffer, std::vector<uint8_t>(32, 0)) << "a smaller one is given up, not copied";
    ASSERT_TRUE(EnsureBuffer(buffer, 0));
    EXPECT_TRUE(buffer.empty());
}

TEST(ShellBuffers, GrowTwiceKeepsWhatWasWrittenBetween)
{
    std::vector<uint8_t> buffer;
    GrowBuffer(buffer, 4)[1] = 0xAA;
    std::span<uint8_t> grown = GrowBuffer(buffer, 10);
    grown[9] = 0xBB;
    EXPECT_EQ(GrowBuffer(buffer, 6).size(), 10u) << "never shrinks";
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0xBB}));
    size_t fill = 5;
    FreeBuffer(buffer, &fill);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(fill, 0u);
}

TEST(ShellBuffers, ReverseAndFlagWords)
{
    std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
    ReverseBytes(bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{5, 4, 3, 2, 1}));
    ReverseBytes(std::span<uint8_t>());
    EXPECT_FALSE(IsSet16(0x10000));
    EXPECT_TRUE(IsSet16(0x18000));
    EXPECT_TRUE(IsStrDifferent("abc", "ABC"));
    EXPECT_FALSE(IsStrDifferent("abc", "abc"));
}

TEST(ShellBoxes, ReportLastErrorNamesTheActionTheObjectAndTheSystemText)
{
    SetMsgBoxTimer(1); // the boxes close themselves
    errno = ENOENT;
    ReportLastError("Opening the printer", "lp0");
    const std::string boxes = GetMsgBox_Traces();
    EXPECT_NE(boxes.find("Opening the printer - lp0"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find(std::strerror(ENOENT)), std::string::npos) << boxes;
    errno = EACCES;
    ReportLastError("Writing the capture file");
    EXPECT_NE(GetMsgBox_Traces().find("Writing the capture file\n"), std::string::npos);
    SetMsgBoxTimer(0);
}

TEST(ShellStrList, StoresTheArchiveLengthPrefixes)
{
    // Lengths at each edge of the three prefix forms.
    const struct {
        size_t length;
        std::vector<uint8_t> prefix;
    } kCases[] = {
        {0, {0x00}},
        {5, {0x05}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        // 0xFFFE would read as the wide-text marker.
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const auto &c : kCases) {
        CStrList list;
        list.AddString(std::string(c.length, 'a'));
        const std::vector<uint8_t> bytes = list.Store();
        ASSERT_EQ(bytes.size(), 4 + c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 4 + long(c.prefix.size())), c.prefix)
            << c.length;
        CStrList back;
        back.Load(bytes);
        EXPECT_TRUE(back.strings() == list.strings()) << c.length;
    }
}

TEST(ShellStrList, StoresAndLoadsItsArchiveForm)
{
    CStrList empty;
    EXPECT_EQ(empty.Store(), (std::vector<uint8_t>{0, 0, 0, 0}));
    CStrList list;
    list.Load(std::vector<uint8_t>{0, 0, 0, 0});
    EXPECT_EQ(list.GetCount(), 0u);

    list.AddString("first");
    list.AddString("");
    list.AddString(std::string("with\0zero", 9));
    const std::vector<uint8_t> bytes = list.Store();
    EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0, 0, 0, 5, 'f', 'i', 'r', 's', 't', 0, 9, 'w', 'i', 't', 'h', 0, 'z',
                                           'e', 'r', 'o'}));
    CStrList back;
    back.Load(bytes);
    EXPECT_EQ(back.strings(), list.strings());
    back.RemoveAllStrings();
    EXPECT_EQ(back.GetCount(), 0u);
}

TEST(ShellStrList, LoadsTheArchiveWideFormAsWindows1252)
{
    // A wide text: marker 0xFF 0xFFFE, then its length in characters, then UTF-16LE ("Caf\u00e9 \u20ac").
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 6,   'C', 0, 'a', 0,
                                        'f', 0, 0xE9, 0,   ' ',  0,    0xAC, 0x20};
    CStrList list;
    list.Load(bytes);
    EXPECT_EQ(list.strings(), std::vector<std::string>{"Caf\xE9 \x80"});
}

TEST(ShellStrList, RefusesCountsAndLengthsBeyondWhatArrived)
{
    CStrList list;
    list.AddString("kept");
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                          // no count
        {2, 0, 0, 0, 1, 'a'},                        // second text missing
        {0xFF, 0xFF, 0xFF, 0xFF},                    // a count nothing could hold
        {1, 0, 0, 0, 5, 'x'},                        // a short length past the end
        {1, 0, 0, 0, 0xFF, 0x00, 0x01, 'x'},         // a 16-bit length past the end
        {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x7F}, // a 32-bit length past the cap
        {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // a 64-bit length
        {1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 2, 'a', 0},   // a wide text cut short
        {1, 0, 0, 0, 0xFF, 0xFF},                    // a prefix cut short
        {1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0}, // two wide markers
    };
    for (const auto &bytes : bad) {
        EXPECT_THROW(list.Load(bytes), std::runtime_error);
        EXPECT_EQ(list.strings(), std::vector<std::string>{"kept"}) << "a refused list leaves the old one";
    }
}

TEST(ShellValues, ClampScreenRowsKeepsTheScreenIn64K)
{
    const struct {
        uint16_t columns, rows, expected;
    } kCases[] = {
        {80, 25, 25}, {80, 409, 409}, {80, 410, 409}, {132, 1000, 248}, {1, 30000, 16383},
        {65535, 100, 0}, {0, 20000, 16383}, {200, 0, 0},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(ClampScreenRows(c.columns, c.rows), c.expected) << c.columns << " x " << c.rows;
}

TEST(ShellValues, ValidateTimeStampReplacesTimesBefore1980)
{
    constexpr time_t k1980 = 315532800; // 1980-01-01 00:00:00 UTC
    const time_t before = std::time(nullptr);
    for (time_t bad : {time_t(-1), time_t(0), k1980 - 1})
        EXPECT_GE(ValidateTimeStamp(bad), before) << bad;
    for (time_t good : {k1980, time_t(1700000000), before})
        EXPECT_EQ(ValidateTimeStamp(good), good);
}

} // namespace
} // namespace app

namespace app::ui {
namespace {

TEST(HostTarget, ParsesAccountHostPortAndSerialNames)
{
    const struct {
        const char *text;
        bool ok;
        CHostTarget expected;
    } kCases[] = {
        {"  joe:secret@10.1.2.3:4000  ", true, {"joe", "secret", "10.1.2.3", "10.1.2.3", 4000, 0}},
        {"joe:@hostname", true, {"joe", "", "hostname", "", 3299, 0}},
        {"joe@hostname:", true, {"joe", "", "hostname", "", 0, 0}},
        {"com3", true, {"", "", "COM3", "", 3299, 3}},
        {"admin@Com12", true, {"admin", "", "COM12", "", 3299, 12}},
        {"COMPUTER", true, {"", "", "COMPUTER", "", 3299, 0}},
        {"10.0.0.1", true, {"", "", "10.0.0.1", "10.0.0.1", 3299, 0}},
        {"", false, {}},
        {"   ", false, {}},
        {"joe@", false, {"joe", "", "", "", 0, 0}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        CHostTarget target;
        target.host = "left over";
        EXPECT_EQ(ParseHostSpec(c.text, target, false, 3299), c.ok);
        EXPECT_EQ(target.user, c.expected.user);
        EXPECT_EQ(target.password, c.expected.password);
        EXPECT_EQ(target.host, c.expected.host);
        EXPECT_EQ(target.address, c.expected.address);
        EXPECT_EQ(target.port, c.expected.port);
        EXPECT_EQ(target.comPort, c.expected.comPort);
    }
}

TEST(HostTarget, ResolvesNamesOnlyWhenAsked)
{
    int asked = 0;
    HostNameResolver resolver = [&](const std::string &name) -> std::optional<std::string> {
        ++asked;
        if (name == "known")
            return "192.0.2.7";
        return std::nullopt;
    };
    CHostTarget target;
    EXPECT_TRUE(ParseHostSpec("u@known:23", target, true, 3299, resolver));
    EXPECT_EQ(target.address, "192.0.2.7");
    EXPECT_EQ(target.port, 23);
    EXPECT_FALSE(ParseHostSpec("unknown", target, true, 3299, resolver));
    EXPECT_TRUE(ParseHostSpec("10.0.0.9", target, true, 3299, resolver)) << "an address is not looked up";
    EXPECT_TRUE(ParseHostSpec("com1", target, true, 3299, resolver)) << "nor a serial port";
    EXPECT_EQ(asked, 2);
}

TEST(HostTarget, ParseIPAddressTakesOnlyDottedAddresses)
{
    EXPECT_EQ(ParseIPAddress("10.0.0.1"), inet_addr("10.0.0.1"));
    for (const char *bad : {"10.0.0.x", "", "host.example", "10.0.0", "10.0.0.256", " 10.0.0.1", "1.2.3.4:80"})
        EXPECT_EQ(ParseIPAddress(bad), kNoAddress) << bad;
}

TEST(ShellClipboard, TextTravelsInEachFormat)
{
    ASSERT_EQ(SetClipboardText("caf\xE9", CF_TEXT), 4u);
    std::string text;
    EXPECT_EQ(GetClipboardText(&text, CF_UNICODETEXT), 5u);
    EXPECT_EQ(text, "caf\xC3\xA9");
    EXPECT_EQ(GetClipboardText(&text, CF_OEMTEXT), 4u);
    EXPECT_EQ(text, "caf\x82");
    EXPECT_EQ(GetClipboardText(nullptr, CF_TEXT), 4u);

    EXPECT_EQ(SetClipboardText("\x82t\x82", CF_OEMTEXT), 3u);
    EXPECT_EQ(GetClipboardText(&text, CF_TEXT), 3u);
    EXPECT_EQ(text, "\xE9t\xE9");
    EXPECT_EQ(SetClipboardText("", CF_TEXT), 0u);
    EXPECT_EQ(SetClipboardText("x", 2), 0u) << "a bitmap format is not text";
    EXPECT_EQ(GetClipboardText(&text, 2), 0u);
}

// The remote GUI and the serial line are not in this build: their notices reach the frame and
// change nothing; none of their numbers is taken for an object.
TEST(FrameLinks, NoticesOfMissingSubsystemsAreQuiet)
{
    COrvexwsAppCore core;
    CMainFrame frame(core);
    const uintptr_t stray = 0xDEAD0000;
    EXPECT_EQ(platform::sendMessage(frame.id(), connection::WM_DWMSOCKET, 4321, session::FD_READ), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), connection::WM_DWMSOCKET, 4321, session::FD_CLOSE), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_DELDWM, stray, 0), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_DELDWM, stray, 1), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_COMMNOTIFY, 100, 0), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_MODEMCONNECTIONLOST, 0, 0, {'N', 'O', ' ', 'C', 'D'}), 0);
    EXPECT_FALSE(frame.IsConnected());
}

TEST(CompactText, MiddleOfAPathGivesWayFirstThenLeadingCharacters)
{
    const QFontMetrics metrics{QFont()};
    const std::string path = "home/user/projects/demo/file.txt";
    auto width = [&](const char *s) { return metrics.horizontalAdvance(QString::fromUtf8(s)); };
    EXPECT_EQ(CompactTextToWidth(metrics, width("home/user/projects/demo/file.txt"), path, '/'), path);
    EXPECT_EQ(CompactTextToWidth(metrics, width("home/.../projects/demo/file.txt"), path, '/'),
              "home/.../projects/demo/file.txt");
    EXPECT_EQ(CompactTextToWidth(metrics, width("home/.../file.txt"), path, '/'), "home/.../file.txt");
    // Too narrow for any "...": the longest tail that fits.
    const std::string tail = CompactTextToWidth(metrics, width("file.txt"), path, '/');
    ASSERT_FALSE(tail.empty());
    EXPECT_TRUE(path.ends_with(tail)) << tail;
    EXPECT_LE(width(tail.c_str()), width("file.txt"));
    EXPECT_GT(width(path.substr(path.size() - tail.size() - 1).c_str()), width("file.txt"));
    EXPECT_EQ(CompactTextToWidth(metrics, 0, "abc", 0), "");
}

} // namespace
} // namespace app::ui
