// Runs one prepared transfer list: with the FTX progress dialog over the packet protocol, or
// with ZMODEM on a serial line whose host is at its command level (the choice is made once,
// when the runner is made). The terminal's emulation is held while the list runs.
#pragma once

#include "transfer/ui/CTransferDlg.h"

#include <functional>
#include <memory>

namespace transfer {

// What the runner needs of the program around it.
struct SuperFtxHost {
    // Raises (+1) or lowers (-1) the terminal's emulation hold.
    std::function<void(int)> holdEmulation;
    // The ZMODEM route for the list (the option word as the target option); none when ZMODEM
    // is not chosen.
    std::function<uint16_t(TransferList &, uint16_t options)> runZmodem;
    // Asks the host for a report of its state (serial sessions, when the report flag is set).
    std::function<void()> requestHostReport;
    // Whether a list goes the ZMODEM route (asked once per transfer); none: never.
    std::function<bool()> useZmodem;
};

class CSuperFtx {
public:
    // useZmodem: UseZmodemTransfer's answer, asked by the caller once for this transfer.
    CSuperFtx(TransferList &list, TranslateMode mode, uint16_t options, int display, uint64_t total, bool report,
              TransferSession session, TransferPrompts &prompts, SuperFtxHost host, bool useZmodem,
              QWidget *parent = nullptr, int32_t hostFile = 0);
    ~CSuperFtx();
    CSuperFtx(const CSuperFtx &) = delete;
    CSuperFtx &operator=(const CSuperFtx &) = delete;

    uint16_t DoTransfer();
    CTransferDlg *dialog() { return m_dialog.get(); }

private:
    TransferList &m_list;
    uint16_t m_options;
    bool m_report, m_serial;
    SuperFtxHost m_host;
    std::unique_ptr<CTransferDlg> m_dialog;
};

} // namespace transfer
