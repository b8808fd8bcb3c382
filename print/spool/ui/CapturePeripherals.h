// The terminal view's peripherals with printing: print-on, the printer bytes and print-off go
// to the capture (and from it to the spooler), a screen picture to the spooler as a hard copy
// on the printer the user chooses, the printer list comes from CUPS. Printing ends the
// program's chain: the requests of the links before it (transfers, pictures, video) reach it
// only from a chain without them, and end there.
#pragma once

#include "print/spool/CQWSPrt.h"
#include "print/spool/CupsPrinters.h"
#include "terminal/ui/HostPeripherals.h"

namespace print::ui {

class CapturePeripherals final : public terminal::ui::HostPeripherals {
public:
    CapturePeripherals(CQWSPrt &capture, CPrtSpool &spool, const PrintShell &shell)
        : m_capture(capture), m_spool(spool), m_shell(shell)
    {
    }

    bool StartPrintJob(const terminal::EmuData *block) override
    {
        return m_capture.StartPrintJob(block != nullptr, false);
    }
    void WritePrintData(std::span<const uint8_t> bytes) override { m_capture.WriteData(bytes); }
    void EndPrintJob(const terminal::EmuData *block) override { m_capture.EndPrintJob(block != nullptr); }
    bool IsPrinting() const override { return m_capture.IsPrinting(); }

    uint16_t RunTransfer(const terminal::ui::TransferJob &job) override { return m_rest.RunTransfer(job); }
    bool RunTransferDialog(const terminal::ui::TransferJob &job) override { return m_rest.RunTransferDialog(job); }
    bool ReceiveBatch(int protocol) override { return m_rest.ReceiveBatch(protocol); }
    bool FetchHostFile(const std::string &hostName, const terminal::ui::HostFileInfo &info, uint8_t conversion,
                       std::filesystem::path &local) override
    {
        return m_rest.FetchHostFile(hostName, info, conversion, local);
    }
    std::optional<std::filesystem::path> HostFileCopy(const std::string &hostName) override
    {
        return m_rest.HostFileCopy(hostName);
    }
    bool ReturnHostFile(const std::filesystem::path &local, const std::string &hostName, uint8_t conversion) override
    {
        return m_rest.ReturnHostFile(local, hostName, conversion);
    }
    bool OpenPicture(const terminal::ui::PictureRequest &request) override { return m_rest.OpenPicture(request); }
    bool ClosePicture(uint32_t number) override { return m_rest.ClosePicture(number); }
    bool Video(int function, std::span<const uint8_t> payload, const std::filesystem::path &file) override
    {
        return m_rest.Video(function, payload, file);
    }
    std::string VideoDrivers() override { return m_rest.VideoDrivers(); }
    std::vector<std::string> Printers() override { return CupsPrinterNames(); }
    // The application's printer selection.
    std::string DefaultPrinter() override { return m_shell.currentPrinterName(); }
    // 1 when queued (the spooler prints it later), 0 when the user chose no printer.
    int AddHardCopy(print::CDib image) override;

private:
    CQWSPrt &m_capture;
    CPrtSpool &m_spool;
    const PrintShell &m_shell;
    terminal::ui::ChainEnd m_rest;
};

} // namespace print::ui
