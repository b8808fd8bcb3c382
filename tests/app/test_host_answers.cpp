// Host commands that the program answers from its profile, its printer and its settings,
// against the cycle test host: the host writes each command's byte stream on the session, and
// the answer is what the host reads back, decoded from the scan codes by the demo host's
// keyboard decoder. The steps run in order on one session, as a host program would send them.
#include "DemoHostCommands.h"
#include "DialogDriver.h"
#include "FakePrinters.h"
#include "HostFileStore.h"
#include "ModalDriver.h"
#include "ProgramSession.h"
#include "ScanCodeDecoder.h"

#include "app/base/FrameIds.h"
#include "app/settings/CMiscelaneous.h"

#include "app/base/FrameSession.h"
#include "platform/paths.h"
#include "session/profile/CProfile.h"
#include "shell/CDebug.h"
#include "support/RegStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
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

// A host program opens its own file with a PC program: the work station fetches the host file,
// runs the program on the local copy once the user allows it, and answers the program's exit
// code; asked to, it sends the copy back over the host's file before it answers.
class HostFilePrograms : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        root = fs::path(ORVEXWS_TEST_ROOT) / "host_file_programs" / caseName();
        startWithHostFiles(root, "test_app_services");
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pumpFor([&] { return screenText().find("READY") != std::string::npos; })) << screenText();
        ASSERT_EQ(::setenv("ORVEXWS_DEMO_APP", ORVEXWS_DEMO_APP, 1), 0);
        ASSERT_EQ(::setenv("ORVEXWS_DEMO_APP_LOG", (root / "arguments.log").c_str(), 1), 0);
        // The user answers every question the host's requests bring, as `allows` says.
        QObject::connect(&m_user, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++questions;
            asked = box->informativeText().toStdString();
            for (QAbstractButton *button : box->buttons())
                if (box->buttonRole(button) == (allows ? QMessageBox::AcceptRole : QMessageBox::RejectRole))
                    return button->click();
        });
        m_user.start(10);
    }
    void TearDown() override
    {
        m_user.stop();
        ::unsetenv("ORVEXWS_DEMO_APP_LOG");
        ::unsetenv("ORVEXWS_DEMO_APP_APPEND");
    }
    static std::string contentOf(const fs::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The host's stream with the user's answer to the question it brings; the typed answer the
    // host reads back.
    std::string run(const std::string &stream, bool userAllows)
    {
        allows = userAllows;
        const size_t mark = hostReceived().size();
        host->sendToProgram(host->sessions().at(0).process, stream);
        std::string typed;
        pumpFor(
            [&] {
                typed = demohost::ScanCodeDecoder().Decode(hostReceived().substr(mark));
                return typed.size() >= 5;
            },
            10s);
        return typed;
    }
    fs::path root;
    bool allows = false;
    int questions = 0;
    std::string asked; // the last question's details

private:
    QTimer m_user;
};

TEST_F(HostFilePrograms, TheProgramRunsOnTheLocalCopyAndAChangedCopyGoesBack)
{
    if (IsSkipped())
        return;
    const std::string original = "written on the host\r";
    writeHostFile("DEMO/NOTE.TXT", original);
    const fs::path cache = platform::paths::userDataDir() / "HostCache";
    const std::string demoApp = demohost::DemoAppPath();
    const std::string command = "\"" + demoApp + "\" \"DEMO/NOTE.TXT\"";

    // Flags A 0x08 (wait, answer typed), B 0x04 (host file arguments): the copy, not sent back.
    // A text file travels as text both ways: CR on the host, CR LF on the PC.
    ASSERT_EQ(::setenv("ORVEXWS_DEMO_APP_APPEND", "changed on the PC\r\n", 1), 0);
    const std::string changed = "written on the host\rchanged on the PC\r";
    EXPECT_EQ(run(std::string("\x1b-G\x08\x04", 5) + command + "\r", true), "0007\r");
    const std::string local = contentOf(root / "arguments.log");
    ASSERT_FALSE(local.empty()) << "the program did not run";
    const fs::path copy = local.substr(0, local.find('\n'));
    EXPECT_EQ(copy.parent_path(), cache) << "the copy lies in the host-file cache";
    EXPECT_NE(asked.find(copy.string()), std::string::npos) << "the question names the copy: " << asked;
    EXPECT_EQ(contentOf(copy), "written on the host\r\nchanged on the PC\r\n");
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the copy is the user's alone";
    EXPECT_EQ(contentOf(files->pathOf("DEMO/NOTE.TXT")), original) << "nothing goes back without B 0x20";

    // The demo host's "edit": B 0x24, the copy fetched afresh and sent back after the program.
    const auto edit = demohost::DemoHostCommand("edit DEMO/NOTE.TXT", "ALICE");
    ASSERT_TRUE(edit);
    EXPECT_EQ(run(*edit, true), "0007\r");
    EXPECT_EQ(contentOf(files->pathOf("DEMO/NOTE.TXT")), changed);

    // Refused by the user: the program does not run, and nothing is written to the host.
    const auto creates = [&] {
        const std::vector<std::string> all = files->commandsRun();
        return std::count_if(all.begin(), all.end(), [](const std::string &c) { return c.starts_with("CREATE "); });
    };
    const auto createdBefore = creates();
    EXPECT_GT(createdBefore, 0) << "the copy went back by a new host file";
    fs::remove(root / "arguments.log");
    // Nor is the copy in the cache replaced: the file is fetched only once the run is allowed.
    std::ofstream(copy, std::ios::trunc) << "kept on the PC";
    EXPECT_EQ(run(*edit, false), "ffff\r");
    EXPECT_FALSE(fs::exists(root / "arguments.log"));
    EXPECT_EQ(creates(), createdBefore);
    EXPECT_EQ(contentOf(files->pathOf("DEMO/NOTE.TXT")), changed);
    EXPECT_EQ(contentOf(copy), "kept on the PC");

    // A host file that cannot be fetched runs nothing, even when the user allows it.
    EXPECT_EQ(questions, 3);
    EXPECT_EQ(run(std::string("\x1b-G\x08\x24", 5) + "\"" + demoApp + "\" \"DEMO/MISSING.TXT\"\r", true), "ffff\r");
    EXPECT_EQ(questions, 4);
    EXPECT_FALSE(fs::exists(root / "arguments.log"));
}

