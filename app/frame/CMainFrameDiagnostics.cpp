// The main frame's diagnostics menu: the trace files, the tests of the serial line and the
// emulation, and shortcuts to the tools of other parts of the program. The menu is there only
// in the diagnostic mode ("/DEBUG" or the "Debug" setting).
#include "app/frame/CMainFrame.h"

#include "shell/CDebug.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"
#include "shell/CActivity.h"
#include "shell/DemoRecording.h"
#include "app/settings/CAdvFeatures.h"
#include "shell/ui/CAuxDlg.h"
#include "shell/ui/CFileDlg.h"
#include "app/frame/COrvexwsApp.h"
#include "shell/ui/CPasteTestDlg.h"
#include "app/diagnostics/CTraceDlg.h"
#include "app/diagnostics/DiagnosticTools.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"
#include "app/frame/ScriptPlayback.h"
#include "app/peripherals/ProgramNetwork.h"
#include "app/peripherals/ProgramVideo.h"
#include "serial/modem/CTapiConnection.h"
#include "app/diagnostics/SerialLoopTest.h"
#include "app/settings/SettingsStrings.h"

#include "picvert/picvert.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/paths.h"
#include "print/image/ImageConvert.h"
#include "platform/resources.h"
#include "remotegui/CommandTable.h"
#include "remotegui/RemoteGuiConnection.h"
#include "remotegui/StationCommands.h"
#include "support/ProcessList.h"
#include "terminal/EmuClass.h"
#include "terminal/ui/COrvexwsView.h"

#include <QAction>
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace app::ui {

namespace {

using platform::resources::StringEntry;

// The option that appends each trace line to its file.
constexpr uint32_t kOptAppendTrace = 0x2000;
// The remote GUI has no window to list.
constexpr unsigned kNoRemoteGui = 426;
// The readable dump of the emulation tables, beside the trace files.
constexpr const char *kTablesDumpName = "ORVEXWS.CLS";

// The boxes and the serial test name these texts only by id, so the table has to be added to the
// resources before the first lookup.
constexpr StringEntry kDiagnosticsStrings[] = {
    {SerialLoopTest::kReport, "Serial loop-back test %s"},
    {SerialLoopTest::kPeriodOver, "The emulation test time is over: the session will be disconnected."},
    {SerialLoopTest::kOfferEmulation, "Go on with the emulation test?"},
    {SerialLoopTest::kOfferDrop, "The emulation test time is over. Drop the line to test the recovery?"},
    {SerialLoopTest::kConfirmStart,
     "The serial loop-back test needs the loop-back program running on the host. Start the test?"},
    {SerialLoopTest::kFlowControl,
     "The first difference is at a flow-control character: check the flow control of the line."},
    {kNoRemoteGui, "There is no remote-GUI session."},
};
// Two texts under one id could not be told apart at lookup, so a repeated id stops the build here.
static_assert(platform::resources::idsAreUnique(kDiagnosticsStrings));

// Cuts the path of file 0 after its last slash and keeps the slash, so that a file name can be
// appended directly: "/tmp/t/a.trc" has its last slash at 6 and gives the 7 characters "/tmp/t/".
// A path without a slash gives an empty string, which the table dump takes as no folder.
std::string traceFolder()
{
    std::string file;
    theDebug.GetPathName(0, file);
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Only the difference of two readings means anything. The steady clock does not jump when the
// system time is set, so a measured duration cannot turn negative.
uint64_t steadyMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

std::string localDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The format gives 24 characters in the C locale with a four-digit year, as "%e" pads a
    // one-digit day with a space; the buffer leaves room beyond that.
    char text[64];
    // The C locale's "%c".
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return text;
}


// The remote GUI's 173 commands, under "Implemented" (a handler in this build) or "Pending".
void ShowCommandTable(QWidget *parent)
{
    CAuxDlg dialog(CAuxDlg::kMixerTree, parent);
    // Each top-level item's index comes back through the second argument and is the parent of the
    // commands below, so both groups must be added before the loop.
    int implemented = -1, pending = -1;
    dialog.AddTreeItem("Implemented", implemented, -1);
    dialog.AddTreeItem("Pending", pending, -1);
    for (uint16_t code = 0; code < remotegui::kCommandCount; ++code) {
        int index = -1;
        dialog.AddTreeItem(remotegui::DescribeCommand(code), index,
                           remotegui::IsImplemented(code) ? implemented : pending);
    }
    dialog.DoModal();
}
} // namespace

// Both the menu and the direct start of the serial test come through here; the once flag makes
// repeated calls harmless and adds the table a single time.
void RegisterDiagnosticsStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Program, "diagnostics", kDiagnosticsStrings);
    });
}

