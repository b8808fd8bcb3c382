// The registry of live targets by id, and the handler lookup.
#include "platform/messagetarget.h"

#include "platform/messagequeue.h"
#include "platform/timertable.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<TargetId, MessageTarget *> targets;
    TargetId lastId = 0;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

MessageTarget::MessageTarget(std::span<const MessageHandler> handlers) : m_handlers(handlers)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    // Ids are not reused while the counter has not gone round, so a message posted to a
    // target that died is never delivered to a newer one.
    do
        ++r.lastId;
    while (r.lastId == 0 || r.targets.contains(r.lastId));
    m_id = r.lastId;
    r.targets.emplace(m_id, this);
}

MessageTarget::~MessageTarget()
{
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        r.targets.erase(m_id);
    }
    MessageQueue::instance().removeIf([id = m_id](const Message &m) { return m.target == id; });
    if (m_hadTimers)
        TimerTable::instance().killAll(m_id);
}

bool MessageTarget::setTimer(TimerId timer, std::chrono::milliseconds period)
{
    m_hadTimers = true;
    return TimerTable::instance().set(m_id, timer, period);
}

void MessageTarget::killTimer(TimerId timer) { TimerTable::instance().kill(m_id, timer); }

MessageTarget *MessageTarget::find(TargetId id)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.targets.find(id);
    return it == r.targets.end() ? nullptr : it->second;
}

bool MessageTarget::exists(TargetId id) { return find(id) != nullptr; }

LResult MessageTarget::handle(const Message &m)
{
    for (const MessageHandler &h : m_handlers)
        if (h.id == m.id)
            return h.call(*this, m);
    return 0;
}

} // namespace platform
