// The timers of all message targets: Qt timers on the main thread whose ticks are queued as
// WM_TIMER for their target. Used through MessageTarget::setTimer and killTimer.
#pragma once

#include "platform/message.h"

#include <QObject>

#include <chrono>
#include <map>
#include <utility>

namespace platform {

class TimerTable : public QObject {
public:
    // Main thread only.
    static TimerTable &instance();

    bool set(TargetId target, TimerId timer, std::chrono::milliseconds period);
    void kill(TargetId target, TimerId timer);
    void killAll(TargetId target);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    using Key = std::pair<TargetId, TimerId>;
    void stop(std::map<Key, int>::iterator it);

    std::map<Key, int> m_qtTimers;
    std::map<int, Key> m_owners;
};

} // namespace platform
