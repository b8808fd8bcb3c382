// The designer's host in the program against the session test host: the file question of a
// send goes out as a run request, its answer decides whether the user is asked, and No sends
// nothing.
#include "ConnectedFrame.h"
#include "app/frame/DesignerHostLink.h"
#include "designer/CCode.h"
#include "designer/DesignerStrings.h"
#include "designer/ui/CDlgCode.h"
#include "designer/ui/DesignerShell.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app::ui {
namespace {

struct Answers : designer::ui::DesignerShell {
    std::deque<designer::ui::Answer> answers;
    std::vector<std::string> asked;
    std::optional<std::string> ReadSetting(std::string_view, std::string_view) override { return std::nullopt; }
    void WriteSetting(std::string_view, std::string_view, std::string_view) override {}
    designer::ui::DesignerHost *host = nullptr;
    designer::ui::DesignerHost *Host() override { return host; }
    std::function<void()> whileAsking;
    designer::ui::Answer AskYesNo(QWidget *, const std::string &text, bool) override
    {
        if (whileAsking)
            whileAsking();
        asked.push_back(text);
        const auto a = answers.empty() ? designer::ui::Answer::No : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
};

class DesignerHostPeer : public ConnectedFrame {};

// The program's link, sending allowed: this frame has no terminal view and no login, which
// are not what is looked at here.
struct SendingLink : designer::ui::DesignerHost {
    explicit SendingLink(DesignerHostLink &l) : link(l) {}
    DesignerHostLink &link;
    bool Connected() const override { return true; }
    bool CanSend() const override { return true; }
    int RunOnHost(const std::string &command, std::string &error) override { return link.RunOnHost(command, error); }
    bool SendFile(const std::string &local, const std::string &hostName) override { return link.SendFile(local, hostName); }
    designer::LocalCreators *LiveCreators(bool preview) override { return link.LiveCreators(preview); }
    void WatchLiveForm(designer::LocalCreators &c, int window, std::function<void()> ended) override
    {
        link.WatchLiveForm(c, window, std::move(ended));
    }
    void CloseLiveForm(int window) override { link.CloseLiveForm(window); }
};

sessiontest::Reaction exitCode(uint32_t code)
{
    return sessiontest::Reaction::answer(sessiontest::Record(8).u16(0, 0).u32(2, code));
}

TEST_F(DesignerHostPeer, TheHostListingTheFileAsksFirstAndNoSendsNothing)
{
    if (IsSkipped())
        return;
    DesignerHostLink link(*frame);
    Answers answers;
    // 0: the host lists the file.
    host.script(sessiontest::CMD_EXEC_ORVEX, exitCode(0));
    const size_t before = host.received().size();
    EXPECT_FALSE(designer::ui::SendToHost(link, answers, nullptr, "/nowhere/forms.rc", "forms.rc"));
    const auto runs = host.received(sessiontest::CMD_EXEC_ORVEX);
    ASSERT_EQ(runs.size(), 1u);
    const std::string command = "FileList forms.rc ( NOTYPE ";
    EXPECT_EQ(runs.back().u16(20), command.size() + 1); // with its terminator
    EXPECT_EQ(runs.back().text(24, command.size()), command);
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"The host has a file forms.rc already. Replace it?"}));
    // The run request was the only request: no transfer started.
    EXPECT_EQ(host.received().size(), before + 1);

    // Another exit code: the host has no such file, nothing is asked.
    host.script(sessiontest::CMD_EXEC_ORVEX, exitCode(1));
    std::string error;
    EXPECT_EQ(link.RunOnHost(command, error), 1);
    EXPECT_EQ(link.RunOnHost("", error), -1);
    EXPECT_EQ(error, designer::LoadDesignerString(designer::kStrNoCommand));
}

TEST_F(DesignerHostPeer, ACodeTextNeverSavedGoesThroughATemporaryFileThatIsGoneAfterwards)
{
    if (IsSkipped())
        return;
    DesignerHostLink program(*frame);
    SendingLink link(program);
    Answers answers;
    answers.host = &link;
    // The temporary folder of this case alone, so what is left in it is this send's.
    const std::filesystem::path temp = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "tmp";
    std::filesystem::create_directories(temp);
    const std::string oldTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    std::vector<std::string> whileAsked;
    answers.whileAsking = [&] {
        for (const auto &entry : std::filesystem::directory_iterator(temp)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            whileAsked.push_back(text.str());
        }
    };
    host.script(sessiontest::CMD_EXEC_ORVEX, exitCode(0));
    const size_t before = host.received().size();
    designer::ui::CDlgCode code(nullptr, answers, "int main;\n", "MAIN.c", designer::kLangC);
    EXPECT_FALSE(code.SendToHost());
    oldTemp.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", oldTemp.c_str(), 1);

    const auto runs = host.received(sessiontest::CMD_EXEC_ORVEX);
    ASSERT_EQ(runs.size(), 1u);
    const std::string command = "FileList MAIN.c ( NOTYPE ";
    EXPECT_EQ(runs.back().text(24, command.size()), command);
    EXPECT_EQ(host.received().size(), before + 1) << "No starts no transfer";
    EXPECT_EQ(whileAsked, (std::vector<std::string>{"int main;\n"})) << "the text waits in a file of its own";
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << "and the file is gone afterwards";
}

} // namespace
} // namespace app::ui
