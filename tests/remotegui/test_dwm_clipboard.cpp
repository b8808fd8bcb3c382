// The clipboard commands on a real X clipboard: a private Xvfb, the program's clipboard texts,
// and xclip as the other program that reads and writes the clipboard.
#include "DwmFixture.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/widgets/ClipboardText.h"
#include "tests/common/testprocess.h"

namespace remotegui::test {
namespace {

using namespace std::chrono_literals;
using dwmhost::Bytes;
using dwmhost::Command;

// Xvfb on a display it picks itself, and the GUI application on it for the whole run.
class XvfbApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_xvfb = std::make_unique<orvextest::TestProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        const auto display = m_xvfb->readLine(10s);
        ASSERT_TRUE(display) << "Xvfb did not start";
        ::setenv("DISPLAY", (":" + *display).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override
    {
        m_app.reset();
        m_xvfb.reset();
    }

private:
    std::unique_ptr<orvextest::TestProcess> m_xvfb;
    int m_argc = 1;
    char m_name[16] = "orvexws-test";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

[[maybe_unused]] ::testing::Environment *const xvfb = ::testing::AddGlobalTestEnvironment(new XvfbApplication);

// What another program reads from the clipboard. The selection is ours, so our event loop
// must answer xclip while it waits.
std::optional<std::string> XclipReads()
{
    // The echo ends the text with a line end, which the line reader waits for.
    orvextest::TestProcess xclip({"sh", "-c", "xclip -o -selection clipboard && echo"});
    std::string out;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        if (auto line = xclip.readLine(20ms)) {
            out += *line + "\n";
            continue;
        }
        if (auto code = xclip.waitExit(0ms)) {
            if (*code != 0)
                return std::nullopt;
            if (!out.empty())
                out.pop_back(); // the line end readLine took
            return out;
        }
    }
    return std::nullopt;
}

class DwmClipboard : public DwmTest {
protected:
    DwmClipboard()
    {
        m_host.station.readClipboard = [](unsigned format) -> std::optional<std::string> {
            std::string text;
            if (app::ui::GetClipboardText(&text, format) == 0)
                return std::nullopt;
            return text;
        };
        m_host.station.writeClipboard = [](const std::string &text, unsigned format) {
            return app::ui::SetClipboardText(text, format);
        };
    }
};

TEST_F(DwmClipboard, TheHostsOemTextReachesOtherProgramsAsUnicode)
{
    // "Grüße 100°" in code page 437.
    const std::string oem = "Gr\x81\xE1" "e 100\xF8";
    Bytes params;
    dwmhost::PutU32(params, 1); // text, at 16
    params.resize(10, 0);
    dwmhost::PutU32(params, 100); // the length, at 26
    HostSends(Join({Command(142, params, 1), dwmhost::StringsPacket({oem})}));
    const auto answer = Answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.rc, 0);
    EXPECT_EQ(XclipReads(), std::optional<std::string>("Grüße 100°"));
}

TEST_F(DwmClipboard, WhatAnotherProgramCopiedIsPastedAsOemBytes)
{
    orvextest::TestProcess xclip({"xclip", "-i", "-selection", "clipboard", "-rmlastnl"});
    xclip.writeLine("Ça coûte 5");
    xclip.closeInput();
    ASSERT_TRUE(xclip.waitExit(5s));
    // The daemon xclip forks off takes the selection when it first talks to the server, which
    // under load can be after its parent has gone: wait until another reader gets the text.
    const auto owned = std::chrono::steady_clock::now() + 20s;
    while (XclipReads() != std::optional<std::string>("Ça coûte 5"))
        ASSERT_LT(std::chrono::steady_clock::now(), owned) << "xclip never took the clipboard";
    HostSends(Command(143));
    const auto answer = Answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.rc, 0);
    const auto data = Answer();
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->body.begin(), data->body.end()), "\x80" "a co\x96te 5");
    const auto test = [&] {
        HostSends(Command(144, Bytes(16, 0)));
        return Answer();
    }();
    ASSERT_TRUE(test);
    EXPECT_EQ(platform::loadLe32(test->body.data() + 4), 10u); // "Ça coûte 5" in Windows-1252
}

} // namespace
} // namespace remotegui::test
