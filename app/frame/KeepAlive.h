// The keep-alive clock of a host session: the time of the last host traffic, and the rule that
// says when a quiet session needs a report sent to keep the host's line alive.
#pragma once

#include <cstdint>

namespace app::ui {

class KeepAlive {
public:
    // interval: milliseconds ("KeepAlive" minutes x 60000); 0 never asks for a report.
    void SetInterval(uint32_t intervalMs) { m_intervalMs = intervalMs; }
    uint32_t interval() const { return m_intervalMs; }

    // Data sent to or received from the host.
    void NoteTraffic(uint64_t nowMs) { m_lastTraffic = nowMs; }

    // The idle check while a session is connected: true when a report is due, which counts
    // as traffic. The first check of a session only starts the clock.
    bool Check(uint64_t nowMs);

private:
    uint32_t m_intervalMs = 0;
    uint64_t m_lastTraffic = 0; // 0: no traffic seen yet
};

} // namespace app::ui
