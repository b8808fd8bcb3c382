// The rules around a list transfer: the replace prompt's answers, the transfer query's rule,
// the list's result code, the progress figures and the choice of ZMODEM.
#include "transfer/FtxProgress.h"
#include "transfer/FtxStrings.h"
#include "transfer/ReplaceRule.h"
#include "transfer/ZmodemChoice.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace transfer;

TEST(TransferRules, ReplaceAnswersBecomeTheOptionsWord)
{
    struct Case {
        uint16_t before;
        int answer;
        bool last, forAll;
        uint16_t after;
        bool asked;
    } cases[] = {
        {opt::kQuery | opt::kReplace | opt::kQuiet, confirm::kReplace, false, false, opt::kQuery | opt::kReplace, true},
        {opt::kQuery, confirm::kReplace, false, true, opt::kReplace, true},
        {opt::kQuery, confirm::kReplace, true, true, opt::kQuery | opt::kReplace, false}, // last file: no question
        {opt::kQuery, confirm::kSkip, false, true, opt::kSkip, true},
        {opt::kQuery, confirm::kSkip, false, false, opt::kQuery | opt::kSkip, true},
        {opt::kQuery, confirm::kResume, false, true, opt::kQuery | opt::kResume, false}, // resume never asks
        {opt::kQuery | opt::kSkip, confirm::kCancel, false, true, opt::kCancelRest, false},
    };
    for (const Case &c : cases) {
        uint16_t options = c.before;
        bool asked = false;
        std::set<int> texts;
        ApplyReplaceAnswer(options, c.answer, c.last, [&](int text) {
            asked = true;
            texts.insert(text);
            return c.forAll;
        });
        EXPECT_EQ(options, c.after) << c.answer;
        EXPECT_EQ(asked, c.asked) << c.answer;
        if (asked) {
            EXPECT_EQ(*texts.begin(), c.answer == confirm::kReplace ? txt::kReplaceAll : txt::kSkipAll);
        }
    }
    EXPECT_EQ(ReplaceAnswerOf(confirm::kResume), ReplaceAnswer::Resume);
    EXPECT_EQ(ReplaceAnswerOf(99), ReplaceAnswer::Cancel);
    EXPECT_TRUE(ResumeAllowed(10, 10, false));
    EXPECT_FALSE(ResumeAllowed(9, 10, false));
    EXPECT_TRUE(ResumeAllowed(5, 10, true)); // translated text may double
}

TEST(TransferRules, TheQueryRuleAndItsFlags)
{
    EXPECT_EQ(TargetRuleOf(opt::kQuery | opt::kSkip), 2);
    EXPECT_EQ(TargetRuleOf(opt::kSkip), 0);
    EXPECT_EQ(TargetRuleOf(0), 1);
    EXPECT_EQ(TargetFlagsOf(0), opt::kSkip);
    EXPECT_EQ(TargetFlagsOf(1), opt::kReplace);
    EXPECT_EQ(TargetFlagsOf(2), opt::kQuery);
}

TEST(TransferRules, ListResultsAndGuardedFigures)
{
    struct Case {
        uint16_t last;
        bool canceled;
        uint16_t code;
    } cases[] = {{0, false, 0}, {0, true, 500}, {7, false, 507}, {2, true, 502}, {1, false, 501},
                 {500, false, 501}, {500, true, 500}, {50999, false, 501}};
    for (const Case &c : cases)
        EXPECT_EQ(ListResultCode(c.last, c.canceled), c.code) << c.last;

    EXPECT_EQ(FtxPercent(50, 0), 0); // an empty total divides by nothing
    EXPECT_EQ(FtxPercent(50, 100), 50);
    EXPECT_EQ(FtxPercent(1, 3), 33);
    EXPECT_EQ(FtxPercent(150, 99), 100);
    EXPECT_EQ(FtxPercent(5000, 10000), 50);
    EXPECT_EQ(FtxPercent(5000, 150), 100);
    EXPECT_EQ(FtxBitsPerSecond(1000, 0, 0), 0u);
    EXPECT_EQ(FtxBitsPerSecond(1000, 0, 1000), 8000u);
    EXPECT_EQ(FtxBitsPerSecond(1000, 600, 1000), 3200u); // resumed bytes did not move
    EXPECT_EQ(FtxBitsPerSecond(100, 600, 1000), 0u);
    EXPECT_EQ(FtxSecondsLeft(10, 0, 0), 0u);
    EXPECT_EQ(FtxSecondsLeft(10, 0, 50), 10u);
    EXPECT_EQ(FtxSecondsLeft(10, 4, 50), 6u);
    EXPECT_EQ(FtxSecondsLeft(3, 10, 50), 0u); // more prompt time than elapsed
}

