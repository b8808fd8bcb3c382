// The main frame's file-transfer dialog in the program: the two-pane dialog over the frame's
// session, opened with the remembered choices and giving back the confirmed ones, files
// dropped on the main window sent to the remembered host folder, and the lists the host starts
// run with the progress dialog over the main window.
#pragma once

#include "app/wiring/ProgramZmodemList.h"
#include "app/frame/SendDlgChoices.h"
#include "app/peripherals/FtxPeripherals.h"

#include "transfer/ui/CSendDlg.h"

#include <functional>
#include <memory>
#include <optional>

namespace app::ui {

class CMainFrame;

// The choices as the dialog's record: direction is the translation, secondMode the rule for
// existing targets, the file texts the masks, passed[0] and passed[1] the capitals flags.
transfer::SendDlgRecord RecordOf(const SendDlgValues &values);
SendDlgValues ValuesOf(const transfer::SendDlgRecord &record, const SendDlgValues &base);

class ProgramTransferDialog final : public TransferDialog {
public:
    ProgramTransferDialog(CMainFrame &frame, std::function<std::optional<transfer::FtxLink>()> linkOf)
        : m_frame(frame), m_linkOf(std::move(linkOf)), m_zmodem(frame)
    {
    }
    std::optional<SendDlgValues> Run(const SendDlgValues &values, bool hostChanged) override;
    std::optional<SendDlgValues> SendDroppedFiles(const SendDlgValues &values,
                                                  const std::vector<std::string> &files) override;
    // A list the host started, in the form it asked for; the list's result code.
    uint16_t RunHostList(transfer::TransferList &list, const HostListRun &run);

private:
    CMainFrame &m_frame;
    std::function<std::optional<transfer::FtxLink>()> m_linkOf;
    // Opens the dialog over the link with the remembered choices and the network's names.
    std::unique_ptr<transfer::CSendDlg> open(const SendDlgValues &values, const transfer::FtxLink &link, bool maySend,
                                             bool mayReceive, transfer::TransferPrompts &prompts);
    void keep(const transfer::CSendDlg &dialog);

    uint32_t m_rate = 0; // the rate measured last, for the next estimate
    ProgramZmodemList m_zmodem;
};

} // namespace app::ui