// The user chose a cache folder of their own: a host's document is fetched there, and there is
// where the work station looks for it before it offers to open it.
TEST_F(HostFilePrograms, ADocumentOpensFromTheCacheFolderTheUserChose)
{
    if (IsSkipped())
        return;
    writeHostFile("DEMO/NOTE.TXT", "written on the host\r");
    const fs::path chosen = platform::paths::userDataDir() / "ChosenCache";
    std::string key;
    FormSection(key, "General", "OrvexWS");
    SetRegistryEntry(key, "CACHE_PATH", chosen.c_str(), uint32_t(chosen.string().size() + 1), REG_SZ);
    EXPECT_EQ(run(std::string("\x1b-G\x08\x04", 5) + "\"DEMO/NOTE.TXT\"\r", false), "ffff\r");
    RemoveRegistryValue(key, "CACHE_PATH");
    EXPECT_EQ(questions, 1) << "the document was not offered";
    EXPECT_NE(asked.find("[/usr/bin/xdg-open]"), std::string::npos) << asked;
    EXPECT_NE(asked.find("[" + (chosen / "DEMO_NOTE.TXT").string() + "]"), std::string::npos) << asked;
    EXPECT_FALSE(fs::exists(chosen / "DEMO_NOTE.TXT")) << "fetched before the user allowed it";
}

// The user unticks "Mouse" in the preferences while the host reports the mouse: the host learns
// at its next SENDNAME that the work station has no mouse, and a click reaches it no more.
TEST_F(HostAnswers, UntickingTheMouseSettingStopsTheReportsAtOnce)
{
    startHost();
    if (HasFatalFailure())
        return;
    startProgram(writeProfile("test_app_services", "mouse_setting"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screenText().find("READY") != std::string::npos; })) << screenText();
    const int16_t process = host->sessions().at(0).process;
    const std::string report = "\xF2\xFF";
    const auto typedAfter = [&](const std::string &command, size_t length) {
        const size_t mark = hostReceived().size();
        host->sendToProgram(process, command);
        std::string typed;
        pumpFor([&] {
            typed = demohost::ScanCodeDecoder().Decode(hostReceived().substr(mark));
            return typed.size() >= length;
        });
        return typed;
    };
    const auto clickSends = [&] {
        const size_t mark = hostReceived().size();
        const QSize cell = view->cellSize();
        const QPointF at(4 * cell.width() + 1, 2 * cell.height() + 1);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        // The answer to a SENDNAME shows that everything sent before it has arrived.
        typedAfter("\x1bM", 14);
        return hostReceived().substr(mark).find(report) != std::string::npos;
    };
    EXPECT_EQ(typedAfter("\x1bM", 14), "QWS 3.20 1110\r");
    // MOUSEON, then MOUSE_EVENTS for the main button's down, up and click, its check byte the XOR
    // of the sequence's bytes.
    const char masks = char(0x01 | 0x02 | 0x10);
    host->sendToProgram(process, std::string("\x1b-:\x1b-Y") + masks + std::string(3, '\0') +
                                     char(0x1B ^ 0x2D ^ 0x59 ^ masks));
    ASSERT_TRUE(pumpFor([&] { return view->mouse().on(); }));
    EXPECT_TRUE(clickSends()) << "the host hears the click while the setting is on";

    QAction *preferences = nullptr;
    for (QAction *a : frame->findChildren<QAction *>())
        if (a->data().toInt() == cmd::kPreferences)
            preferences = a;
    ASSERT_NE(preferences, nullptr);
    dialogtest::whenDialogOpens<CMiscelaneous>([](CMiscelaneous &sheet) {
        sheet.SetActivePage(0);
        sheet.general().item<QCheckBox>(20002)->setChecked(false);
        dialogtest::clickSheetButton(sheet, IDOK);
    });
    preferences->trigger();
    ASSERT_TRUE(pumpFor([&] { return !view->mouse().on(); })) << "the setting took effect at once";
    EXPECT_FALSE(app.m_model.m_bMouse);
    EXPECT_EQ(typedAfter("\x1bM", 14), "QWS 3.20 1100\r");
    EXPECT_FALSE(clickSends()) << "no report once the setting is off";
}

} // namespace
} // namespace app::ui
