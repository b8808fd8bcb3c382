// The trace object: silence while tracing is off, the first file of a run, time stamps, forced
// lines, and the character dump's sections, quotes and names.
#include "shell/CDebug.h"
#include "shell/COptionWords.h"
#include "shell/ShellStrings.h"
#include "shell/StartUpTrace.h"
#include "shell/TraceFormat.h"

#include "ShellTestFolder.h"

#include "support/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using app::CDebug;

int g_answer = msgbox::kIdYes;
int g_boxes = 0;
int answerBox(const std::string &, unsigned, unsigned)
{
    ++g_boxes;
    return g_answer;
}

class Trace : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::RegisterShellStrings();
        SetLibraryBoxHandler(answerBox);
        g_boxes = 0;
        g_answer = msgbox::kIdYes;
        d.Attach(&options);
        // Cases run in parallel processes that share the trace folder: numbers of their own.
        d.m_nwin = unsigned(::getpid()) * 16 + counter++;
        d.m_clock = [this] { return clock; };
        d.InitFileNames();
        for (const auto &f : d.m_pszFile)
            std::filesystem::remove(f);
    }
    void TearDown() override
    {
        d.CloseFiles(false);
        SetLibraryBoxHandler(nullptr);
    }
    std::string file(int channel) { return shelltest::readFile(d.m_pszFile[size_t(channel)]); }

    static inline unsigned counter = 0;
    uint64_t clock = 1000;
    app::COptionWords options;
    CDebug d;
};

TEST_F(Trace, NothingIsWrittenWhileTracingIsOff)
{
    CDebug::DbgPrintf(d, "\nline %d", 1);
    CDebug::TrzPrintf(d, "\nline %d", 2);
    EXPECT_FALSE(std::filesystem::exists(d.m_pszFile[0]));
    EXPECT_FALSE(std::filesystem::exists(d.m_pszFile[1]));
}

TEST_F(Trace, FilesAreNumberedByInstanceInThePrivateFolder)
{
    const std::string name = std::filesystem::path(d.m_pszFile[0]).filename();
    EXPECT_EQ(name, "Qws" + std::to_string(d.m_nwin) + ".dbg");
    EXPECT_EQ(std::filesystem::path(d.m_pszFile[1]).filename(), "Qws" + std::to_string(d.m_nwin) + ".trz");
    options.SetOption(app::opt::kEnableTrz, true);
    CDebug::DbgPrintf(d, "x");
    const auto perms = std::filesystem::status(d.m_pszFile[0]).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Trace, FirstFileOfTheRunAsksBeforeStartingAfresh)
{
    shelltest::writeFile(d.m_pszFile[0], "old debug\n");
    shelltest::writeFile(d.m_pszFile[1], "old trace\n");
    options.SetOption(app::opt::kEnableTrz, true);
    g_answer = msgbox::kIdNo;
    CDebug::DbgPrintf(d, "\nfirst");
    EXPECT_EQ(g_boxes, 1);
    const std::string dbg = file(0);
    EXPECT_TRUE(dbg.starts_with("old debug\n")) << dbg;
    EXPECT_NE(dbg.find("Comienzo volcado ---->:"), std::string::npos);
    EXPECT_NE(dbg.find("\nm_nwin=" + std::to_string(d.m_nwin)), std::string::npos);
    EXPECT_TRUE(dbg.ends_with("\nfirst"));
    // The other channel is appended to without a question or a header.
    CDebug::TrzPrintf(d, "\nsecond");
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(file(1), "old trace\n\nsecond");
}

TEST_F(Trace, YesStartsTheFileAfresh)
{
    shelltest::writeFile(d.m_pszFile[0], "old debug\n");
    options.SetOption(app::opt::kEnableTrz, true);
    CDebug::DbgPrintf(d, "\nfirst");
    EXPECT_TRUE(file(0).starts_with("\n****"));
}

TEST_F(Trace, TimeStamps)
{
    options.SetOption(app::opt::kEnableTiming, true);
    d.WriteStamped("", true, false, 0, true);
    clock += 35;
    std::string s = d.WriteStamped("\nslow", true, false, 0, false);
    EXPECT_TRUE(s.starts_with("\n[")) << s;
    EXPECT_NE(s.find("]:[_Elapsed = 35 msec] <<<<<< TIME <<<<<<<<<<<<<<-----------\nslow\n---"), std::string::npos) << s;
    clock += 20;
    s = d.WriteStamped("quick", true, false, 0, false);
    EXPECT_EQ(s, "quick[_Elapsed = 20 msec]");
    s = d.WriteStamped("same ms", true, false, 0, false);
    EXPECT_EQ(s, "same ms");
    options.SetOption(app::opt::kEnableTiming, false);
    clock += 100;
    EXPECT_EQ(d.WriteStamped("off", true, false, 0, false), "off");
}

TEST_F(Trace, ForcedLinesReachTheTraceFileAndLeaveTheOptionAlone)
{
    CDebug::ForceTrzPrintf(d, "\nforced %s", "line");
    EXPECT_TRUE(file(1).ends_with("\nforced line"));
    EXPECT_FALSE(options.IsOptionOn(app::opt::kEnableTrz));
    EXPECT_FALSE(std::filesystem::exists(d.m_pszFile[0]));
}

