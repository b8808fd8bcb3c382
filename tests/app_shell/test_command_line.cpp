// The command line: tokens, switches and their values, file arguments with their use counts,
// and the choice between instances.
#include "shell/CCommandLine.h"
#include "shell/CInstanceBlock.h"
#include "shell/COptionWords.h"
#include "shell/CSettingsStore.h"
#include "shell/QWSMessageBox.h"
#include "shell/StartUpLinks.h"

#include "ShellTestFolder.h"

#define INSTANCE_PEER SHELL_INSTANCE_PEER
#include "../support/PeerProcess.h"

#include <gtest/gtest.h>

namespace {

using app::CCommandLine;

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = shelltest::freshFolder(std::string("cmd_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::current_path(dir);
        settings.LocateSettings();
        line.m_programFile = "/opt/orvexws/bin/orvexws";
        line.m_launch = [this](const std::vector<std::string> &argv) {
            launched.push_back(argv);
            return true;
        };
        line.m_post = [this](uint32_t window, uint32_t message, uintptr_t wParam, intptr_t) {
            posted.push_back({window, message, uint32_t(wParam)});
            return postAnswer;
        };
    }

    std::string qpf(const std::string &name) const { return dir.string() + "/" + name; }

    struct Posted {
        uint32_t window, message, wParam;
    };

    std::filesystem::path dir;
    app::CSettingsStore settings;
    app::COptionWords options;
    app::CInstanceBlock block;
    CCommandLine line{settings, options, &block};
    std::vector<std::vector<std::string>> launched;
    std::vector<Posted> posted;
    bool postAnswer = true;
};

TEST(CommandLineTokens, TemporarySessionFiles)
{
    EXPECT_TRUE(CCommandLine::IsTempSessionFile("/run/user/1/orvexws/WTS_2/qhp1234.tmp"));
    EXPECT_TRUE(CCommandLine::IsTempSessionFile("QHPA.TMP"));
    // The folders of a path do not count, only its file name.
    EXPECT_FALSE(CCommandLine::IsTempSessionFile("/home/u/qhp.tmp/a.qpf"));
    EXPECT_FALSE(CCommandLine::IsTempSessionFile("/home/u/qhp.tmp.old"));
    EXPECT_FALSE(CCommandLine::IsTempSessionFile("/home/u/session.tmp"));
}

TEST_F(CommandLine, SwitchesKeepTheCaseOfTheirValues)
{
    line.ParseCommandLine({"/script=/home/Me/Run.SCR", "/WX=/home/Me/PC", "/TX=/Host/Dir", "/CALL=555-1234",
                           "/DIAL=9", "/PHONEBOOK=Work", "/AUTOEXIT", "/loop", "/USERDIAL", "/SET_REC_OFF"});
    EXPECT_EQ(line.m_strScript, "/home/Me/Run.SCR");
    EXPECT_EQ(line.m_strWinWorkDirArg, "/home/Me/PC");
    EXPECT_EQ(line.m_strHostWorkDirArg, "/Host/Dir");
    EXPECT_EQ(line.m_strCall, "555-1234");
    EXPECT_EQ(line.m_strPhoneBook, "Work");
    EXPECT_TRUE(line.IsAutoExit());
    EXPECT_TRUE(options.IsExtOptionOn(app::ext::kLoop));
    EXPECT_FALSE(line.m_bUserDial);
    EXPECT_TRUE(line.m_bSetReconnectOff);
    EXPECT_EQ(line.m_pOptions, (std::vector<std::string>{"/SCRIPT=/home/Me/Run.SCR", "/WX=/home/Me/PC",
                                                         "/TX=/Host/Dir", "/AUTOEXIT", "/LOOP"}));
    EXPECT_TRUE(line.m_pProfiles.empty());
}

TEST_F(CommandLine, TraceSwitches)
{
    const struct {
        const char *token;
        uint32_t channels, forced;
        bool debug;
    } cases[] = {
        {"/DEBUG", 0, 0, true},          {"/IN_DBG", 0x1, 0, true},       {"/OUT_DBG", 0x2, 0, true},
        {"/UDP_DBG", 0x8, 0, true},      {"/RWM_DBG", 0x10, 0, true},     {"/ALL_DBG", 0x1B, 0, true},
        {"/EXTRA_INFO", 0, 0x40, true},  {"/DBG_SOCKETS", 0, 0x400000, true}, {"/SERIAL_TEST", 0, 0, false},
    };
    for (const auto &c : cases) {
        CCommandLine fresh(settings, options, &block);
        fresh.ProcessOption(c.token);
        EXPECT_EQ(fresh.m_dwCmdTraceChannels, c.channels) << c.token;
        EXPECT_EQ(fresh.m_dwCmdForcedOptions, c.forced) << c.token;
        EXPECT_EQ(fresh.m_bDebug, c.debug) << c.token;
        EXPECT_TRUE(fresh.m_pProfiles.empty()) << c.token;
    }
    line.ParseCommandLine({"/WSOCK32"});
    EXPECT_TRUE(line.m_dwCmdWinsockSet);
    EXPECT_EQ(line.m_dwCmdWinsock, app::gen::kUseWinSock32);
    line.ParseCommandLine({"/WS2_32"});
    EXPECT_EQ(line.m_dwCmdWinsock, 0u);
}

TEST_F(CommandLine, PrefixSwitchesMatchAtTheStartOnly)
{
    line.ParseCommandLine({"/TIME", "x/W=y", "/TIMEOUT=12s"});
    EXPECT_EQ(line.m_pProfiles, (std::vector<std::string>{"/TIME", "x/W=y"}));
    EXPECT_EQ(line.dwAutoTimer, 12u);
    app::SetMsgBoxTimer(0);
}

TEST_F(CommandLine, FileArgumentsAndUseCounts)
{
    line.ParseCommandLine({"/S=3", "A.QPF"});
    EXPECT_EQ(line.m_pProfiles, std::vector<std::string>{qpf("A.QPF")});
    EXPECT_EQ(line.m_lpCmdLine, qpf("A.QPF"));
    EXPECT_EQ(block.GetQpfUseCount(qpf("A.QPF")), 3);
    EXPECT_FALSE(line.m_bSeveralProfiles);

    CCommandLine after(settings, options, &block);
    after.ParseCommandLine({"B.QPF", "/S=3"});
    EXPECT_EQ(block.GetQpfUseCount(qpf("B.QPF")), 1);

    // The same profile twice: one entry, two uses, and it goes to a process of its own.
    CCommandLine twice(settings, options, &block);
    twice.m_launch = line.m_launch;
    twice.m_programFile = line.m_programFile;
    twice.ParseCommandLine({"C.QPF", "C.QPF"});
    EXPECT_EQ(twice.m_pProfiles.size(), 1u);
    EXPECT_EQ(block.GetQpfUseCount(qpf("C.QPF")), 2);
    EXPECT_TRUE(twice.m_bSeveralProfiles);
    EXPECT_FALSE(twice.DecideInstances());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"/opt/orvexws/bin/orvexws", qpf("C.QPF")}));
}