class FakeHost : public ZmodemChoiceHost {
public:
    bool hostAtCommandLevel() override { return atCommandLevel; }
    bool zmodemSwitchedOff() override { return false; }
    bool hostFileExists(const std::string &path) override
    {
        asked.push_back(path);
        log.push_back(path);
        return path != missing;
    }
    bool askKeepZmodem(const std::string &text) override
    {
        log.push_back("question");
        return questions.push_back(text), keep;
    }
    void showChecking(bool on) override { log.push_back(on ? "notice" : "notice gone"); }
    bool atCommandLevel = true, keep = false;
    std::string missing;
    std::vector<std::string> asked, questions, log;
};

// The notice of the check stands while the host is asked and while a missing program's
// question waits, and only while the check runs.
TEST(TransferRules, TheCheckOfTheHostsProgramsShowsItsNoticeMeanwhile)
{
    FakeHost host;
    host.missing = "/SYSTEM.CMD32.ZREC";
    host.keep = true;
    ZmodemCommands settings;
    ZmodemProgramsState state;
    EXPECT_FALSE(UseZmodemTransfer(settings, state, host));
    EXPECT_EQ(host.log, (std::vector<std::string>{"notice", "/SYSTEM.CMD32.ZMODEM", "/SYSTEM.CMD32.ZREC", "question",
                                                  "notice gone"}));
    host.log.clear();
    UseZmodemTransfer(settings, state, host);
    EXPECT_TRUE(host.log.empty()) << "the check runs once";
}

TEST(TransferRules, ZmodemIsChosenOnlyWhenTheHostHasItsPrograms)
{
    ZmodemCommands udp;
    udp.ftxCmd = "UDP";
    ZmodemProgramsState state;
    FakeHost host;
    EXPECT_FALSE(UseZmodemTransfer(udp, state, host));
    EXPECT_TRUE(host.asked.empty());

    ZmodemCommands settings;
    host.atCommandLevel = false; // a TCP session is never at the command level of a serial line
    EXPECT_FALSE(UseZmodemTransfer(settings, state, host));
    host.atCommandLevel = true;
    EXPECT_TRUE(UseZmodemTransfer(settings, state, host));
    EXPECT_EQ(host.asked, (std::vector<std::string>{"/SYSTEM.CMD32.ZMODEM", "/SYSTEM.CMD32.ZREC", "/SYSTEM.CMD32.ZSEND"}));
    host.asked.clear();
    EXPECT_TRUE(UseZmodemTransfer(settings, state, host)); // the check ran once
    EXPECT_TRUE(host.asked.empty());

    // A missing receive program answered Yes: ZMODEM stays set, but not for this transfer.
    ZmodemProgramsState again;
    host.missing = "/SYSTEM.CMD32.ZREC";
    host.keep = true;
    EXPECT_FALSE(UseZmodemTransfer(settings, again, host));
    EXPECT_EQ(settings.ftxCmd, "ZMODEM");
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].find("/SYSTEM.CMD32.ZREC"), std::string::npos);
    // Answered No: the packet transfer from now on.
    ZmodemProgramsState third;
    host.keep = false;
    EXPECT_FALSE(UseZmodemTransfer(settings, third, host));
    EXPECT_EQ(settings.ftxCmd, "UDP");
    EXPECT_TRUE(IsCommandLevelProgram("csi"));
    EXPECT_FALSE(IsCommandLevelProgram("CSIX"));
}

} // namespace
