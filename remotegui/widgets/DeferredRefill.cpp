#include "remotegui/widgets/DeferredRefill.h"

#include <algorithm>

namespace remotegui {

namespace {
// The work takes at most about a tenth of the time while changes keep coming; a small one
// still waits a moment, so that a burst of changes is served by one run.
constexpr int kShareOfTime = 10;
constexpr auto kShortest = std::chrono::milliseconds(20), kLongest = std::chrono::milliseconds(2000);
} // namespace

DeferredRefill::DeferredRefill(std::function<void()> work) : m_work(std::move(work))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { RunNow(); });
}

void DeferredRefill::Request()
{
    if (m_due)
        return;
    m_due = true;
    const auto wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(kShareOfTime * m_lastRun),
                                 kShortest, kLongest);
    m_timer.start(wait);
}

void DeferredRefill::RunNow()
{
    if (!m_due)
        return;
    m_due = false;
    m_timer.stop();
    const auto start = std::chrono::steady_clock::now();
    m_work();
    m_lastRun = std::chrono::steady_clock::now() - start;
}

} // namespace remotegui
