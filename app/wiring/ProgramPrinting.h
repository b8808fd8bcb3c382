// Printing in the program: the one spooler of the run, the print capture of the terminal
// view, and what they ask of the application (settings, the session's profile, the printer
// selection, message boxes and the status bar). The view reaches the capture through its
// host peripherals.
#pragma once

#include "print/spool/CPrtSpool.h"
#include "print/spool/CQWSPrt.h"
#include "print/spool/PrintShell.h"
#include "print/spool/ui/CapturePeripherals.h"
#include "print/winprt/CupsPrinterOutput.h"
#include "print/winprt/SpoolJobRenderer.h"
#include "print/winprt/WinPrtShell.h"
#include "print/hostfiles/CachedHostFiles.h"
#include "app/peripherals/ProgramCacheNotices.h"
#include "app/peripherals/SessionHostFiles.h"
#include "session/profile/CProfile.h"

#include <functional>
#include <memory>

class CMsgDlg;

namespace app::ui {

class COrvexwsApp;

class ProgramPrintShell final : public print::PrintShell {
public:
    // `profile`: the session's profile, none while there is no session.
    using ProfileSource = std::function<session::profile::CProfile *()>;
    ProgramPrintShell(COrvexwsApp &app, ProfileSource profile, std::function<void()> cancel);
    // Leaves the status box alone: it belongs to the printer selection, which may be gone.
    ~ProgramPrintShell() override;

    void reportLastError(const std::string &action, const std::string &printer, const std::string &error) override;
    bool ignorePrtJobEnd() const override;
    bool binaryPrtDriver() const override;
    bool oldPrtMode() const override;
    std::optional<print::PrintProfile> currentProfile() const override;
    std::string currentPrinterName() const override;
    std::vector<std::filesystem::path> setupFileFolders() const override;
    bool hasStatusBox() const override;
    void openStatusBox() override;
    void showPrintStatus(uint32_t page) override;
    void closeStatusBox() override;
    void beginProgress(const std::string &printer) override;
    void reportProgress(uint64_t done, uint64_t size) override;
    void endProgress() override;
    void notifyPrinted(const std::string &printer) override;
    void showIdleStatus() override;
    bool confirmCancel(unsigned count) override;
    void showError(const std::string &text) override;
    bool tracing() const override;
    void trace(const std::string &text) override;
    bool winPrtDebug() const override;
    bool askYesNo(const std::string &text) override;

private:
    COrvexwsApp &m_app;
    ProfileSource m_profile;
    std::function<void()> m_cancel;
    // The status box is the program-wide one of the printer selection; the progress box and
    // its cancel flag belong to the running copy.
    int m_statusCancel = 0, m_progressCancel = 0;
    std::unique_ptr<CMsgDlg> m_progress;
    uint64_t m_progressStart = 0;
};

// What the Windows printer renderer asks of the program. Host files of print commands come
// through the host-file cache over the session's file transfer.
class ProgramWinPrtShell final : public print::winprt::WinPrtShell {
public:
    ProgramWinPrtShell(COrvexwsApp &app, ProgramPrintShell::ProfileSource profile);

    std::optional<bool> selectionLandscape() override;
    int messageBox(const std::string &text, unsigned type) override;
    void peekAndPump() override;
    bool printCommandsSupported(const std::string &commandDescription) override;
    void warnUnsupported(const std::string &title, const std::string &detail, int version, int supported) override;
    void trace(const std::string &line, bool extraInfo) override;
    QDateTime now() override;
    std::vector<std::string> fieldVariables() override;
    void setWaitCursor(bool on) override;
    std::optional<std::filesystem::path> fetchHostFile(const std::string &hostName,
                                                       std::span<const uint8_t, print::winprt::kHostFileInfoSize> info,
                                                       uint16_t fetchFlags, std::string &why) override;
    ProgressSettings progressSettings() override;
    void setProgressSettings(const ProgressSettings &settings) override;
    std::optional<QPoint> mainWindowCorner() override;
    void showProgressTitle(const std::optional<std::string> &title) override;

private:
    COrvexwsApp &m_app;
    ProgramPrintShell::ProfileSource m_profile;
    SessionHostFiles m_transfer;
    ProgramCacheNotices m_notices;
    print::hostfiles::CachedHostFiles m_hostFiles{m_transfer, m_notices};
};

// The run's printing: the spooler and the view's print capture behind the view's peripherals.
class ProgramPrinting {
public:
    ProgramPrinting(COrvexwsApp &app, ProgramPrintShell::ProfileSource profile);

    terminal::ui::HostPeripherals &peripherals() { return m_peripherals; }
    print::CPrtSpool &spooler() { return m_spool; }
    // The printer test with the program's renderer; describe writes the printer's description.
    bool RunPrinterTest(const std::string &printer, const std::filesystem::path &testFile,
                        std::function<bool()> describe, std::function<void(const std::filesystem::path &)> missing);
    // The diagnostics: a print capture made and dropped at once.
    bool CheckCapture();

private:
    ProgramPrintShell m_shell;
    ProgramWinPrtShell m_winPrtShell;
    print::winprt::CupsPrinterOutput m_winPrtOutput;
    print::winprt::SpoolJobRenderer m_renderer{m_winPrtShell, m_winPrtOutput};
    print::CPrtSpool m_spool;
    print::CQWSPrt m_capture;
    print::ui::CapturePeripherals m_peripherals;
};

} // namespace app::ui
