// The view's peripherals with the frame's transfer runner behind the host-started transfers, the
// frame's transfer dialog and batch receive behind the host's interactive and batch requests, and the
// host files of picture windows (through the host-file cache); everything else goes on to the
// peripherals given (pictures, video and printing).
#pragma once

#include "terminal/ui/ForwardingPeripherals.h"

#include "transfer/CTransferFile.h"
#include "transfer/TransferList.h"

#include <functional>
#include <optional>

namespace app::ui {

// How the host asked a list to run: its text translation, the options word (the rule for
// existing targets), the progress dialog's form (0 whole, 1 caption only, 2 hidden with a
// box of its own) and whether the host wants a report of its state when it ends.
struct HostListRun {
    transfer::TranslateMode mode = transfer::TranslateMode::None;
    uint16_t options = transfer::opt::kReplace;
    int display = 0;
    bool report = false;
};

// What the main frame runs for the host's transfer requests.
struct FrameTransfers {
    std::function<bool()> runDialog;       // the two-pane transfer dialog; false when it cannot run
    std::function<bool(int)> receiveBatch; // a batch receive (6 ZMODEM, 4 YMODEM); false: refused
    // The transfer runner with its progress dialog: the list's result code; none when nobody
    // is there to watch or cancel it (an unattended run), and the list then runs quietly.
    std::function<std::optional<uint16_t>(transfer::TransferList &, const HostListRun &)> runList;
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