// Returns true for each id that has a case, also for those that do nothing and when a tool fails
// or lacks what it needs. False means only that the id is not a diagnostics command.
bool CMainFrame::OnDebugCommand(int id)
{
    RegisterDiagnosticsStrings();
    switch (id) {
    case diag::kOpenDebugFile:
    case diag::kOpenTraceFile:
    case diag::kOpenLastFile:
        OpenDiagnosticFile(id);
        break;
    case diag::kDumpTables: {
        COrvexwsApp *program = theApp();
        terminal::EmuClass *engine = program ? program->emulator() : nullptr;
        const std::string file = traceFolder() + kTablesDumpName;
        // Without the folder test the dump would land in the current directory under its bare
        // name. The viewer opens only after the dump has succeeded, so it does not show an old
        // file as the new result.
        if (engine && !traceFolder().empty() && engine->DumpTables(file, true))
            OpenInTextViewer(file);
        break;
    }
    case diag::kWindowDump: {
        // The switches are set before the text is printed, and the last file is opened only after
        // that. The text goes through "%s" so that a percent sign in a window's title is not read
        // as a format.
        theDebug.SetSwitches(8);
        std::string text;
        DumpAllWindows(0, text);
        CDebug::DbgPrintf(theDebug, "%s", text.c_str());
        OpenDiagnosticFile(diag::kOpenLastFile);
        break;
    }
    case diag::kSerialTest:
        StartSerialTest();
        break;
    case diag::kPasteTest:
        if (m_terminalView) {
            // The pasting state must last exactly as long as the dialog; a return added between
            // the two calls would leave the frame in it.
            SetPasting(true);
            CPasteTestDlg dialog(&m_terminalView->keyboard(), 0, this);
            dialog.DoModal();
            SetPasting(false);
        }
        break;
    case diag::kDwmDump:
        if (remotegui::CDwm *dwm = remoteGui().live())
            QWSMessageBox(dwm->DumpWindows(), msgbox::kOk);
        else
            QWSMessageBox(kNoRemoteGui, msgbox::kOk);
        break;
    case diag::kAdvFeatures:
        RunAdvancedFeatures();
        break;
    case diag::kPlayDemo:
    case diag::kPlayDwmDemo:
        OpenDemo(id == diag::kPlayDwmDemo);
        break;
    case diag::kNetworkFolder:
        TestNetworkFolderChooser(m_app.m_activity, this);
        break;
    case diag::kTraceSwitches: {
        COrvexwsApp *program = theApp();
        CTraceDlg dialog(theDebug, m_app.IsOptionOn(kOptAppendTrace) != 0, program ? &program->scripts() : nullptr, this);
        if (dialog.exec() == QDialog::Accepted) {
            // The counterpart of OpenDiagnosticFile, which passes true first and clears the check
            // mark. A cancelled dialog changes neither the switches nor the mark.
            theDebug.ApplySwitches(false, false, false, false, false, false, false, false);
            action(diag::kTraceSwitches)->setChecked(true);
        }
        break;
    }
    case diag::kSocketTest:
        // diagnostics() creates the tools on first use, so neither this case nor the later ones
        // need any preparation.
        diagnostics().SocketTest();
        break;
    case diag::kTextWindowTest:
        diagnostics().TextWindowTest();
        break;
    case diag::kEncryptSplit:
        diagnostics().EncryptSplitTest();
        break;
    case diag::kEncryptTool:
        diagnostics().EncryptFileTool();
        break;
    case diag::kComPortTest:
        diagnostics().ComPortTest();
        break;
    case diag::kSerialRead:
        diagnostics().SerialReadTest();
        break;
    case diag::kSerialStats:
        diagnostics().SerialStatistics();
        break;
    case diag::kSendTest:
        diagnostics().SendFileTest();
        break;
    case diag::kReceiveTest:
        diagnostics().ReceiveFileTest();
        break;
    case diag::kHostFolderTest:
        diagnostics().HostFolderTest();
        break;
    case diag::kServerTest:
        diagnostics().ServerTest();
        break;
    case diag::kDwmCommands:
        ShowCommandTable(this);
        break;
    case diag::kPrintCapture:
        diagnostics().PrintCaptureTest();
        break;
    case diag::kPrintFile:
        diagnostics().PrintFileTool();
        break;
    case diag::kSoundDialog:
        diagnostics().SoundDialog();
        break;
    case diag::kPictureTest:
        diagnostics().PictureTest();
        break;
    case diag::kImageSaveTest:
        RunImageSaveTest();
        break;
    case diag::kVideoTest:
        OpenVideoTest(this);
        break;
    case diag::kWtsClients: // no terminal-services sessions on this system
    case diag::kNothing1:
    case diag::kNothing2:
    case diag::kNothing3:
    case diag::kNothing4:
        break;
    default:
        return false;
    }
    return true;
}

