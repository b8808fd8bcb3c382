// Work that follows a stream of changes, done once for many of them: a host fills a menu or
// a list one item per command, and redoing the whole of it after each would make every item
// dearer than the one before. A change asks for the work; it runs once the time since the
// first change not yet served has grown to a multiple of what the last run took, so its share
// of the time stays the same however large the work grows. A reader that needs the result
// runs it at once.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace remotegui {

class DeferredRefill {
public:
    explicit DeferredRefill(std::function<void()> work);

    // A change: the work is due.
    void Request();
    // The work, now, when it is due.
    void RunNow();
    // The work is done otherwise: it is no longer due.
    void Cancel()
    {
        m_due = false;
        m_timer.stop();
    }

private:
    std::function<void()> m_work;
    QTimer m_timer;
    bool m_due = false;
    std::chrono::steady_clock::duration m_lastRun{};
};

} // namespace remotegui
