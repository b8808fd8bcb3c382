// A whole remote-GUI session against the program itself: orvexws (offscreen, the remote GUI
// switched on in its settings) connects to dwmplay, which plays START_DWM, commands on the DWM
// connection and cwFinish as a host program would, and prints every answer.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "testprocess.h"

namespace {

using namespace std::chrono_literals;

struct Answer {
    int cmd = -1, rc = 0, mode = 0;
    std::string hex;
};

std::optional<Answer> ParseAnswer(const std::string &line)
{
    Answer a;
    unsigned len = 0;
    char hex[4096] = "";
    if (std::sscanf(line.c_str(), "answer cmd=%d rc=%d mode=%d len=%u %4095s", &a.cmd, &a.rc, &a.mode, &len, hex) < 4)
        return std::nullopt;
    a.hex = hex;
    return a;
}

TEST(ProgramSession, StartDwmCommandsAnswersAndFinish)
{
    // The program's "DWM Support" (Frame Info) on, in this case's own settings folder.
    platform::Registry::shared().setValue(platform::RegRoot::CurrentUser, "Software\\QSC\\OrvexWS\\Frame Info",
                                          "DWM Support", platform::RegValue::text("Yes"));
    // The play host is no Q-Windows server: no question at the start, which nobody answers here.
    platform::Registry::shared().setValue(platform::RegRoot::CurrentUser, "Software\\QSC\\OrvexWS\\Frame Info",
                                          "Q-Windows Preferred", platform::RegValue::text("No"));
    const std::string profile = std::string(ORVEXWS_TEST_ROOT) + "/dwmplay-" + std::to_string(::getpid()) + ".QPF";
    orvextest::TestProcess host({ORVEXWS_DWMPLAY, "--any-port", profile, ORVEXWS_SESSION_SCRIPT, "90"});
    const std::optional<std::string> started = host.readLine(30s);
    ASSERT_TRUE(started && started->starts_with("dwmplay: DWMHOST")) << started.value_or("nothing");
    // The program asks before it ends a session; the test ends it without asking.
    orvextest::TestProcess program({ORVEXWS_PROGRAM, profile}, orvextest::TestProcess::Output::Discarded);

    const std::optional<std::string> connected = host.readLine(90s);
    ASSERT_EQ(connected.value_or("nothing"), "dwm connected");
    std::vector<Answer> answers;
    while (const std::optional<std::string> line = host.readLine(60s))
        if (std::optional<Answer> a = ParseAnswer(*line))
            answers.push_back(*a);
    EXPECT_EQ(host.waitExit(10s), 0);

    struct Want {
        int cmd, rc;
        std::string hexStart;
    } want[] = {
        {0, 0, ""},                  // cwInit
        {2, 0, "0100"},              // cwCreate: the form is window 1
        {91, 0, ""},                 // its title
        {131, 2, ""},                // cwNew: the button
        {91, 0, ""},
        {131, 3, ""},                // the text box
        {91, 0, ""},
        {90, 0, ""},                 // cwReadText, then its data answer
        {79, 0, "4a616e6500"},       // "Jane" and its zero
        {42, -1, ""},                // cwWinStat, then 3 words: active, column 20, row 4
        {79, -1, "020014000400"},
        {48, 0, ""},                 // cwProcedure for the button's click
        {18, 1, ""},                 // cwStatus: the button exists
        {1, 0, ""},                  // cwFinish
        {18, 0, ""},                 // and it is gone
    };
    ASSERT_EQ(answers.size(), std::size(want));
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].cmd, want[i].cmd) << "answer " << i;
        EXPECT_EQ(answers[i].rc, want[i].rc) << "answer " << i;
        EXPECT_TRUE(answers[i].hex.starts_with(want[i].hexStart)) << "answer " << i << ": " << answers[i].hex;
    }
}

} // namespace
