// The pumps turn the Qt event loop of the main thread; the queue serves its messages from
// inside those rounds (messagequeue.cpp).
#include "platform/messagepump.h"

#include "platform/messagequeue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <deque>

namespace platform {

namespace {

std::deque<std::function<void()>> &mainLoopTasks()
{
    static std::deque<std::function<void()>> tasks;
    return tasks;
}

// A task may run a modal loop of its own; one posted meanwhile waits until it returns.
void runMainLoopTasks(const MessageQueue &queue)
{
    std::deque<std::function<void()>> &tasks = mainLoopTasks();
    while (!tasks.empty() && !queue.quitPending()) {
        const std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        task();
    }
}

} // namespace

void postToMainLoop(std::function<void()> task)
{
    detail::requireMainThread("postToMainLoop");
    mainLoopTasks().push_back(std::move(task));
    // The main loop may be about to wait for an event: it gets one.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

bool pumpMessage()
{
    detail::requireMainThread("pumpMessage");
    MessageQueue &queue = MessageQueue::instance();
    if (queue.quitPending())
        return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !queue.quitPending();
}

bool peekAndPump()
{
    detail::requireMainThread("peekAndPump");
    MessageQueue &queue = MessageQueue::instance();
    if (queue.quitPending())
        return false;
    const uint64_t before = queue.servedCount();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return queue.servedCount() != before && !queue.quitPending();
}

WaitResult pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    detail::requireMainThread("pumpUntil");
    MessageQueue &queue = MessageQueue::instance();
    QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    // Brings the blocked round back when the time is up. A timer may fire a little before the
    // deadline by its own clock, so it is armed again for what is left.
    QTimer alarm;
    alarm.setSingleShot(true);
    alarm.setTimerType(Qt::PreciseTimer);
    for (;;) {
        if (done())
            return WaitResult::Done;
        if (queue.quitPending())
            return WaitResult::Quit;
        if (deadline.hasExpired())
            return WaitResult::TimedOut;
        if (!alarm.isActive())
            alarm.start(std::chrono::milliseconds(deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

int runMessageLoop(const std::function<bool(int count)> &idle)
{
    detail::requireMainThread("runMessageLoop");
    MessageQueue &queue = MessageQueue::instance();
    for (;;) {
        runMainLoopTasks(queue);
        if (idle) {
            for (int count = 0; !queue.hasWaiting() && !queue.quitPending() && idle(count++);) {
                // Sockets and input become messages only when Qt's events are processed, so
                // idle work that asks for more does not starve them.
                const uint64_t served = queue.servedCount();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                if (queue.servedCount() != served)
                    count = 0; // a message came between: idle work starts over
            }
        }
        if (pumpMessage())
            continue;
        std::optional<int> code = queue.takeQuit();
        if (code && queue.admits(Message{0, WM_QUIT, WParam(*code), 0, {}})) {
            mainLoopTasks().clear();
            return *code;
        }
    }
}

} // namespace platform
