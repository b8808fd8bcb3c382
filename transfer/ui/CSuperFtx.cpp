/*
 * Runs one transfer list by a route fixed in the constructor: a CTransferDlg, or the runZmodem
 * callback when ZMODEM is asked for and the callback exists. DoTransfer puts the emulation hold
 * around either one.
 */
#include "transfer/ui/CSuperFtx.h"

namespace transfer {

CSuperFtx::CSuperFtx(TransferList &list, TranslateMode mode, uint16_t options, int display, uint64_t total,
                     bool report, TransferSession session, TransferPrompts &prompts, SuperFtxHost host,
                     bool useZmodem, QWidget *parent, int32_t hostFile)
    : m_list(list), m_options(options), m_report(report), m_serial(session.link.serialLine), m_host(std::move(host))
{
    // m_serial was read in the initialisers, before this move takes the session away.
    if (!useZmodem || !m_host.runZmodem)
        m_dialog = std::make_unique<CTransferDlg>(std::move(session), list, mode, options, display, total, prompts,
                                                  parent, hostFile);
}

CSuperFtx::~CSuperFtx()
{
    // The dialog goes first: its destructor closes the packet socket, so the report is asked for
    // after that.
    m_dialog.reset();
    if (m_serial && m_report && m_host.requestHostReport)
        m_host.requestHostReport();
}

uint16_t CSuperFtx::DoTransfer()
{
    if (m_host.holdEmulation)
        m_host.holdEmulation(+1);
    uint16_t result = 0;
    if (m_dialog) {
        m_dialog->exec();
        result = m_dialog->GetResultCode();
    } else {
        result = m_host.runZmodem(m_list, m_options);
    }
    if (m_host.holdEmulation)
        m_host.holdEmulation(-1);
    return result;
}

} // namespace transfer
