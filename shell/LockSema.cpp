// The inter-instance lock wait; see LockSema.h.
#include "shell/LockSema.h"

#include "shell/CDebug.h"
#include "shell/CInstanceBlock.h"
#include "shell/ShellStrings.h"

#include "platform/namedlock.h"
#include "platform/resources.h"

namespace app {

// Takes the lock by repeated short timed attempts and serves the user interface between them. Each
// failed attempt leads to one pass that refreshes the wait display, purges dead instances and
// brings the holder's window forward when those are due, then looks for a cancel and pumps one
// message before trying again. On success the own window goes into the shared block, where other
// waiting instances find it through GetLockHwnd.
bool LockSema(platform::NamedLock *lock, LockWaitHost &host, CInstanceBlock *block, bool trace,
              const LockSemaTimes &times)
{
    using clock = std::chrono::steady_clock;
    if (trace)
        CDebug::DbgPrintf(theDebug, "\n----------------------------------------\nLockSema(%p)", static_cast<void *>(lock));
    if (!lock || !host.hasMainFrameWithProfile()) {
        if (trace)
            CDebug::DbgPrintf(theDebug, "\nLockSema(%p)-rc=FALSE - FAILED<<<<<< ", static_cast<void *>(lock));
        return false;
    }
    const auto start = clock::now();
    host.setLockDisplay(true);
    host.clearCancel();
    // This first attempt comes before any display, so a lock that is free at once shows no wait
    // box.
    bool ok = lock->lockFor(times.poll);
    bool waitShown = false, enabledMessages = false;
    auto lastPurge = start, lastHolderCheck = start;
    for (bool first = true; !ok; first = false) {
        const auto now = clock::now();
        if (first)
            enabledMessages = host.enableMessageDialogs();
        if (!waitShown) {
            host.showWait(host.connectionText());
            waitShown = true;
        }
        // The first pass purges at once; later ones wait for purgeEvery, because a pass may come
        // round every few milliseconds.
        if (block && (first || now - lastPurge >= times.purgeEvery)) {
            lastPurge = now;
            block->PurgeDeadInstances();
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
            std::string line(platform::resources::text(ids::kLockWaitSeconds));
            if (const size_t at = line.find("%d"); at != std::string::npos)
                line.replace(at, 2, std::to_string(seconds));
            host.setWaitLine2(line);
        }
        if (block && (first || now - lastHolderCheck >= times.holderCheckEvery)) {
            lastHolderCheck = now;
            const uint32_t holder = block->GetLockHwnd();
            if (holder && holder != host.ownWindow())
                host.forceForeground(holder);
        }
        // Leaving here keeps ok false, since the loop body runs only while the lock is not taken.
        if (host.cancelRequested()) {
            if (trace)
                CDebug::DbgPrintf(theDebug, "\nLockSema(%p)->packert canceled", static_cast<void *>(lock));
            break;
        }
        host.pump();
        ok = lock->lockFor(times.poll);
    }
    if (waitShown)
        host.closeWait();
    // Dialogs that were already on before the wait stay on.
    if (enabledMessages)
        host.disableMessageDialogs();
    if (ok && block)
        block->SetLockHwnd(host.ownWindow());
    host.setLockDisplay(false);
    if (trace)
        CDebug::DbgPrintf(theDebug, "\nLockSema(%p)-bRc=%s", static_cast<void *>(lock), ok ? "TRUE" : "FALSE");
    return ok;
}

} // namespace app
