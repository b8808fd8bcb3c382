// The cache's FTX transfer; see FtxHostFileTransfer.h.
#include "print/hostfiles/FtxHostFileTransfer.h"

namespace print::hostfiles {

bool FtxHostFileTransfer::Transfer(const remotegui::HostTransfer &request, std::string &why)
{
    const std::optional<transfer::FtxLink> link = m_linkOf ? m_linkOf() : std::nullopt;
    if (!link) {
        why = "Host files are not available without a connected session (" + request.source + ").";
        return false;
    }
    if (request.mode > uint8_t(transfer::TranslateMode::Windows)) {
        why = "Unknown transfer mode " + std::to_string(request.mode) + " for " + request.source + ".";
        return false;
    }
    const bool receive = request.direction == remotegui::TransferDirection::HostToPc;
    const std::string pcName = receive ? request.target.string() : request.source;
    const std::string hostName = receive ? request.source : request.target.string();
    transfer::QuietTransferOwner owner(transfer::opt::kReplace | transfer::opt::kQuiet);
    // The selector of another host rides in the file requests' host word.
    transfer::CTransferFile engine(*link, owner, receive ? hostName : pcName, receive ? pcName : hostName,
                                   receive ? transfer::CTransferFile::kReceive : transfer::CTransferFile::kSend,
                                   transfer::TranslateMode(request.mode), true, int32_t(request.hostSelector));
    if (engine.Transfer())
        return true;
    std::string message;
    engine.ReportError(false, &message);
    why = message.empty() ? "The transfer of " + request.source + " failed." : message;
    return false;
}

} // namespace print::hostfiles
