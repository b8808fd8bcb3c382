// The shell's small services to the other subsystems: host specifications and addresses, time
// stamps, the clipboard by format and texts fitted to a width.
#include "shell/COrvexwsAppCore.h"
#include "shell/ProgramUtils.h"
#include "app/frame/CMainFrame.h"
#include "app/widgets/ClipboardText.h"
#include "app/wiring/HostTarget.h"

#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "connection/RemoteGuiSink.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <arpa/inet.h>


namespace app {
namespace {

// A replaced time is checked only against a lower bound, the clock read before the calls, because
// the exact second of the replacement cannot be known beforehand.
TEST(ShellValues, ValidateTimeStampReplacesTimesBefore1980)
{
    constexpr time_t k1980 = 315532800; // 1980-01-01 00:00:00 UTC
    const time_t before = std::time(nullptr);
    // The limit is inclusive: 315532799 is the last second refused and 315532800 the first one
    // kept. The -1 is what the C time functions return on failure.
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
    // A missing colon gives the default port 3299, but "hostname:" with nothing after the colon
    // gives 0. COM3 needs digits after the letters, so COMPUTER stays a host name. A name leaves
    // the address empty, while a dotted address fills both host and address.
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
        // The stale host shows that the parser clears the target itself: the refused texts expect
        // an empty host too, not "left over".
        target.host = "left over";
        // With false no name is looked up, so "hostname" passes without an address.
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
    // Counting the calls is how the test sees which texts reach a lookup; a name it does not know
    // returns nothing, which must make the parse fail.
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
    // Two lookups for four parses: "known" and "unknown".
    EXPECT_EQ(asked, 2);
}

TEST(HostTarget, ParseIPAddressTakesOnlyDottedAddresses)
{
    // The result has the byte order of inet_addr, that is network order.
    EXPECT_EQ(ParseIPAddress("10.0.0.1"), inet_addr("10.0.0.1"));
    // The parser is stricter than inet_addr, which would read "10.0.0" as a three-part address.
    for (const char *bad : {"10.0.0.x", "", "host.example", "10.0.0", "10.0.0.256", " 10.0.0.1", "1.2.3.4:80"})
        EXPECT_EQ(ParseIPAddress(bad), kNoAddress) << bad;
}

TEST(ShellClipboard, TextTravelsInEachFormat)
{
    ASSERT_EQ(SetClipboardText("caf\xE9", CF_TEXT), 4u);
    std::string text;
    // The count is in bytes of the text handed back: the one byte E9 becomes the two UTF-8 bytes
    // C3 A9, so 4 grows to 5. The OEM form is one byte again, 82.
    EXPECT_EQ(GetClipboardText(&text, CF_UNICODETEXT), 5u);
    EXPECT_EQ(text, "caf\xC3\xA9");
    EXPECT_EQ(GetClipboardText(&text, CF_OEMTEXT), 4u);
    EXPECT_EQ(text, "caf\x82");
    // A null target asks for the length alone.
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
    // The number looks like a pointer but points to nothing, so a handler that took it for an
    // object would crash here.
    const uintptr_t stray = 0xDEAD0000;
    EXPECT_EQ(platform::sendMessage(frame.id(), connection::WM_DWMSOCKET, 4321, session::FD_READ), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), connection::WM_DWMSOCKET, 4321, session::FD_CLOSE), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_DELDWM, stray, 0), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_DELDWM, stray, 1), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_COMMNOTIFY, 100, 0), 0);
    EXPECT_EQ(platform::sendMessage(frame.id(), wm::WM_MODEMCONNECTIONLOST, 0, 0, {'N', 'O', ' ', 'C', 'D'}), 0);
    EXPECT_FALSE(frame.IsConnected());
}

} // namespace
} // namespace app::ui
