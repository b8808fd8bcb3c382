// The view's peripherals with the FTX engine behind the host-started transfers, the frame's
// transfer dialog and batch receive behind the host's interactive and batch requests, and the
// host files of picture windows (through the host-file cache); everything else goes on to the
// peripherals given (printing), or answers "not available" without them.
#pragma once

#include "terminal/ui/HostPeripherals.h"

#include "transfer/CTransferFile.h"

#include <functional>
#include <optional>

namespace app::ui {

// What the main frame runs for the host's transfer requests that are more than one file.
struct FrameTransfers {
    std::function<bool()> runDialog;       // the two-pane transfer dialog; false when it cannot run
    std::function<bool(int)> receiveBatch; // a batch receive (6 ZMODEM, 4 YMODEM); false: refused
};

class FtxPeripherals final : public terminal::ui::HostPeripherals {
public:
    // linkOf: the session's transfer link, none while no session is connected.
    FtxPeripherals(std::function<std::optional<transfer::FtxLink>()> linkOf, FrameTransfers frame,
                   terminal::ui::HostPeripherals *rest)
        : m_linkOf(std::move(linkOf)), m_frame(std::move(frame)), m_rest(rest ? *rest : m_notAvailable)
    {
    }

    uint16_t RunTransfer(const terminal::ui::TransferJob &job) override;
    // The interactive request opens the dialog on the user's remembered choices, not the names
    // the host gave.
    bool RunTransferDialog(const terminal::ui::TransferJob &) override { return m_frame.runDialog && m_frame.runDialog(); }
    bool ReceiveBatch(int protocol) override { return m_frame.receiveBatch && m_frame.receiveBatch(protocol); }
    bool StartPrintJob(const terminal::EmuData *block) override { return m_rest.StartPrintJob(block); }
    void WritePrintData(std::span<const uint8_t> bytes) override { m_rest.WritePrintData(bytes); }
    void EndPrintJob(const terminal::EmuData *block) override { m_rest.EndPrintJob(block); }
    bool IsPrinting() const override { return m_rest.IsPrinting(); }
    // Through the host-file cache over the session's transfer.
    bool FetchHostFile(const std::string &hostName, std::filesystem::path &local) override;
    bool OpenPicture(const terminal::ui::PictureRequest &request) override { return m_rest.OpenPicture(request); }
    bool ClosePicture(uint32_t number) override { return m_rest.ClosePicture(number); }
    bool Video(int function, std::span<const uint8_t> payload, const std::filesystem::path &file) override
    {
        return m_rest.Video(function, payload, file);
    }
    std::string VideoDrivers() override { return m_rest.VideoDrivers(); }
    std::vector<std::string> Printers() override { return m_rest.Printers(); }
    std::string DefaultPrinter() override { return m_rest.DefaultPrinter(); }
    int AddHardCopy(print::CDib image) override { return m_rest.AddHardCopy(std::move(image)); }

private:
    std::function<std::optional<transfer::FtxLink>()> m_linkOf;
    FrameTransfers m_frame;
    terminal::ui::NotAvailablePeripherals m_notAvailable;
    terminal::ui::HostPeripherals &m_rest;
};

} // namespace app::ui
