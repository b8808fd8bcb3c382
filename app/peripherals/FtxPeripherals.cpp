#include "app/peripherals/FtxPeripherals.h"

#include "shell/CDebug.h"
#include "app/peripherals/ProgramCacheNotices.h"
#include "app/peripherals/SessionHostFiles.h"

#include "print/hostfiles/CachedHostFiles.h"
#include "transfer/FtxServices.h"

#include <array>

namespace app::ui {

uint16_t FtxPeripherals::RunTransfer(const terminal::ui::TransferJob &job)
{
    const std::optional<transfer::FtxLink> link = m_linkOf();
    if (!link)
        return terminal::ui::kTransferNotRun;
    // Without the dialog nobody is asked: an existing target is replaced, errors are not shown.
    transfer::QuietTransferOwner owner(transfer::opt::kReplace | transfer::opt::kQuiet);
    const transfer::FtxJob ftx{job.source, job.target, job.direction, owner.optionsWord(),
                               transfer::TranslateMode::None};
    return transfer::RunFtx(*link, owner, ftx);
}

bool FtxPeripherals::FetchHostFile(const std::string &hostName, const terminal::ui::HostFileInfo &info,
                                   std::filesystem::path &local)
{
    SessionHostFiles transfer(m_linkOf);
    ProgramCacheNotices notices;
    print::hostfiles::CachedHostFiles files(transfer, notices);
    std::string why;
    const std::optional<std::filesystem::path> got = files.Fetch(hostName, info, 0, why);
    if (!got) {
        CDebug::TrzPrintf(theDebug, "\nFetchHostFile(%s): %s", hostName.c_str(), why.c_str());
        return false;
    }
    local = *got;
    return true;
}

} // namespace app::ui
