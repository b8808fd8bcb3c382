// The view's peripherals with the FTX engine behind the host-started transfers, the frame's
// transfer dialog and batch receive behind the host's interactive and batch requests, and the
// host files of picture windows (through the host-file cache); everything else goes on to the
// peripherals given (pictures, video and printing).
#pragma once

#include "terminal/ui/ForwardingPeripherals.h"

#include "transfer/CTransferFile.h"

#include <functional>
#include <optional>

namespace app::ui {

// What the main frame runs for the host's transfer requests that are more than one file.
struct FrameTransfers {
    std::function<bool()> runDialog;       // the two-pane transfer dialog; false when it cannot run
    std::function<bool(int)> receiveBatch; // a batch receive (6 ZMODEM, 4 YMODEM); false: refused
};

class FtxPeripherals final : public terminal::ui::ForwardingPeripherals {
public:
    // linkOf: the session's transfer link, none while no session is connected.
    FtxPeripherals(std::function<std::optional<transfer::FtxLink>()> linkOf, FrameTransfers frame,
                   terminal::ui::HostPeripherals &rest)
        : ForwardingPeripherals(rest), m_linkOf(std::move(linkOf)), m_frame(std::move(frame))
    {
    }

    uint16_t RunTransfer(const terminal::ui::TransferJob &job) override;
    // The interactive request opens the dialog on the user's remembered choices, not the names
    // the host gave.
    bool RunTransferDialog(const terminal::ui::TransferJob &) override { return m_frame.runDialog && m_frame.runDialog(); }
    bool ReceiveBatch(int protocol) override { return m_frame.receiveBatch && m_frame.receiveBatch(protocol); }
    // Through the host-file cache over the session's transfer.
    bool FetchHostFile(const std::string &hostName, const terminal::ui::HostFileInfo &info, uint8_t conversion,
                       std::filesystem::path &local) override;
    std::optional<std::filesystem::path> HostFileCopy(const std::string &hostName) override;
    bool ReturnHostFile(const std::filesystem::path &local, const std::string &hostName, uint8_t conversion) override;

private:
    std::function<std::optional<transfer::FtxLink>()> m_linkOf;
    FrameTransfers m_frame;
};

} // namespace app::ui
