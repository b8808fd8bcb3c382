// Host commands that the program answers from its profile, its printer and its settings,
// against the cycle test host: the host writes each command's byte stream on the session, and
// the answer is what the host reads back, decoded from the scan codes by the demo host's
// keyboard decoder. The steps run in order on one session, as a host program would send them.
#include "FakePrinters.h"
#include "ModalDriver.h"
#include "ProgramSession.h"
#include "ScanCodeDecoder.h"

#include "app/base/FrameSession.h"
#include "platform/paths.h"
#include "session/profile/CProfile.h"
#include "shell/CDebug.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace app::ui {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// An escape-data block: the marker word, version, command, the payload's length in two words
// and the XOR of the five, then the payload; all words little-endian.
std::string escapeData(uint16_t command, const Bytes &payload)
{
    const uint16_t marker = 0xFDFD, version = 1, lo = uint16_t(payload.size()), hi = uint16_t(payload.size() >> 16);
    std::string s;
    for (uint16_t w : {marker, version, command, lo, hi, uint16_t(marker ^ version ^ command ^ lo ^ hi)}) {
        s.push_back(char(w & 0xFF));
        s.push_back(char(w >> 8));
    }
    s.append(payload.begin(), payload.end());
    return s;
}

Bytes words(std::initializer_list<uint16_t> values, std::string_view text)
{
    Bytes b;
    for (uint16_t v : values) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    }
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

struct Step {
    const char *what;
    std::string command;
    std::string answer; // as the host reads it typed
    // Answers the question the command asks of the user (none: it asks none).
    std::function<void(QWidget *)> user{};
};

// The user allows what the host asks.
void allow(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w))
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                return button->click();
}

class HostAnswers : public ::testing::Test, protected programtest::ProgramSession {
};

TEST_F(HostAnswers, PrinterAndSettingsCommandsAnswerFromTheProfile)
{
    startHost();
    if (HasFatalFailure())
        return;
    const fs::path profile = writeProfile("test_app_services", "host_answers");
    std::ofstream(profile, std::ios::app) << "PRTNUM=0\r\nPRTCLASS=145\r\nPL=58\r\nLL=80\r\nWIN_ONLY=OFF\r\nWONLY_PRTCLASS=241\r\n";
    app.SetPrinterList(std::make_unique<FakePrinters>());
    startProgram(profile);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screenText().find("READY") != std::string::npos; })) << screenText();
    const int16_t process = host->sessions().at(0).process;
    const fs::path exchange = platform::paths::userDataDir() / "Exchange";

    const Step steps[] = {
        {"Prt_Name without a printer number", "\x1b-Q", "\r"},
        {"GetSlavePrt", escapeData(38, {}), "0,145,241,58,80,0x0000,Office,\r"},
        // The printer is the host's to choose; one that does not exist changes nothing.
        {"SetSlavePrt to a missing printer", escapeData(37, words({3, 150, 151, 66, 132, 1}, "Nowhere")), "0000\r"},
        {"GetSlavePrt unchanged", escapeData(38, {}), "0,145,241,58,80,0x0000,Office,\r"},
        {"SetSlavePrt", escapeData(37, words({3, 150, 151, 66, 132, 1}, "Plotter")), "0001\r"},
        {"GetSlavePrt as set", escapeData(38, {}), "3,150,151,66,132,0x0001,Plotter,\r"},
        {"Prt_Name of the Windows-only printer", "\x1b-Q", "*Plotter\r"},
        // The settings go to a file of the exchange folder once the user says yes; W1 bit
        // 0x8000 keeps the result box away.
        {"XportReg export", escapeData(39, words({0x8000, 0x8001}, "hostcfg")), "8001\r", allow},
        {"XportReg import", escapeData(39, words({0x8001, 0x8001}, "hostcfg")), "8001\r", allow},
        {"XportReg without a name", escapeData(39, words({0x8000, 0x8001}, "")), "\r"},
    };
    for (const Step &step : steps) {
        const size_t mark = hostReceived().size();
        if (step.user)
            dialogtest::whenModalOpens(step.user);
        host->sendToProgram(process, step.command);
        std::string typed;
        pumpFor(
            [&] {
                typed = demohost::ScanCodeDecoder().Decode(hostReceived().substr(mark));
                return typed.size() >= step.answer.size();
            },
            5s);
        EXPECT_EQ(typed, step.answer) << step.what;
    }
    EXPECT_TRUE(fs::is_regular_file(exchange / "hostcfg.reg")) << "the export's file";
}

