// The renderer's progress counters, and the saved copy of them (CPrtPrgStatus) that a nested
// file or page-action replay restores when it ends.
#pragma once

#include <cmath>
#include <cstdint>

namespace print::winprt {

// The progress box's lines: the printer, then what is being printed.
inline constexpr int kProgressPrinterLine = 0, kProgressFileLine = 1;

struct ProgressCounters {
    uint64_t done = 0, total = 0;
    // The percentage last shown; none yet.
    int lastPercent = -1;
    uint64_t start = 0; // a TickCount()
};

class CPrtPrgStatus {
public:
    explicit CPrtPrgStatus(const ProgressCounters &counters) : m_saved(counters) {}
    void Restore(ProgressCounters &counters) const { counters = m_saved; }

private:
    ProgressCounters m_saved;
};

// The new done count of a report, capped at the total.
inline uint64_t AdvanceProgress(const ProgressCounters &c, uint64_t n, bool incremental, bool complete)
{
    const uint64_t done = complete ? c.total : incremental ? c.done + n : n;
    return done < c.total ? done : c.total;
}

inline int ProgressPercent(uint64_t done, uint64_t total)
{
    return total ? int(std::lround(100.0 * double(done) / double(total))) : 0;
}

} // namespace print::winprt