TEST_F(Trace, StartUpLinesWaitForTheSettingsThenGoStraightToTheTrace)
{
    options.SetOption(app::opt::kEnableTrz, true);
    app::StartUpTrace start(d);
    start.Step("\nStep 1");
    start.Step("\nStep 5: m_nwin=%u- prior to loading resource DLL", 3u);
    EXPECT_FALSE(std::filesystem::exists(d.m_pszFile[1])) << "kept until the settings are loaded";
    start.Flush();
    const std::string head =
        std::string(58, '*').append("\nInitInstance(START)\nStep 1\nStep 5: m_nwin=3- prior to loading resource DLL");
    EXPECT_NE(file(1).find(head), std::string::npos) << file(1);
    start.Step("\nStep %d", 16);
    start.End();
    EXPECT_TRUE(file(1).ends_with("\nStep 16\nInitInstance(END)\n" + std::string(47, '*'))) << file(1);
}

TEST_F(Trace, StartUpLinesOfARunWithoutTracingAreDropped)
{
    app::StartUpTrace start(d);
    start.Step("\nStep 1");
    start.Flush();
    start.Step("\nStep 16");
    EXPECT_FALSE(std::filesystem::exists(d.m_pszFile[1]));
}

TEST(TraceFormat, TimesAndSizes)
{
    EXPECT_EQ(app::FormatMsecTime(((1 * 60 + 2) * 60 + 3) * 1000 + 4), "1:2:3, 004");
    // Long runs keep their hours.
    EXPECT_EQ(app::FormatMsecTime(uint64_t(50) * 3600 * 1000 + 59 * 1000), "50:0:59, 000");
    EXPECT_EQ(app::FormatSizeText(1024), "1024 bytes");
    EXPECT_EQ(app::FormatSizeText(1536), "1 KBytes");
    EXPECT_EQ(app::FormatSizeText((3u << 20) + 5), "3 MBytes");
    EXPECT_EQ(app::FormatSizeText(uint64_t(5) << 32), "20480 MBytes");
}

class CharDump : public Trace {
protected:
    void SetUp() override
    {
        Trace::SetUp();
        d.ApplySwitches(false, true, false, false, false, false, false, false);
    }
    std::string closedDump()
    {
        d.CloseCharDump(0);
        return file(0);
    }
};

TEST_F(CharDump, ReceivedBytesInQuotesAndControlsByName)
{
    const uint8_t received[] = {'A', 'B', '\r', '\n'};
    d.DumpReceived(received);
    const std::string dump = closedDump();
    EXPECT_NE(dump.find("\nWARNING: this dump holds the bytes sent to and received from the host"), std::string::npos);
    EXPECT_NE(dump.find("<<<<-------------- Paquete de entrada -------------\n\n\n\n\"AB\"\n[ CR ][ DOWN ]"),
              std::string::npos)
        << dump;
    EXPECT_FALSE(d.m_bInDbg); // closing the dump ends its switches
}

TEST_F(CharDump, ARunTheCloseMeetsEndsInItsQuote)
{
    const uint8_t received[] = {'O', 'K'};
    d.DumpReceived(received);
    const std::string dump = closedDump();
    EXPECT_NE(dump.find("\"OK\"\nFinal volcado"), std::string::npos) << dump;
}

TEST_F(CharDump, ReceivedBytesStayOutWithTheirSwitchOff)
{
    d.m_bInDbg = 0;
    const uint8_t received[] = {'Z'};
    d.DumpReceived(received);
    const std::string dump = closedDump();
    EXPECT_EQ(dump.find("Paquete de entrada"), std::string::npos) << dump;
}

