#include "app/ui/FtxPeripherals.h"

#include "transfer/FtxServices.h"

namespace app::ui {

uint16_t FtxPeripherals::RunTransfer(const terminal::ui::TransferJob &job)
{
    const std::optional<transfer::FtxLink> link = m_linkOf();
    if (!link)
        return terminal::ui::NotAvailablePeripherals::kTransferNotAvailable;
    // Without the dialog nobody is asked: an existing target is replaced, errors are not shown.
    transfer::QuietTransferOwner owner(transfer::opt::kReplace | transfer::opt::kQuiet);
    const transfer::FtxJob ftx{job.source, job.target, job.direction, owner.optionsWord(),
                               transfer::TranslateMode::None};
    return transfer::RunFtx(*link, owner, ftx);
}

} // namespace app::ui
