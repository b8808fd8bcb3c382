// The queue is a locked deque; a queued call on the application object wakes the main thread's
// event loop, and each such call serves one message, so that Qt's own events (sockets, input,
// paint) interleave with ours.
#include "platform/messagequeue.h"

#include "platform/dispatchorder.h"
#include "platform/messagetarget.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace platform {

namespace detail {
bool onMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void requireMainThread(const char *operation)
{
    if (!QCoreApplication::instance())
        throw std::logic_error(std::string(operation) + " needs a QCoreApplication");
    if (!onMainThread())
        throw std::logic_error(std::string(operation) + " called from a thread other than the main thread");
}
} // namespace detail

MessageQueue &MessageQueue::instance()
{
    static MessageQueue queue;
    return queue;
}

bool postMessage(TargetId target, MessageId id, WParam wParam, LParam lParam, std::vector<uint8_t> data)
{
    if (!MessageTarget::exists(target))
        return false;
    MessageQueue::instance().push(Message{target, id, wParam, lParam, std::move(data)});
    return true;
}

LResult sendMessage(TargetId target, MessageId id, WParam wParam, LParam lParam, std::vector<uint8_t> data)
{
    if (!detail::onMainThread()) {
        char operation[40];
        std::snprintf(operation, sizeof operation, "sendMessage(0x%04X)", unsigned(id));
        detail::requireMainThread(operation);
    }
    MessageTarget *t = MessageTarget::find(target);
    return t ? t->handle(Message{target, id, wParam, lParam, std::move(data)}) : 0;
}

void postQuitMessage(int exitCode) { MessageQueue::instance().quit(exitCode); }

void MessageQueue::push(Message m)
{
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(std::move(m));
    wakeLocked();
}

void MessageQueue::pushTick(TargetId target, TimerId timer)
{
    std::lock_guard lock(m_mutex);
    for (const Message &m : m_waiting)
        if (m.target == target && m.id == WM_TIMER && m.wParam == timer)
            return;
    m_waiting.push_back(Message{target, WM_TIMER, timer, 0, {}});
    wakeLocked();
}

void MessageQueue::quit(int exitCode)
{
    std::lock_guard lock(m_mutex);
    m_quitCode = exitCode;
    // A pump blocked in the event loop must come back to see it.
    wakeLocked();
}

void MessageQueue::wakeLocked()
{
    if (m_wakePending)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw std::logic_error("posting a message needs a QCoreApplication");
    m_wakePending = true;
    // A queued call on the application object runs on the main thread, in whatever loop
    // turns there, a Qt dialog's modal loop included.
    QMetaObject::invokeMethod(app, [] { MessageQueue::instance().dispatchNext(); }, Qt::QueuedConnection);
}

bool MessageQueue::hasWaiting() const
{
    std::lock_guard lock(m_mutex);
    return !m_waiting.empty();
}

std::optional<Message> MessageQueue::peek() const
{
    std::lock_guard lock(m_mutex);
    if (m_waiting.empty())
        return std::nullopt;
    return m_waiting.front();
}

size_t MessageQueue::removeIf(const std::function<bool(const Message &)> &match)
{
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_waiting, match);
}

bool MessageQueue::quitPending() const
{
    std::lock_guard lock(m_mutex);
    return m_quitCode.has_value();
}

std::optional<int> MessageQueue::takeQuit()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_quitCode, std::nullopt);
}

void MessageQueue::setFilter(std::function<bool(const Message &)> filter) { m_filter = std::move(filter); }

bool MessageQueue::admits(const Message &m) const { return !m_filter || m_filter(m); }

void MessageQueue::setReceiveCharFirst(bool on)
{
    std::lock_guard lock(m_mutex);
    m_receiveCharFirst = on;
}

void MessageQueue::dispatchNext()
{
    Message next;
    bool receiveCharFirst;
    {
        std::lock_guard lock(m_mutex);
        m_wakePending = false;
        if (m_waiting.empty())
            return;
        next = std::move(m_waiting.front());
        m_waiting.pop_front();
        receiveCharFirst = m_receiveCharFirst;
        // The rest wait for later rounds, also when this handler runs a nested loop.
        if (!m_waiting.empty())
            wakeLocked();
    }
    ++m_served;
    if (!admits(next))
        return;
    if (auto bound = servedBefore(next.id, receiveCharFirst)) {
        while (auto first = takeFirstUpTo(*bound)) {
            ++m_served;
            if (admits(*first))
                dispatch(*first);
        }
    }
    dispatch(next);
}

std::optional<Message> MessageQueue::takeFirstUpTo(MessageId bound)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->id <= bound) {
            Message m = std::move(*it);
            m_waiting.erase(it);
            return m;
        }
    }
    return std::nullopt;
}

void MessageQueue::dispatch(const Message &m)
{
    // A target destroyed after the post simply misses the message, as a closed window would.
    if (MessageTarget *target = MessageTarget::find(m.target))
        target->handle(m);
}

} // namespace platform
