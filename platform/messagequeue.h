// The main thread's message queue over the Qt event loop. Any thread may post; messages are
// dispatched on the main thread, one per round of the event loop, by whichever loop runs then
// (the program's own pump, a nested wait, or a Qt dialog's modal loop), in the order of
// dispatchorder.h. A quit is a flag beside the queue, seen by the pumps (messagepump.h).
#pragma once

#include "platform/message.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace platform {

// Queues a message for a live target; false when the target does not exist. Any thread.
bool postMessage(TargetId target, MessageId id, WParam wParam = 0, LParam lParam = 0,
                 std::vector<uint8_t> data = {});
// Runs the target's handler now and returns its answer; 0 when the target does not exist.
// Main thread only (std::logic_error otherwise): other threads post.
LResult sendMessage(TargetId target, MessageId id, WParam wParam = 0, LParam lParam = 0,
                    std::vector<uint8_t> data = {});
// Asks the loop that owns the program to end with this exit code. Any thread.
void postQuitMessage(int exitCode);

namespace detail {
// Whether this is the thread of the QCoreApplication.
bool onMainThread();
// Throws std::logic_error naming the operation unless called on the Qt main thread.
void requireMainThread(const char *operation);
} // namespace detail

class MessageQueue {
public:
    static MessageQueue &instance();

    // Whether a message waits (the idle test); any thread.
    bool hasWaiting() const;
    // A copy of the next waiting message, for a handler that defers itself and looks at what
    // comes next.
    std::optional<Message> peek() const;
    // Drops the waiting messages that match, for handlers that discard their queued duplicates;
    // returns how many. The match runs under the queue's lock and must not call the queue.
    size_t removeIf(const std::function<bool(const Message &)> &match);

    bool quitPending() const;
    // Takes the pending quit and returns its exit code (also to discard it, as before a box).
    std::optional<int> takeQuit();

    // Every posted message, and the quit that the main loop takes (as WM_QUIT with the exit
    // code in wParam), passes the filter before it is dispatched; one it refuses is dropped
    // (the application holds back close requests while a cancellable activity runs). None:
    // everything passes. Main thread.
    void setFilter(std::function<bool(const Message &)> filter);
    // Whether the filter lets the message through.
    bool admits(const Message &m) const;
    // See servedBefore (dispatchorder.h).
    void setReceiveCharFirst(bool on);

    // How many posted messages have been taken from the queue so far; lets a pump tell
    // whether a round of the event loop served one. Main thread.
    uint64_t servedCount() const { return m_served; }

private:
    friend bool postMessage(TargetId, MessageId, WParam, LParam, std::vector<uint8_t>);
    friend LResult sendMessage(TargetId, MessageId, WParam, LParam, std::vector<uint8_t>);
    friend void postQuitMessage(int);
    friend class TimerTable;

    MessageQueue() = default;
    void push(Message m);
    // Queues a timer's tick unless one of the same timer waits already, as a busy queue would
    // otherwise pile them up.
    void pushTick(TargetId target, TimerId timer);
    void quit(int exitCode);
    void wakeLocked();
    // One round's work: the next message, with the messages its order rule puts first.
    void dispatchNext();
    std::optional<Message> takeFirstUpTo(MessageId bound);
    void dispatch(const Message &m);

    mutable std::mutex m_mutex;
    std::deque<Message> m_waiting;
    std::optional<int> m_quitCode;
    bool m_wakePending = false;
    bool m_receiveCharFirst = false;
    uint64_t m_served = 0;
    std::function<bool(const Message &)> m_filter;
};

} // namespace platform