TEST_F(CommandLine, SeveralProfilesStartOneProcessEach)
{
    line.ParseCommandLine({"one.qpf", "/home/u/two files.qpf", "/debug"});
    EXPECT_TRUE(line.m_bSeveralProfiles);
    EXPECT_FALSE(line.DecideInstances());
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{line.m_programFile, qpf("one.qpf"), "/DEBUG"}));
    EXPECT_EQ(launched[1], (std::vector<std::string>{line.m_programFile, "/home/u/two files.qpf", "/DEBUG"}));

    // A start that fails ends the loop.
    launched.clear();
    line.m_launch = [this](const std::vector<std::string> &argv) {
        launched.push_back(argv);
        return false;
    };
    EXPECT_FALSE(line.DecideInstances());
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(CommandLine, ProfileOpenElsewhereIsPassedOn)
{
    const std::string profile = qpf("Open.QPF");
    PeerProcess holder({"live", profile, "CmdLineTable"});
    ASSERT_GE(std::stoi(holder.readLine()), 0);
    const uint32_t window = uint32_t(holder.pid());
    ASSERT_TRUE(block.AddQpfUse(profile, 1));
    line.ParseCommandLine({"open.qpf"});
    // Already in use and the first file: this run adds nothing.
    EXPECT_EQ(block.GetQpfUseCount(profile), 1);
    EXPECT_FALSE(line.DecideInstances());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, window);
    EXPECT_EQ(posted[0].message, CCommandLine::WM_OPENPROFILE);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(block.GetQpfUseCount(profile), 0);

    // An instance that does not take the profile leaves it to this run, with its count.
    ASSERT_TRUE(block.SetQpfUseCount(profile, 1));
    postAnswer = false;
    EXPECT_TRUE(line.DecideInstances());
    EXPECT_EQ(block.GetQpfUseCount(profile), 1);
    EXPECT_EQ(holder.stop(), 0);

    // A profile nobody has open keeps this process running.
    CCommandLine other(settings, options, &block);
    other.ParseCommandLine({"Fresh.QPF"});
    EXPECT_TRUE(other.DecideInstances());
}

