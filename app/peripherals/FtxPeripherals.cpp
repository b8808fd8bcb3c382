#include "app/peripherals/FtxPeripherals.h"

#include "shell/CDebug.h"
#include "app/peripherals/ProgramCacheNotices.h"
#include "app/peripherals/SessionHostFiles.h"

#include "hostfiles/CDwmCache.h"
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
                                   uint8_t conversion, std::filesystem::path &local)
{
    SessionHostFiles transfer(m_linkOf);
    ProgramCacheNotices notices;
    print::hostfiles::CachedHostFiles files(transfer, notices);
    std::string why;
    const std::optional<std::filesystem::path> got = files.Fetch(hostName, info, conversion, why);
    if (!got) {
        CDebug::TrzPrintf(theDebug, "\nFetchHostFile(%s): %s", hostName.c_str(), why.c_str());
        return false;
    }
    local = *got;
    return true;
}

std::optional<std::filesystem::path> FtxPeripherals::HostFileCopy(const std::string &hostName)
{
    SessionHostFiles transfer(m_linkOf);
    ProgramCacheNotices notices;
    return remotegui::CDwmCache(transfer, notices, -1, 0, false).GetCacheFileName(hostName);
}

bool FtxPeripherals::ReturnHostFile(const std::filesystem::path &local, const std::string &hostName,
                                    uint8_t conversion)
{
    SessionHostFiles transfer(m_linkOf);
    ProgramCacheNotices notices;
    // The cache that fetched it sends it: a text page goes back as text, as it came.
    remotegui::CDwmCache cache(transfer, notices, -1, conversion, false);
    if (cache.TransferFile(local.string(), hostName, remotegui::TransferDirection::PcToHost, nullptr))
        return true;
    CDebug::TrzPrintf(theDebug, "\nReturnHostFile(%s): %s", hostName.c_str(), cache.lastError().c_str());
    return false;
}

} // namespace app::ui
