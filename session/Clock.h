// Time as the session wire sees it: a millisecond count and a way to let time pass while
// waiting for a socket. Waits, try tables and time-outs read only this, so tests run them on
// a fake clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace session {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual uint64_t nowMs() = 0;
    // Lets up to `slice` pass, returning early when the socket (if not -1) becomes readable.
    virtual void idle(std::chrono::milliseconds slice, int socket) = 0;
    // Time passes by itself, so a read may wait in the socket instead of in idle.
    virtual bool runsByItself() const { return false; }
};

// The monotonic clock of the system; idle waits in poll.
class SteadyClock final : public Clock {
public:
    uint64_t nowMs() override;
    void idle(std::chrono::milliseconds slice, int socket) override;
    bool runsByItself() const override { return true; }
};

} // namespace session
