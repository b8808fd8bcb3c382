// A message target: the stand-in for a window or hidden message window. It has an id that
// messages are posted to, a handler table by message number (a number means one thing per
// receiving class), and timers that post WM_TIMER to it.
//
//     class Frame : public platform::MessageTarget {
//     public:
//         Frame();
//     private:
//         platform::LResult onTimer(const platform::Message &m);
//         static const platform::MessageHandler kHandlers[];
//     };
//     const platform::MessageHandler Frame::kHandlers[] = {
//         platform::handler<&Frame::onTimer>(platform::WM_TIMER),
//     };
//     Frame::Frame() : MessageTarget(kHandlers) {}
#pragma once

#include "platform/message.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class MessageTarget;

struct MessageHandler {
    MessageId id;
    LResult (*call)(MessageTarget &target, const Message &m);
};

namespace detail {
template <class> struct HandlerClass;
template <class C> struct HandlerClass<LResult (C::*)(const Message &)> {
    using type = C;
};
} // namespace detail

// The table entry that sends message `id` to the member function `Handler` of a class derived
// from MessageTarget.
template <auto Handler>
constexpr MessageHandler handler(MessageId id)
{
    using Class = typename detail::HandlerClass<decltype(Handler)>::type;
    return {id, [](MessageTarget &target, const Message &m) -> LResult {
                return (static_cast<Class &>(target).*Handler)(m);
            }};
}

// Made and destroyed on the main thread.
class MessageTarget {
public:
    // The table must outlive the target (a static array of the class, as a rule).
    explicit MessageTarget(std::span<const MessageHandler> handlers);
    // Messages still queued for the target are dropped and its timers killed.
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    TargetId id() const { return m_id; }

    // Posts WM_TIMER (wParam = the timer id) every period; setting an id that runs already
    // restarts it with the new period. Main thread only; false when Qt refuses the timer.
    bool setTimer(TimerId timer, std::chrono::milliseconds period);
    // Stops the timer and drops its tick if one still waits in the queue.
    void killTimer(TimerId timer);

    // The live target of an id, or null. Main thread only (targets are made and destroyed there).
    static MessageTarget *find(TargetId id);
    // Whether a target of that id is alive; any thread.
    static bool exists(TargetId id);

private:
    friend class MessageQueue;
    friend LResult sendMessage(TargetId, MessageId, WParam, LParam, std::vector<uint8_t>);
    // Runs the handler of the message's number; a message without one answers 0.
    LResult handle(const Message &m);

    std::span<const MessageHandler> m_handlers;
    TargetId m_id;
    bool m_hadTimers = false;
};

} // namespace platform
