// Printing in the program: the one spooler of the run, the print capture of the terminal
// view, and what they ask of the application (settings, the session's profile, the printer
// selection, message boxes and the status bar). The view reaches the capture through its
// host peripherals; the rest of them stays not available until their subsystems land.
#pragma once

#include "print/spool/CPrtSpool.h"
#include "print/spool/CQWSPrt.h"
#include "print/spool/PrintShell.h"
#include "print/spool/ui/PrintBoxes.h"
#include "session/profile/CProfile.h"
#include "terminal/ui/HostPeripherals.h"

#include <functional>

namespace app::ui {

class COrvexwsApp;

class ProgramPrintShell final : public print::PrintShell {
public:
    // `profile`: the session's profile, none while there is no session.
    using ProfileSource = std::function<const session::profile::CProfile *()>;
    ProgramPrintShell(COrvexwsApp &app, ProfileSource profile, std::function<void()> cancel);

    void reportLastError(const std::string &action, const std::string &printer, const std::string &error) override;
    bool ignorePrtJobEnd() const override;
    bool binaryPrtDriver() const override;
    bool oldPrtMode() const override;
    std::optional<print::PrintProfile> currentProfile() const override;
    std::string currentPrinterName() const override;
    std::vector<std::filesystem::path> setupFileFolders() const override;
    bool hasStatusBox() const override { return m_boxes.hasStatusBox(); }
    void openStatusBox() override { m_boxes.openStatusBox(); }
    void showPrintStatus(uint32_t page) override { m_boxes.showPrintStatus(page); }
    void closeStatusBox() override { m_boxes.closeStatusBox(); }
    void beginProgress(const std::string &printer) override { m_boxes.beginProgress(printer); }
    void reportProgress(uint64_t done, uint64_t size) override { m_boxes.reportProgress(done, size); }
    void endProgress() override { m_boxes.endProgress(); }
    void notifyPrinted(const std::string &printer) override;
    void showIdleStatus() override;
    bool confirmCancel(unsigned count) override;
    void showError(const std::string &text) override;

private:
    COrvexwsApp &m_app;
    ProfileSource m_profile;
    print::ui::PrintBoxes m_boxes;
};

// The view's peripherals in the program: print capture through the spooler; everything else
// answers as not available.
class ProgramPeripherals final : public terminal::ui::HostPeripherals {
public:
    ProgramPeripherals(COrvexwsApp &app, ProgramPrintShell::ProfileSource profile);

    print::CPrtSpool &spooler() { return m_spool; }

    uint16_t RunTransfer(const terminal::ui::TransferJob &job) override { return m_rest.RunTransfer(job); }
    bool RunTransferDialog(const terminal::ui::TransferJob &job) override { return m_rest.RunTransferDialog(job); }
    bool ReceiveBatch(int protocol) override { return m_rest.ReceiveBatch(protocol); }
    bool StartPrintJob(const terminal::EmuData *block) override;
    void WritePrintData(std::span<const uint8_t> bytes) override { m_capture.WriteData(bytes); }
    void EndPrintJob(const terminal::EmuData *block) override { m_capture.EndPrintJob(block != nullptr); }
    bool IsPrinting() const override { return m_capture.IsPrinting(); }
    bool FetchHostFile(const std::string &hostName, std::filesystem::path &local) override
    {
        return m_rest.FetchHostFile(hostName, local);
    }
    bool OpenPicture(const terminal::ui::PictureRequest &request) override { return m_rest.OpenPicture(request); }
    bool ClosePicture(uint32_t number) override { return m_rest.ClosePicture(number); }
    bool Video(int function, std::span<const uint8_t> payload, const std::filesystem::path &file) override
    {
        return m_rest.Video(function, payload, file);
    }
    std::string VideoDrivers() override { return m_rest.VideoDrivers(); }
    std::vector<std::string> Printers() override { return m_rest.Printers(); }
    std::string DefaultPrinter() override { return m_rest.DefaultPrinter(); }
    int AddHardCopy(const QImage &image) override { return m_rest.AddHardCopy(image); }

private:
    ProgramPrintShell m_shell;
    print::CPrtSpool m_spool;
    print::CQWSPrt m_capture;
    terminal::ui::NotAvailablePeripherals m_rest;
};

} // namespace app::ui