// The test picture beside the program converted as the image-saving dialog converts it (into
// a JPEG), then through the JPEG encoder of the picture library at quality 24; the results
// go to the trace.
void CMainFrame::RunImageSaveTest()
{
    constexpr int kQuality = 24;
    const std::filesystem::path source = platform::paths::dataDir() / "ORVEX.PCX";
    const std::filesystem::path folder = platform::paths::userDataDir();
    std::string error;
    const std::filesystem::path jpeg = folder / "SaveAsTest.jpg";
    // The outcome is only traced: a failure here does not keep the second half of the test from
    // running.
    const int saved = print::SaveAsImage(source, jpeg, false, error);
    CDebug::TrzPrintf(theDebug, "\nSaveAs(%s, %s) - %d %s", source.c_str(), jpeg.c_str(), saved, error.c_str());
    // The encoder takes bitmaps: the same picture as a BMP first.
    const std::filesystem::path bmp = folder / "SaveAsTest.bmp";
    if (print::SaveAsImage(source, bmp, true, error) != print::kSaveAsDone) {
        CDebug::TrzPrintf(theDebug, "\nSaveAs(%s, %s) - %s", source.c_str(), bmp.c_str(), error.c_str());
        return;
    }
    // The quality is written as eight hexadecimal digits: 24 is 0x18 and gives
    // "SaveAsTest_00000018.jpg", 23 characters and the terminator in a buffer of 32.
    char name[32];
    std::snprintf(name, sizeof name, "SaveAsTest_%08x.jpg", unsigned(kQuality));
    const std::filesystem::path target = folder / name;
    int32_t size = 0;
    const int32_t result = Bmp2Jpg(bmp.c_str(), nullptr, 0, kQuality, target.c_str(), nullptr, 0, &size);
    // The casts show a negative result as its unsigned bit pattern: -1 is traced as 4294967295 and
    // 0xffffffff.
    CDebug::TrzPrintf(theDebug, "\n%s - %u- (0x%08x)", target.c_str(), unsigned(result), unsigned(result));
}

// The last file's name comes from the trace object itself; of the other two commands, the trace
// file is number 1 and the debug file number 0. The path is fetched before the switches are
// applied, so it is the one current when the command came.
void CMainFrame::OpenDiagnosticFile(int command)
{
    std::string file;
    if (command == diag::kOpenLastFile)
        file = theDebug.m_pszLastFile;
    else
        theDebug.GetPathName(command == diag::kOpenTraceFile ? 1 : 0, file);
    theDebug.ApplySwitches(true, false, false, false, false, false, false, false);
    if (QAction *switches = action(diag::kTraceSwitches))
        switches->setChecked(false);
    OpenInTextViewer(file);
}

// The tools are built at the first call and then kept by the frame. Session, view and media are
// reached through functions that ask the frame at each use, so a session opened later is seen
// without building the tools again.
DiagnosticTools &CMainFrame::diagnostics()
{
    if (!m_diagnostics) {
        // Looked up once and captured as a pointer, unlike the session; each function below tests
        // it for null and then reports failure.
        COrvexwsApp *program = theApp();
        m_diagnostics = std::make_unique<DiagnosticTools>(DiagnosticLinks{
            *this, id(), m_app, [this] { return session(); }, [this] { return terminalView(); },
            [this] { return UpdateDragAccept(); },
            [program](std::span<const uint8_t> in, std::vector<uint8_t> &out) {
                return program && program->EncryptBuf(in, out);
            },
            [this]() -> ProgramMedia & { return media(); },
            [program] { return program && program->checkPrintCapture && program->checkPrintCapture(); },
            [program](const std::string &file) {
                // The hook may be unset, so it is tested before the call; an unset hook counts as
                // a file not printed.
                return program && program->printBinFile && program->printBinFile(file);
            }});
    }
    return *m_diagnostics;
}