// A login as the dump sees it. The keyboard sends scan codes and the host answers a keystroke
// it echoes with text, so what a send holds never matches what comes back (here each send is
// a made-up token, the host's echo a letter). What the host answered is written; what it
// answered with nothing (the password at its prompt, a paste) never reaches the file.
TEST_F(CharDump, WhatTheHostDidNotEchoStaysOut)
{
    d.ApplySwitches(false, false, true, false, false, false, false, false);
    d.m_bInDbg = 0; // the sent bytes alone, in one run
    auto received = [this](std::string_view text) {
        d.DumpReceived({reinterpret_cast<const uint8_t *>(text.data()), text.size()});
    };
    auto sent = [this](std::string_view bytes) {
        d.DumpSent({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
    };
    received("login: ");
    for (const auto &[key, echo] : {std::pair{"Dk", "d"}, {"Ek", "\x1b[7me"}, {"Mk", "m"}, {"Ok", "o"}}) {
        sent(key);
        received(echo);
    }
    sent("\x1C");
    received("\r\nPassword: ");
    for (const char *key : {"pw1", "pw2", "pw3"})
        sent(key);
    sent("\x1C");
    received("\r\nPIN: ");
    sent("zq9x7");
    sent("\x1C");
    received("\x1b\x0d");  // no text: no echo
    received("\r\nWelcome\r\n$ ");
    sent("lastkey"); // still unanswered when the dump ends
    const std::string dump = closedDump();
    EXPECT_NE(dump.find("\"DkEkMkOk\""), std::string::npos) << dump;
    for (const char *secret : {"pw1", "pw2", "pw3", "zq9x7", "lastkey"})
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret << " in:\n" << dump;
    size_t marks = 0;
    for (size_t at = dump.find("not echoed"); at != std::string::npos; at = dump.find("not echoed", at + 1))
        ++marks;
    EXPECT_EQ(marks, 5u) << dump; // three keys of the password, the paste, the last key
}

// What the host had sent before a keystroke reached it is no echo of that keystroke: a key of
// the password typed while the prompt was still on its way stays out, and an echo that comes
// in one read with the rest of what was on its way still counts.
TEST_F(CharDump, WhatHadArrivedBeforeAKeyIsNoEchoOfIt)
{
    d.ApplySwitches(false, false, true, false, false, false, false, false);
    d.m_bInDbg = 0;
    size_t waiting = 0;
    d.hostBytesWaiting = [&waiting] { return waiting; };
    auto received = [this](std::string_view text) {
        d.DumpReceived({reinterpret_cast<const uint8_t *>(text.data()), text.size()});
    };
    auto sent = [this](std::string_view bytes) {
        d.DumpSent({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
    };
    received("login: ");
    sent("Dk");
    received("d");
    sent("\x1C");
    const std::string_view prompt = "\r\nPassword: ";
    waiting = prompt.size();
    sent("pw1"); // the prompt has arrived, not yet read
    waiting = 0;
    received(prompt);
    sent("pw2");
    sent("\x1C");
    waiting = 2;
    sent("Ek");
    waiting = 0;
    received("$ e");
    sent("\x1C");
    const std::string dump = closedDump();
    for (const char *secret : {"pw1", "pw2"})
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret << " in:\n" << dump;
    for (const char *echoed : {"Dk", "Ek"})
        EXPECT_NE(dump.find(echoed), std::string::npos) << echoed << " not in:\n" << dump;
}

TEST_F(CharDump, SectionChangeWritesTheCountAndTheNextHeader)
{
    d.DumpChar('x', CDebug::Received);
    d.DumpChar('"', CDebug::Sent);
    const std::string dump = closedDump();
    // The count is of the dump text of the section: the run's line break, and the quote and x.
    EXPECT_NE(dump.find("\"x\"---[4 recibidos]\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("--- Envío de caracteres---->>>>>>>\n\n\n[ \" ]"), std::string::npos) << dump;
}

TEST_F(CharDump, LongLinesArePiecesOf99)
{
    d.DumpText(std::string(250, 'z'), CDebug::NoSection, 0);
    const std::string dump = closedDump();
    EXPECT_NE(dump.find(std::string(250, 'z')), std::string::npos);
    EXPECT_EQ(dump.find(std::string(251, 'z')), std::string::npos);
}

TEST_F(CharDump, ReopeningWritesTheHeaderAgain)
{
    ASSERT_TRUE(d.OpenCharDump(0));
    const std::string dump = closedDump();
    size_t headers = 0;
    for (size_t at = dump.find("Comienzo volcado"); at != std::string::npos; at = dump.find("Comienzo volcado", at + 1))
        ++headers;
    EXPECT_EQ(headers, 2u);
}

TEST(EmulationCommandDump, CommandsByCode)
{
    app::COptionWords options;
    CDebug &d = app::theDebug;
    d.Attach(&options);
    d.m_nwin = unsigned(::getpid()) * 16 + 15;
    d.InitFileNames();
    std::filesystem::remove(d.m_pszFile[0]);
    d.ApplySwitches(false, false, false, true, false, false, false, false);

    std::vector<uint8_t> wmCmd(4010, 0);
    wmCmd[8] = uint8_t(4000 & 0xff);
    wmCmd[9] = uint8_t(4000 >> 8);
    app::DebugDump(43, wmCmd, CDebug::Processed);
    const uint8_t dca[] = {5, 12};
    app::DebugDump(5, dca, CDebug::Processed);
    const uint8_t attr[] = {0x19};
    app::DebugDump(7, attr, CDebug::Processed);
    app::DebugDump(200, {}, CDebug::Processed);
    d.CloseCharDump(0);
    const std::string dump = shelltest::readFile(d.m_pszFile[0]);
    d.CloseFiles(false);
    d.Attach(nullptr);
    EXPECT_NE(dump.find("WM_CMD(cmd=0 len=4000 chk=0000 opt=00 seqnr=0) "), std::string::npos) << dump;
    EXPECT_NE(dump.find("0000 ....]"), std::string::npos);
    EXPECT_NE(dump.find("DCA(5,12)"), std::string::npos);
    EXPECT_NE(dump.find("ORVEX_ATTR(PON ULON FON )"), std::string::npos);
    EXPECT_NE(dump.find("!!!-->Carácter ORVEX desconocido->c8:"), std::string::npos);
    EXPECT_EQ(dump.find("WARNING"), std::string::npos); // emulation commands only: no typed bytes
}

} // namespace