TEST_F(CommandLine, AProfileOfAKilledInstanceOpensHere)
{
    const std::string profile = qpf("Killed.QPF");
    PeerProcess holder({"live", profile, "CmdLineTable"});
    ASSERT_GE(std::stoi(holder.readLine()), 0);
    ASSERT_TRUE(block.AddQpfUse(profile, 1));
    holder.kill();
    line.ParseCommandLine({"Killed.QPF"});
    EXPECT_TRUE(line.DecideInstances());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(block.FindInstanceByProfile(profile), 0u); // the dead entry is purged
}

// What the modem, serial-test and script switches reach.
class RecordedLinks : public app::LinkFeatures {
public:
    bool SetModemConnection(const std::string &call, const std::string &dial, const std::string &book) override
    {
        calls.push_back("modem " + call + "|" + dial + "|" + book);
        return modemAvailable;
    }
    void RunSerialTest() override { calls.push_back("serial test"); }
    void PlayScript(const std::string &script) override { calls.push_back("script " + script); }
    std::vector<std::string> calls;
    bool modemAvailable = false;
};

TEST_F(CommandLine, ModemSerialTestAndScriptSwitchesReachTheirFeatures)
{
    struct Case { std::vector<std::string> args; bool modem; std::vector<std::string> calls; bool connects; };
    const Case cases[] = {
        {{}, false, {}, true},
        {{"/USERDIAL"}, false, {"modem ||"}, false},
        {{"/PHONEBOOK=/p/Book.txt", "/CALL=Office"}, true, {"modem Office||/p/Book.txt"}, true},
        {{"/DIAL=555 1234"}, false, {"modem |555 1234|"}, false},
        {{"/SERIAL_TEST"}, false, {"serial test"}, false},
        {{"/DIAL=1", "/SERIAL_TEST"}, true, {"modem |1|", "serial test"}, false},
    };
    for (const Case &c : cases) {
        CCommandLine cl(settings, options, nullptr);
        cl.ParseCommandLine(c.args);
        RecordedLinks links;
        links.modemAvailable = c.modem;
        EXPECT_EQ(app::ApplyStartUpLinks(cl, links), c.connects) << ::testing::PrintToString(c.args);
        EXPECT_EQ(links.calls, c.calls) << ::testing::PrintToString(c.args);
    }

    CCommandLine cl(settings, options, nullptr);
    cl.ParseCommandLine({"/SCRIPT=/s/Login.scr"});
    RecordedLinks links;
    bool played = false;
    app::PlayStartUpScript(cl, links, played);
    app::PlayStartUpScript(cl, links, played); // a later connection of the run plays nothing
    EXPECT_EQ(links.calls, std::vector<std::string>{"script /s/Login.scr"});
}

TEST_F(CommandLine, EncryptionKeyFileMustHoldSixtyFourBytes)
{
    shelltest::writeFile(dir / "short.key", std::string(63, 'k'));
    shelltest::writeFile(dir / "good.key", std::string(64, 'k'));
    line.ProcessOption("/ENCR_FNAME=" + (dir / "short.key").string());
    EXPECT_FALSE(line.m_bEncrFileArg);
    line.ProcessOption("/ENCR_FNAME=" + (dir / "missing.key").string());
    EXPECT_FALSE(line.m_bEncrFileArg);
    line.ProcessOption("/encr_fname=" + (dir / "good.key").string());
    EXPECT_TRUE(line.m_bEncrFileArg);
    EXPECT_EQ(line.m_strEncrFile, (dir / "good.key").string());
    EXPECT_TRUE(line.m_pProfiles.empty());
}

TEST_F(CommandLine, WorkFolderSwitchLocatesTheSettingsAgain)
{
    std::filesystem::create_directories(dir / "work");
    line.ProcessOption("/W=" + (dir / "work").string());
    EXPECT_EQ(settings.m_strWorkPath, (dir / "work").string() + "/");
    EXPECT_EQ(settings.m_strCfgIniWritePath, (dir / "work").string() + "/OrvexWS");
}

TEST_F(CommandLine, TemporarySessionFileArgument)
{
    line.SetFileArgument({"/run/x/qhp77.tmp"});
    EXPECT_TRUE(line.m_bTempFileArg);
    line.m_countOldSessions = [] { return 2u; };
    line.SetFileArgument({"A.QPF"});
    EXPECT_FALSE(line.m_bTempFileArg);
    EXPECT_EQ(line.m_nOldSessions, 2u);
    line.ParseCommandLine({"/run/x/qhp77.tmp"});
    EXPECT_EQ(block.GetQpfUseCount("/run/x/qhp77.tmp"), 0);
    // With old sessions to recover the choice is left to the recovery.
    EXPECT_TRUE(line.DecideInstances());
}

} // namespace