void CMainFrame::OpenDemo(bool remoteGuiStream)
{
    theDebug.m_demos.StopDemos(true, theDebug.m_saveDemoAs);
    theDebug.m_demos.InitDemoFolders();
    CFileDlg dialog(true, {}, {}, {}, 0, this);
    dialog.setWindowTitle(remoteGuiStream ? "Debug: Open Demo DWM File" : "Debug: Open Demo Emulation File");
    dialog.setFileMode(QFileDialog::ExistingFile);
    const DemoRecorder::Kind kind = remoteGuiStream ? DemoRecorder::Dwm : DemoRecorder::Emulation;
    dialog.setDirectory(QString::fromStdString(theDebug.m_demos.folder(kind).string()));
    // An accepted dialog with no file is treated like a cancelled one, because front() on an empty
    // list is undefined.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    PlayDemoFile(dialog.selectedFiles().front().toStdString(), remoteGuiStream);
}

// Feeds the file in blocks either to the remote GUI's executor or to the session's emulation.
// False means that nothing was played: no session, no view or an unreadable file. A replay the
// user cancels part way still reports its count and returns true.
bool CMainFrame::PlayDemoFile(const std::string &file, bool remoteGuiStream)
{
    if (!m_session || !m_terminalView)
        return false;
    FILE *in = std::fopen(file.c_str(), "rb");
    if (!in) {
        QApplication::beep();
        QWSMessageBox("Cannot read the emulation file'" + file + "'", msgbox::kOk | msgbox::kIconExclamation);
        return false;
    }
    // From here on a null pointer stands for an emulation demo; the loop and the closing steps
    // choose their path by it.
    remotegui::CDwm *dwm = remoteGuiStream ? &remoteGui().ReplayExecutor() : nullptr;
    constexpr size_t kReplayChunk = 2048;
    const uint64_t start = steadyMs();
    const std::string busy = "Emulating from '" + file + "'";
    m_app.m_activity.SetActivity(activity::kDemoReplay, true, busy.c_str());
    std::vector<uint8_t> block(kReplayChunk);
    uint64_t count = 0;
    // Only the n bytes just read are passed on, since the rest of the buffer still holds the block
    // before: 5000 bytes come as 2048, 2048 and 904. A read error ends the loop just as the end of
    // the file does.
    for (size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) {
        if (dwm)
            dwm->AssembleCmd(n, block.data());
        else
            m_session->Emulate(std::span(block).first(n));
        count += n;
        // Messages are handled between blocks so that the windows stay alive and a cancel can
        // arrive; the activity is therefore tested right after this call. The block just played is
        // already counted.
        platform::peekAndPump();
        if (!m_app.m_activity.IsActivity(activity::kDemoReplay))
            break; // cancelled
    }
    std::fclose(in);
    m_app.m_activity.SetActivity(activity::kDemoReplay, false);
    // Taken before the report box opens, so the time the user leaves it standing is not counted.
    const uint64_t took = steadyMs() - start;
    // The terminal keeps a line of what the replayed host program was, under its screens.
    if (dwm)
        remotegui::EmulatePrintf(*dwm, "\r\nDWM demo '%s': %llu bytes in %llu ms\r\n", file.c_str(),
                                 static_cast<unsigned long long>(count), static_cast<unsigned long long>(took));
    QApplication::beep();
    QWSMessageBox(ReplayReport(count, took), msgbox::kOk | msgbox::kIconExclamation);
    // The executor is finished only after the user has closed the report.
    if (dwm)
        dwm->Finish();
    return true;
}

void CMainFrame::RunAdvancedFeatures()
{
    CAdvFeatures::Links links;
    links.menuItems = m_allowed.records();
    // Values and records are matched by position, so the sheet must return them in the order of
    // menuItems. The loop ends with the shorter list, and records without a value keep their
    // state.
    links.setAllowedValues = [this](const std::vector<int> &allowed) {
        const std::vector<CItemAllowed> &records = m_allowed.records();
        for (size_t i = 0; i < records.size() && i < allowed.size(); ++i)
            m_app.m_settings.SetMenuItemState(records[i].name, allowed[i] != 0);
    };
    // The running web update takes the user's new choice at once (Internet use, background queries).
    links.webUpdate = [] {
        COrvexwsApp *program = theApp();
        return program ? program->webUpdate() : nullptr;
    };
    CAdvFeatures sheet(ids::kAdvFeaturesCaption, m_app, std::move(links), nullptr, 0);
    sheet.DoModal();
    // Closed either way, the menu is loaded again: the items allowed and the diagnostic mode
    // may have changed with it.
    ReloadMenu();
    // The view shows the display switches as they now stand ("Enable Blink ON" among them).
    if (m_terminalView) {
        m_terminalView->RepaintAll();
        // Blinking runs only while connected, so the timer is given the connection state and not
        // simply switched on.
        m_terminalView->EnableBlinkTimer(m_bConnected);
    }
}

