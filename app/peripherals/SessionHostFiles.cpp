#include "app/peripherals/SessionHostFiles.h"

#include <algorithm>

#include "transfer/FtxServices.h"
#include "transfer/TransferOwner.h"

namespace app::ui {

bool SessionHostFiles::Transfer(const remotegui::HostTransfer &request, std::string &why)
{
    std::optional<transfer::FtxLink> link = m_linkOf();
    if (!link) {
        why = "Host files are not available: no session is connected (" + request.source + ").";
        return false;
    }
    // The host program waits for its command's answer meanwhile, and nobody may be at the
    // screen: a request the host leaves unanswered fails the fetch instead of asking.
    link->packet.askUser = false;
    // Nobody is asked: the cache's copy is replaced, and errors come back as the result.
    transfer::QuietTransferOwner owner(transfer::opt::kReplace | transfer::opt::kQuiet);
    const bool toPc = request.direction == remotegui::TransferDirection::HostToPc;
    const transfer::FtxJob job{request.source, request.target.string(),
                               toPc ? transfer::CTransferFile::kReceive : transfer::CTransferFile::kSend,
                               owner.optionsWord(), transfer::TranslateMode(std::min<uint8_t>(request.mode, 2))};
    const uint16_t result = transfer::RunFtx(*link, owner, job);
    if (result != 0)
        why = "The transfer of the host file " + request.source + " failed (result " + std::to_string(result) + ").";
    return result == 0;
}

} // namespace app::ui
