// The wait for a lock shared by all instances (connection set-up, disconnection): the program
// stays responsive, a wait display can be cancelled, the holder's window is brought forward,
// and instances that are gone are purged from the shared block. A lock whose holder died is
// free by itself, so the wait never claims a lock it has not taken.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {
class NamedLock;
}

namespace app {

class CInstanceBlock;

// What the wait needs of the windows; the windows layer fills it.
class LockWaitHost {
public:
    virtual ~LockWaitHost() = default;
    virtual bool hasMainFrameWithProfile() = 0;
    virtual std::string connectionText() { return {}; }
    // The cancellable wait display: shown on the first pass, its second line updated.
    virtual void showWait(const std::string &) {}
    virtual void setWaitLine2(const std::string &) {}
    virtual void closeWait() {}
    // The user pressed the display's button.
    virtual bool cancelRequested() { return false; }
    // Lets one waiting message through.
    virtual void pump() {}
    virtual uint32_t ownWindow() { return 0; }
    virtual void forceForeground(uint32_t) {}
    // The application's cancel flag, cleared before the wait.
    virtual void clearCancel() {}
    // The caller's own message dialog (a session's progress box) shows that a lock is awaited.
    virtual void setLockDisplay(bool on) { (void)on; }
    // Message dialogs switched on for the wait; false when they were on already (and stay so).
    virtual bool enableMessageDialogs() { return false; }
    virtual void disableMessageDialogs() {}
};

struct LockSemaTimes {
    std::chrono::milliseconds poll{10};
    std::chrono::milliseconds purgeEvery{1000};
    std::chrono::milliseconds holderCheckEvery{5000};
};

// True when the lock was taken (this instance then holds it and is recorded as its holder);
// false when the user cancelled or there is no main frame with a profile.
bool LockSema(platform::NamedLock *lock, LockWaitHost &host, CInstanceBlock *block, bool trace,
              const LockSemaTimes &times = {});

} // namespace app