// Asks the user, makes sure of tracing and a connection, then hands the test its links to the
// frame and starts it. Each early return leaves an earlier test object as it was.
void CMainFrame::StartSerialTest()
{
    // "/SERIAL_TEST" comes here without the menu.
    RegisterDiagnosticsStrings();
    if (!m_session)
        return;
    if (QWSMessageBox(SerialLoopTest::kConfirmStart, msgbox::kOkCancel) == msgbox::kIdCancel)
        return;
    // Switches the user has already set for either direction are left alone; the default is
    // applied only when both are off.
    if (!theDebug.m_bInDbg && !theDebug.m_bOutDbg)
        theDebug.SetSwitches(8);
    if (!m_bConnected)
        m_session->ModemConnect();
    // The flag is read again because the connection attempt is judged by it, not by a return
    // value. The command to open the file is posted, so it runs after this function has returned.
    if (!m_bConnected) {
        // The trace tells why.
        platform::postMessage(id(), wm::WM_COMMAND, diag::kOpenLastFile);
        return;
    }
    // The test reaches the program through these functions alone. Several capture the frame, so
    // the test must not outlive it; the frame owns it through m_serialTest.
    SerialLoopTest::Hooks hooks;
    // The program is looked up at each send; without one the bytes are dropped and the test is not
    // told.
    hooks.send = [](std::span<const uint8_t> bytes) {
        if (COrvexwsApp *program = theApp())
            program->EmulationSend(bytes.data(), bytes.size(), 0);
    };
    hooks.trace = [](const std::string &text) { CDebug::TrzPrintf(theDebug, "%s", text.c_str()); };
    hooks.traceHex = [](std::string_view title, std::span<const uint8_t> bytes) {
        theDebug.TraceHexDump(title, bytes, 1);
    };
    hooks.box = [](const std::string &text, unsigned type) { return QWSMessageBox(text, type); };
    hooks.text = [](unsigned id) { return std::string(platform::resources::text(id)); };
    hooks.setTimer = [this](unsigned ms) { return MessageTarget::setTimer(timer::kEmulationTest, std::chrono::milliseconds(ms)); };
    // The class is named because QObject has a killTimer of its own. Setting and killing use the
    // same timer id, so the test has one timer at a time.
    hooks.killTimer = [this] { MessageTarget::killTimer(timer::kEmulationTest); };
    // Posted, so the command runs after the step of the test that asked for it has returned.
    hooks.postCommand = [this](int command) {
        platform::postMessage(id(), wm::WM_COMMAND, platform::WParam(command));
    };
    // Without a view the test still needs a screen size and gets 80 columns by 24 rows.
    hooks.viewCells = [this]() -> std::pair<unsigned, unsigned> {
        if (!m_terminalView)
            return {80, 24};
        const terminal::CWSWnd::Size cells = m_terminalView->GetScreenSize();
        return {unsigned(cells.cols), unsigned(cells.rows)};
    };
    hooks.dropLine = [this] {
        // With no session or no modem call there is nothing to hang up, and false is returned
        // before the reader is put to sleep. Past this test the two CommWatchSleep calls must stay
        // paired, or the reader would not be woken.
        serial::modem::CTapiConnection *call = m_session ? m_session->ModemCall() : nullptr;
        if (!call)
            return false;
        // The reader stays off the line while the modem answers the hang-up.
        CommWatchSleep(true, false);
        call->HangupCall();
        CommWatchSleep(false, false);
        return true;
    };
    // Durations come from the steady clock, while the date text below follows the system time and
    // may jump with it.
    hooks.nowMs = steadyMs;
    hooks.dateTime = localDateTime;
    // An earlier test is destroyed by this assignment. The new one is stored in the frame before
    // Begin, since its timer and posted commands go on after this function has returned.
    m_serialTest = std::make_unique<SerialLoopTest>(std::move(hooks));
    m_serialTest->Begin();
}

} // namespace app::ui
