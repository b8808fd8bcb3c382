/*
 * Runs the host's file transfers over the session's link and fetches or returns host files through
 * the local cache. A transfer request is first turned into a list. The frame's runner gets that
 * list when there is one; if it declines, or there is none, the list runs quietly here. Each cache
 * request builds its own transfer, notices and cache objects, so such requests share no state here
 * beyond the function that yields the link.
 */
#include "app/peripherals/FtxPeripherals.h"

#include "shell/CDebug.h"
#include "shell/COptionWords.h"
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
    const HostListRun run{transfer::TranslateMode(job.flags.listingMode), job.flags.transferType, job.flags.subMode,
                          job.callerFlag};
    // Nobody is asked while the list is made or where nobody watches: the host's rule for an
    // existing target holds without its question (which keeps the target), errors go unshown.
    transfer::QuietTransferOwner owner(uint16_t((run.options & ~transfer::opt::kQuery) | transfer::opt::kQuiet));
    const transfer::FtxJob ftx{job.source, job.target, job.direction, owner.optionsWord(), run.mode};
    transfer::TransferList list;
    // A nonzero listing result is the job's answer, and nothing is run then; zero lets the job go
    // on.
    if (const uint16_t failed = transfer::ListingResult(transfer::FillFtxList(*link, owner, ftx, list)))
        return failed;
    if (theDebug.options() & opt::kExtraInfo)
        CDebug::TrzPrintf(theDebug, "\n%u files to be transmitted: %llu bytes", unsigned(list.size()),
                          static_cast<unsigned long long>(list.totalSize()));
    // The runner gets the host's own options word in run, not the quiet one the list was made
    // with. An empty result means it did not take the list, so control falls through to the quiet
    // run.
    if (m_frame.runList)
        if (const std::optional<uint16_t> result = m_frame.runList(list, run))
            return *result;
    return transfer::RunFtxList(*link, owner, list, run.mode);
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
    // The caller's path is written on success alone; after a failure it keeps its old value.
    local = *got;
    return true;
}

std::optional<std::filesystem::path> FtxPeripherals::HostFileCopy(const std::string &hostName)
{
    SessionHostFiles transfer(m_linkOf);
    ProgramCacheNotices notices;
    // This request carries no conversion, so 0 stands where ReturnHostFile passes the caller's.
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
    // The reason is kept in the cache object, so it is read before that goes out of scope.
    CDebug::TrzPrintf(theDebug, "\nReturnHostFile(%s): %s", hostName.c_str(), cache.lastError().c_str());
    return false;
}

} // namespace app::ui