// Until the host says who is logged in and what runs, the program asks it with Break+F9 (the
// Pause make and break, then F9's make and break).
TEST_F(HostAnswers, TheHostIsAskedForItsAccountAndProgram)
{
    startHost();
    if (HasFatalFailure())
        return;
    startProgram(writeProfile("test_app_services", "host_report"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    const std::string report = "\xE1\x1D\x45\xE1\x9D\xC5\x43\xC3";
    // The application's loop runs this idle step between events; this pump runs it by hand.
    const auto asked = [&] {
        app.RequestHostReportWhileUnknown();
        return hostReceived().find(report) != std::string::npos;
    };
    EXPECT_TRUE(pumpFor(asked))
        << ::testing::PrintToString(hostReceived());
    host->sendToProgram(host->sessions().at(0).process, "\x1b-IAJONES XX,PAYROLL\r");
    const session::profile::CProfile &profile = *frame->session()->Profile();
    EXPECT_TRUE(pumpFor([&] { return profile.m_strHostAccount == "JONES"; }));
    EXPECT_EQ(profile.m_strHostProgram, "PAYROLL");
}

// With the emulation-command switch on, the commands the host's bytes carry go into the debug
// dump as the terminal runs them; with it off they do not.
TEST_F(HostAnswers, TheHostsCommandsGoIntoTheDebugDumpWhileTheirSwitchIsOn)
{
    startHost();
    if (HasFatalFailure())
        return;
    startProgram(writeProfile("test_app_services", "command_dump"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    const session::profile::CProfile &profile = *frame->session()->Profile();
    const auto dumpAfter = [&](bool switchOn, const std::string &account) {
        theDebug.ApplySwitches(true, false, false, false, false, false, false, false);
        theDebug.m_bClassDbg = 0;
        std::filesystem::remove(theDebug.m_pszFile[0]);
        if (switchOn)
            theDebug.ApplySwitches(false, false, false, true, false, false, false, false);
        host->sendToProgram(host->sessions().at(0).process, "\x1b-IA" + account + " XX,PAYROLL\r");
        EXPECT_TRUE(pumpFor([&] { return profile.m_strHostAccount == account; }));
        theDebug.ApplySwitches(true, false, false, false, false, false, false, false);
        theDebug.m_bClassDbg = 0;
        std::ifstream in(theDebug.m_pszFile[0]);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_FALSE(theDebug.m_pszFile[0].empty());
    EXPECT_NE(dumpAfter(true, "JONES").find("ACCANDPRG"), std::string::npos);
    EXPECT_EQ(dumpAfter(false, "SMITH").find("ACCANDPRG"), std::string::npos);
}

// With the sent-data switch on, what the program sends the host goes into the debug dump.
TEST_F(HostAnswers, TheBytesSentToTheHostGoIntoTheDebugDumpWhileTheirSwitchIsOn)
{
    startHost();
    if (HasFatalFailure())
        return;
    startProgram(writeProfile("test_app_services", "sent_dump"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_FALSE(theDebug.m_pszFile[0].empty());
    const auto dumpAfterSending = [&](bool switchOn, const std::string &text) {
        theDebug.ApplySwitches(true, false, false, false, false, false, false, false);
        theDebug.m_bOutDbg = 0;
        std::filesystem::remove(theDebug.m_pszFile[0]);
        if (switchOn)
            theDebug.ApplySwitches(false, false, true, false, false, false, false, false);
        EXPECT_GT(app.EmulationSend(reinterpret_cast<const uint8_t *>(text.data()), text.size(), 0), 0);
        EXPECT_TRUE(pumpFor([&] { return hostReceived().find(text) != std::string::npos; }));
        // What the host echoed is written: its echo comes back before the dump closes.
        EXPECT_TRUE(pumpFor([&] { return screenText().find("ECHO:" + text) != std::string::npos; }));
        theDebug.ApplySwitches(true, false, false, false, false, false, false, false);
        theDebug.m_bOutDbg = 0;
        std::ifstream in(theDebug.m_pszFile[0]);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string sentHeader = "--- Env\xC3\xADo de caracteres---->>>>>>>";
    const std::string on = dumpAfterSending(true, "PING1");
    EXPECT_NE(on.find(sentHeader), std::string::npos) << on;
    EXPECT_NE(on.find("\"PING1"), std::string::npos) << on;
    EXPECT_EQ(dumpAfterSending(false, "PING2").find(sentHeader), std::string::npos);
}

} // namespace
} // namespace app::ui
