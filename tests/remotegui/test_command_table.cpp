// Every code of the command table sent through the wire, on the terminal view, on a button of
// a form and with text parameters: each is answered once with its own packet; the codes the
// protocol gives no handler answer -1 with the no-handler report, every other code reaches its
// handler. Under option 512 the window commands go to the terminal view's back end.
#include "DwmFixture.h"
#include "FakeWindows.h"

#include <algorithm>

#include "remotegui/CommandTable.h"
#include "remotegui/DwmStrings.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;
using dwmhost::Words;
using namespace terminal;

class CommandTableWire : public ::testing::Test {
protected:
    CommandTableWire()
    {
        m_host.windows = &m_windows;
        auto link = std::make_unique<MemoryLink>();
        m_link = link.get();
        m_dwm = std::make_unique<CDwm>(m_host, m_media, std::move(link), false);
    }

    // All the answers to one command.
    std::vector<dwmhost::Packet> Send(const Bytes &bytes)
    {
        m_link->in.insert(m_link->in.end(), bytes.begin(), bytes.end());
        bool error = false;
        m_dwm->AssembleCmd(size_t(m_dwm->GetAvailableBytes(error)), nullptr);
        std::vector<dwmhost::Packet> answers;
        while (auto a = m_link->out.Next())
            answers.push_back(*a);
        return answers;
    }
    // Form 1 with button 2, made again before each command (a command may have closed them).
    void MakeForm()
    {
        ASSERT_EQ(Send(Command(2, Words({kForm, 5, 2, 40, 10, wCLASS_FORM, 0, -1, 0})))[0].header.rc, 0);
        ASSERT_EQ(Send(Command(2, Words({kButton, 2, 2, 10, 1, wCLASS_BUTTON, 0, kForm, 0})))[0].header.rc, 0);
    }

    static constexpr int kForm = 1, kButton = 2;
    FakeWindows m_windows;
    RecordingHost m_host;
    NoMediaCommands m_media;
    MemoryLink *m_link = nullptr;
    std::unique_ptr<CDwm> m_dwm;
};

TEST_F(CommandTableWire, EveryCodeGetsItsHandlerOrTheNoHandlerAnswer)
{
    struct Variant {
        const char *what;
        int window;
        std::vector<std::string> texts;
    };
    const Variant variants[] = {{"on the terminal view", 0, {}},
                                {"on a button", kButton, {}},
                                {"with text parameters", kButton, {"Text", "Second", "Third"}}};
    for (uint16_t code = 0; code < kCommandCount; ++code) {
        const CommandRow &row = GetCommandRow(code);
        const std::string noHandler = NoHandlerText(code, row.name);
        for (const Variant &v : variants) {
            SCOPED_TRACE(std::string(row.name) + " " + v.what);
            MakeForm();
            m_host.reports.clear();
            // The window first, then zeros for every other parameter.
            Bytes params = Words({v.window});
            params.resize(64, 0);
            Bytes packet = Command(code, params);
            const size_t len = packet.size();
            if (!v.texts.empty()) {
                packet[2] |= 0x01;
                const Bytes second = dwmhost::StringsPacket(v.texts);
                packet.insert(packet.end(), second.begin(), second.end());
            }
            const std::vector<dwmhost::Packet> answers = Send(packet);
            ASSERT_FALSE(answers.empty()) << "no answer";
            EXPECT_EQ(answers[0].header.cmd, code);
            EXPECT_GE(answers[0].header.len, code == 80 ? 115u : len);
            EXPECT_LE(answers.size(), 2u);
            if (answers.size() == 2) {
                EXPECT_EQ(answers[1].header.cmd, 79) << "a second answer is cwData";
            }
            // A report box holds the text, then what its Cancel does.
            const bool reportedNoHandler = std::any_of(m_host.reports.begin(), m_host.reports.end(),
                                                       [&](const std::string &r) { return r.starts_with(noHandler); });
            if (!(row.flags & kCmdHandled)) {
                EXPECT_EQ(answers[0].header.rc, -1);
                EXPECT_TRUE(reportedNoHandler);
            } else {
                EXPECT_FALSE(reportedNoHandler) << "a handled command reached no handler";
            }
        }
    }
    // The stream still runs.
    const auto init = Send(Command(0));
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].header.rc, 0);
}

TEST_F(CommandTableWire, UnderOption512TheWindowCommandsGoToTheTerminalView)
{
    m_host.options = kOptRouteToView;
    m_host.viewResult = 65535;
    for (uint16_t code = 0; code < kCommandCount; ++code) {
        const CommandRow &row = GetCommandRow(code);
        SCOPED_TRACE(std::string(row.name));
        m_host.viewCommands.clear();
        const std::vector<dwmhost::Packet> answers = Send(Command(code, Words({0, 0, 0, 0, 0, 0, 0, 0})));
        ASSERT_FALSE(answers.empty());
        if (row.flags & kCmdRouted) {
            EXPECT_EQ(m_host.viewCommands, std::vector<uint16_t>{code});
            EXPECT_EQ(answers[0].header.rc, code == 1 ? 0 : -1) << "the view's result as a signed 16-bit value";
        } else {
            EXPECT_TRUE(m_host.viewCommands.empty());
        }
    }
    EXPECT_TRUE(m_dwm->statusAsked()) << "cwWinStat asked for a status on the view's road too";
}

} // namespace
} // namespace remotegui::test
