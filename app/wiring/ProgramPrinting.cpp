// Printing in the program; see ProgramPrinting.h.
#include "app/wiring/ProgramPrinting.h"

#include "shell/CDebug.h"
#include "shell/COptionWords.h"
#include "shell/ProgramUtils.h"
#include "shell/QWSMessageBox.h"
#include "app/frame/COrvexwsApp.h"
#include "app/widgets/CWaitWnd.h"
#include "app/frame/CMainFrame.h"
#include "app/base/FrameIds.h"
#include "app/base/FrameSession.h"
#include "app/widgets/MainWindow.h"

#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/paths.h"
#include "print/winprt/PrinterTest.h"
#include "connection/CycleMessages.h"
#include "connection/HostFeatures.h"
#include "support/CMsgDlg.h"
#include "support/TickSource.h"

#include <QApplication>

namespace app::ui {

// The support library's small printing box, and its icon.
static constexpr unsigned kPrintBoxTemplate = 30737, kPrintBoxIcon = 1;
static constexpr const char *kPrintBoxTitle = "Printing";
// "WinPrtDBG": the print path's debugging.
static constexpr uint32_t kWinPrtDbg = 0x800;

// The host prints while the user types at it: a printing box shows without taking the keys.
static void ShowQuietly(CMsgDlg &box)
{
    box.setAttribute(Qt::WA_ShowWithoutActivating);
    if (box.IsEnabled())
        box.show();
}

ProgramPrintShell::ProgramPrintShell(COrvexwsApp &app, ProfileSource profile, std::function<void()> cancel)
    : m_app(app), m_profile(std::move(profile)), m_cancel(std::move(cancel))
{
}

ProgramPrintShell::~ProgramPrintShell() = default;

bool ProgramPrintShell::hasStatusBox() const { return m_app.printers().m_pMsgDlg != nullptr; }

void ProgramPrintShell::openStatusBox()
{
    auto &printers = m_app.printers();
    if (printers.m_pMsgDlg)
        return;
    // The caption names the printer too, as the window list shows only captions.
    const std::string title = std::string(kPrintBoxTitle) + " on '" + printers.GetPrinterName() + "'";
    // The box clears the selection's pointer to it when it goes.
    printers.m_pMsgDlg = new CMsgDlg(kPrintBoxTemplate, title.c_str(), nullptr, false, false, kPrintBoxIcon, &m_statusCancel,
                                     &printers.m_pMsgDlg, nullptr, nullptr, false, false, 0, 0);
    ShowQuietly(*printers.m_pMsgDlg);
    printers.SetPrintStatusText(ids::kPrintStatus);
}

void ProgramPrintShell::showPrintStatus(uint32_t page) { m_app.printers().ShowPrintStatus(int(page)); }

void ProgramPrintShell::closeStatusBox() { delete m_app.printers().m_pMsgDlg; }

void ProgramPrintShell::beginProgress(const std::string &printer)
{
    m_progress.reset();
    if (!CMsgDlg::AreMsgsEnabled())
        return;
    const char *texts[] = {printer.c_str(), nullptr};
    CMsgDlg::SetDLL_Resources(true);
    m_progress = std::make_unique<CMsgDlg>(kPrintBoxTemplate, kPrintBoxTitle, texts, true, false, kPrintBoxIcon,
                                           &m_progressCancel, nullptr, nullptr, nullptr, false, false, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
    ShowQuietly(*m_progress);
    m_progressStart = support::TickCount();
}

void ProgramPrintShell::reportProgress(uint64_t done, uint64_t size)
{
    if (!m_progress)
        return;
    m_progress->ReportProgress(done, size);
    m_progress->Time2Go(m_progressStart, size, done, false);
    if (m_progressCancel)
        m_cancel();
}

void ProgramPrintShell::endProgress() { m_progress.reset(); }

void ProgramPrintShell::reportLastError(const std::string &action, const std::string &printer,
                                        const std::string &error)
{
    showError(action + (printer.empty() ? "" : " - '" + printer + "'") + "\n" + error);
}

bool ProgramPrintShell::ignorePrtJobEnd() const { return m_app.IsGenOptionOn(gen::kIgnorePrtJobEnd); }
bool ProgramPrintShell::binaryPrtDriver() const { return m_app.m_model.m_bBinaryPrtDriver; }
bool ProgramPrintShell::oldPrtMode() const { return m_app.IsGenOptionOn(gen::kOldPrtMode); }

std::optional<print::PrintProfile> ProgramPrintShell::currentProfile() const
{
    const auto *profile = m_profile ? m_profile() : nullptr;
    if (!m_app.mainFrame() || !profile)
        return std::nullopt;
    print::PrintProfile values;
    values.winOnly = profile->m_bWinOnly != 0;
    values.prtClass = int16_t(profile->m_wPrtClass);
    values.lineLength = profile->m_wLineLen;
    values.pageLength = profile->m_wPageLen;
    return values;
}

std::string ProgramPrintShell::currentPrinterName() const { return m_app.printers().GetPrinterName(); }

std::vector<std::filesystem::path> ProgramPrintShell::setupFileFolders() const
{
    return {m_app.m_settings.m_strWorkPath, GetModulePath()};
}

// The status bar's formats take "%%" for a percent sign.
static std::string StatusLiteral(const std::string &text)
{
    std::string out;
    for (const char c : text)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

void ProgramPrintShell::notifyPrinted(const std::string &printer)
{
    QApplication::beep();
    SetStatusText(StatusLiteral("Printed on " + printer));
}

void ProgramPrintShell::showIdleStatus()
{
    if (const platform::TargetId frame = MainWindowId())
        platform::sendMessage(frame, wm::WM_SETMESSAGESTRING, kIdleMessage);
}

bool ProgramPrintShell::confirmCancel(unsigned count)
{
    QApplication::beep();
    const std::string text = std::to_string(count) + " print job(s) are not finished. Cancel them?";
    return QWSMessageBox(text, msgbox::kOkCancel | msgbox::kIconQuestion) == msgbox::kIdOk;
}

void ProgramPrintShell::showError(const std::string &text) { QWSMessageBox(text, msgbox::kOk | msgbox::kIconExclamation); }

bool ProgramPrintShell::tracing() const { return m_app.IsOptionOn(opt::kEnableTrz); }

void ProgramPrintShell::trace(const std::string &text) { CDebug::DbgPrintf(theDebug, "%s\n", text.c_str()); }

bool ProgramPrintShell::winPrtDebug() const { return m_app.IsOptionOn(kWinPrtDbg); }

bool ProgramPrintShell::askYesNo(const std::string &text)
{
    return QWSMessageBox(text, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes;
}

// ---- The Windows printer renderer's program.

ProgramWinPrtShell::ProgramWinPrtShell(COrvexwsApp &app, ProgramPrintShell::ProfileSource profile)
    : m_app(app), m_profile(std::move(profile)), m_transfer([&app]() -> std::optional<transfer::FtxLink> {
          const FrameSession *session = app.mainFrame() ? app.mainFrame()->session() : nullptr;
          return session ? session->FtxLinkValues() : std::nullopt;
      })
{
}

std::optional<std::filesystem::path> ProgramWinPrtShell::fetchHostFile(
    const std::string &hostName, std::span<const uint8_t, print::winprt::kHostFileInfoSize> info, uint16_t fetchFlags,
    std::string &why)
{
    setWaitCursor(true);
    auto local = m_hostFiles.Fetch(hostName, info, uint8_t(fetchFlags), why);
    setWaitCursor(false);
    return local;
}

std::optional<bool> ProgramWinPrtShell::selectionLandscape()
{
    constexpr int16_t DMORIENT_LANDSCAPE = 2;
    const std::optional<DevMode> mode = m_app.printers().GetPrinterDevMode();
    if (!mode)
        return std::nullopt;
    return mode->dmOrientation == DMORIENT_LANDSCAPE;
}

int ProgramWinPrtShell::messageBox(const std::string &text, unsigned type) { return QWSMessageBox(text, type); }

void ProgramWinPrtShell::peekAndPump() { platform::peekAndPump(); }

bool ProgramWinPrtShell::printCommandsSupported(const std::string &commandDescription)
{
    session::profile::CProfile *profile = m_profile ? m_profile() : nullptr;
    if (!profile)
        return true;
    if (connection::HostFeatures::IsFeatureSupported(*profile, {connection::feature::kAdvancedPrinting, true, nullptr,
                                                                commandDescription, true,
                                                                connection::msg::kServerLacksFeatures}))
        return true;
    trace(commandDescription + ": the host's server does not support the print commands", false);
    return false;
}

void ProgramWinPrtShell::warnUnsupported(const std::string &title, const std::string &detail, int version,
                                         int supported)
{
    constexpr uint32_t kIgnoreUnsupportedPrintCommand = 0x4000000;
    m_app.m_activity.WarnUnsupported(title, detail, version, supported, kIgnoreUnsupportedPrintCommand, nullptr);
}

void ProgramWinPrtShell::trace(const std::string &line, bool extraInfo)
{
    if (m_app.IsOptionOn(kWinPrtDbg))
        CDebug::DbgPrintf(theDebug, "CWinPrt: %s\n", line.c_str());
    if (extraInfo && m_app.IsOptionOn(opt::kExtraInfo))
        QWSMessageBox(line, msgbox::kOk);
}

QDateTime ProgramWinPrtShell::now() { return QDateTime::currentDateTime(); }

// "PrtFieldVariables": the variables a host may print, separated by commas or blanks.
std::vector<std::string> ProgramWinPrtShell::fieldVariables()
{
    std::string text;
    m_app.m_settings.GetProfileStringEx("Frame Info", "PrtFieldVariables", "", text, 4096, {});
    std::vector<std::string> names;
    std::string name;
    for (const char c : text + ",") {
        if (c == ',' || c == ' ') {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name.push_back(c);
        }
    }
    return names;
}

void ProgramWinPrtShell::setWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

print::winprt::WinPrtShell::ProgressSettings ProgramWinPrtShell::progressSettings()
{
    const PrinterSelection &printers = m_app.printers();
    return {printers.m_bMinPrtProgress, printers.m_bPrtProgressEnabled};
}

void ProgramWinPrtShell::setProgressSettings(const ProgressSettings &settings)
{
    PrinterSelection &printers = m_app.printers();
    printers.m_bMinPrtProgress = settings.compact;
    printers.m_bPrtProgressEnabled = settings.enabled;
}

std::optional<QPoint> ProgramWinPrtShell::mainWindowCorner()
{
    if (CMainFrame *frame = m_app.mainFrame())
        return frame->frameGeometry().topLeft();
    return std::nullopt;
}

void ProgramWinPrtShell::showProgressTitle(const std::optional<std::string> &title)
{
    CMainFrame *frame = m_app.mainFrame();
    if (!frame)
        return;
    if (title)
        frame->setWindowTitle(QString::fromStdString(*title));
    else
        frame->UpdateTitle();
}

ProgramPrinting::ProgramPrinting(COrvexwsApp &app, ProgramPrintShell::ProfileSource profile)
    : m_shell(app, profile, [this] { m_spool.Cancel(); }), m_winPrtShell(app, std::move(profile)), m_spool(m_shell),
      m_capture(m_shell, m_spool), m_peripherals(m_capture, m_spool, m_shell)
{
    m_spool.SetRenderer(&m_renderer);
}

bool ProgramPrinting::RunPrinterTest(const std::string &printer, const std::filesystem::path &testFile,
                                     std::function<bool()> describe,
                                     std::function<void(const std::filesystem::path &)> missing)
{
    const print::winprt::PrinterTestRun run{m_winPrtShell,         m_winPrtOutput,      platform::paths::dataDir(),
                                            std::move(describe),   std::move(missing),
                                            platform::paths::userDataDir() / "PRESO.TIF"};
    return print::winprt::PrinterTest(printer, testFile, run);
}

bool ProgramPrinting::CheckCapture()
{
    const auto capture = std::make_unique<print::CQWSPrt>(m_shell, m_spool);
    return capture != nullptr;
}

} // namespace app::ui
