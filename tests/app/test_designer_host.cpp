// The designer's host in the program against the session test host: the file question of a
// send goes out as a run request, its answer decides whether the user is asked, and No sends
// nothing.
#include "ConnectedFrame.h"
#include "app/ui/DesignerHostLink.h"
#include "designer/ui/DesignerShell.h"

#include <deque>

namespace app::ui {
namespace {

struct Answers : designer::ui::DesignerShell {
    std::deque<designer::ui::Answer> answers;
    std::vector<std::string> asked;
    std::optional<std::string> ReadSetting(std::string_view, std::string_view) override { return std::nullopt; }
    void WriteSetting(std::string_view, std::string_view, std::string_view) override {}
    designer::ui::Answer AskYesNo(QWidget *, const std::string &text, bool) override
    {
        asked.push_back(text);
        const auto a = answers.empty() ? designer::ui::Answer::No : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
};

class DesignerHostPeer : public ConnectedFrame {};

sessiontest::Reaction exitCode(uint32_t code)
{
    return sessiontest::Reaction::answer(sessiontest::Record(8).u16(0, 0).u32(2, code));
}

TEST_F(DesignerHostPeer, TheHostListingTheFileAsksFirstAndNoSendsNothing)
{
    if (IsSkipped())
        return;
    DesignerHostLink link(*frame);
    Answers shell;
    // 0: the host lists the file.
    host.script(sessiontest::CMD_EXEC_ORVEX, exitCode(0));
    const size_t before = host.received().size();
    EXPECT_FALSE(designer::ui::SendToHost(link, shell, nullptr, "/nowhere/forms.rc", "forms.rc"));
    const auto runs = host.received(sessiontest::CMD_EXEC_ORVEX);
    ASSERT_EQ(runs.size(), 1u);
    const std::string command = "FileList forms.rc ( NOTYPE ";
    EXPECT_EQ(runs.back().u16(20), command.size() + 1); // with its terminator
    EXPECT_EQ(runs.back().text(24, command.size()), command);
    EXPECT_EQ(shell.asked, (std::vector<std::string>{"The host has a file forms.rc already. Replace it?"}));
    // The run request was the only request: no transfer started.
    EXPECT_EQ(host.received().size(), before + 1);

    // Another exit code: the host has no such file, nothing is asked.
    host.script(sessiontest::CMD_EXEC_ORVEX, exitCode(1));
    std::string error;
    EXPECT_EQ(link.RunOnHost(command, error), 1);
    EXPECT_EQ(link.RunOnHost("", error), -1);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace app::ui
