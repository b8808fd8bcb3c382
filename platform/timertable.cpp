// Per-target timers over QObject::startTimer.
#include "platform/timertable.h"

#include "platform/messagequeue.h"

#include <QTimerEvent>

#include <algorithm>

namespace platform {

TimerTable &TimerTable::instance()
{
    detail::requireMainThread("a message timer");
    // Never destroyed: its Qt timers belong to the main thread's event dispatcher, which may be
    // gone by the time static objects are destroyed.
    static TimerTable *table = new TimerTable;
    return *table;
}

bool TimerTable::set(TargetId target, TimerId timer, std::chrono::milliseconds period)
{
    kill(target, timer);
    int qtId = startTimer(std::max(period, std::chrono::milliseconds(1)));
    if (qtId == 0)
        return false;
    m_qtTimers[{target, timer}] = qtId;
    m_owners[qtId] = {target, timer};
    return true;
}

void TimerTable::kill(TargetId target, TimerId timer)
{
    auto it = m_qtTimers.find({target, timer});
    if (it != m_qtTimers.end())
        stop(it);
    MessageQueue::instance().removeIf([&](const Message &m) {
        return m.target == target && m.id == WM_TIMER && m.wParam == timer;
    });
}

void TimerTable::killAll(TargetId target)
{
    auto it = m_qtTimers.lower_bound({target, 0});
    while (it != m_qtTimers.end() && it->first.first == target)
        stop(it++);
}

void TimerTable::stop(std::map<Key, int>::iterator it)
{
    killTimer(it->second);
    m_owners.erase(it->second);
    m_qtTimers.erase(it);
}

void TimerTable::timerEvent(QTimerEvent *event)
{
    auto it = m_owners.find(event->timerId());
    if (it != m_owners.end())
        MessageQueue::instance().pushTick(it->second.first, it->second.second);
}

} // namespace platform
