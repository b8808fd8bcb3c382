// The main thread's message queue: order rule, posts from other threads, nested pumps and
// quitting, timers, sent messages.
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/messagetarget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr MessageId WM_KEYDOWN = 0x0100;
constexpr MessageId WM_EDITPASTE = WM_USER + 2593;
constexpr MessageId WM_TCPSVRSOCKET = WM_USER + 2601;
constexpr MessageId WM_PRIVATE = WM_USER + 10;

struct Seen {
    MessageId id;
    WParam wParam;
    bool operator==(const Seen &) const = default;
};

// Records what it gets; a test adds behaviour through `onMessage`.
class Recorder : public MessageTarget {
public:
    Recorder();

    std::vector<Seen> seen;
    std::vector<uint8_t> lastData;
    std::function<LResult(const Message &)> onMessage;

private:
    LResult record(const Message &m)
    {
        seen.push_back({m.id, m.wParam});
        lastData = m.data;
        return onMessage ? onMessage(m) : 0;
    }

    static const MessageHandler kHandlers[];
};

const MessageHandler Recorder::kHandlers[] = {
    handler<&Recorder::record>(WM_KEYDOWN),      handler<&Recorder::record>(WM_TIMER),
    handler<&Recorder::record>(WM_COMMNOTIFY),   handler<&Recorder::record>(WM_COPYDATA),
    handler<&Recorder::record>(WM_RECEIVECHAR),  handler<&Recorder::record>(WM_EDITPASTE),
    handler<&Recorder::record>(WM_TCPSVRSOCKET), handler<&Recorder::record>(WM_CLOSEREQUEST),
    handler<&Recorder::record>(WM_PRIVATE),
};

Recorder::Recorder() : MessageTarget(kHandlers) {}

class Messages : public ::testing::Test {
protected:
    void TearDown() override
    {
        MessageQueue &q = MessageQueue::instance();
        q.setFilter({});
        q.setReceiveCharFirst(false);
        q.removeIf([](const Message &) { return true; });
        q.takeQuit();
    }

    // Pumps until the target has seen n messages.
    static void pumpUntilSeen(const Recorder &r, size_t n)
    {
        ASSERT_EQ(pumpUntil([&] { return r.seen.size() >= n; }, 2s), WaitResult::Done)
            << "saw " << r.seen.size() << " of " << n << " messages";
    }
};

struct OrderCase {
    const char *name;
    bool receiveCharFirst;
    std::vector<MessageId> posted;
    std::vector<int> served; // indexes into `posted`
};

const OrderCase kOrderCases[] = {
    {"a key posted after a socket event goes first", false, {WM_RECEIVECHAR, WM_KEYDOWN}, {1, 0}},
    {"a socket event behind a key stays behind it", false, {WM_KEYDOWN, WM_RECEIVECHAR}, {0, 1}},
    {"a paste behind a socket event waits for it", false, {WM_RECEIVECHAR, WM_EDITPASTE}, {0, 1}},
    {"a socket event goes before an earlier paste", false, {WM_EDITPASTE, WM_RECEIVECHAR}, {1, 0}},
    {"serial data waits for a timer posted after it", false, {WM_COMMNOTIFY, WM_TIMER}, {1, 0}},
    {"serial data does not wait for a socket event", false, {WM_COMMNOTIFY, WM_RECEIVECHAR}, {0, 1}},
    {"receive-first: serial data waits for a socket event", true, {WM_COMMNOTIFY, WM_RECEIVECHAR}, {1, 0}},
    {"receive-first: a later socket event goes before an earlier one", true, {WM_RECEIVECHAR, WM_RECEIVECHAR}, {1, 0}},
    {"a socket close lets everything below go first, in its order", false,
     {WM_TCPSVRSOCKET, WM_RECEIVECHAR, WM_TIMER, WM_EDITPASTE}, {1, 2, 0, 3}},
    {"messages below the notifications keep their order", false,
     {WM_CLOSEREQUEST, WM_TIMER, WM_KEYDOWN, WM_PRIVATE}, {0, 1, 2, 3}},
    {"two socket events keep their order", false, {WM_RECEIVECHAR, WM_KEYDOWN, WM_RECEIVECHAR}, {1, 0, 2}},
};

TEST_F(Messages, NotificationsWaitForTheMessagesBelowThem)
{
    for (const OrderCase &c : kOrderCases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        MessageQueue::instance().setReceiveCharFirst(c.receiveCharFirst);
        for (size_t i = 0; i < c.posted.size(); ++i)
            ASSERT_TRUE(postMessage(r.id(), c.posted[i], i));
        pumpUntilSeen(r, c.posted.size());
        std::vector<Seen> expected;
        for (int i : c.served)
            expected.push_back({c.posted[i], WParam(i)});
        EXPECT_EQ(r.seen, expected);
    }
}

TEST_F(Messages, PostsFromOtherThreadsArriveOnTheMainThreadInTheirOrder)
{
    constexpr int kThreads = 4, kEach = 200;
    Recorder r;
    bool allOnMain = true;
    r.onMessage = [&](const Message &) {
        allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        return 0;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                postMessage(r.id(), WM_PRIVATE, WParam(t) << 16 | WParam(i));
        });
    pumpUntilSeen(r, kThreads * kEach);
    for (auto &th : threads)
        th.join();
    EXPECT_TRUE(allOnMain);
    std::vector<int> next(kThreads, 0);
    for (const Seen &s : r.seen) {
        int t = int(s.wParam >> 16), i = int(s.wParam & 0xFFFF);
        EXPECT_EQ(i, next[t]++) << "thread " << t;
    }
}

TEST_F(Messages, PostingToAGoneTargetFailsAndItsQueuedMessagesAreDropped)
{
    auto gone = std::make_unique<Recorder>();
    TargetId id = gone->id();
    ASSERT_TRUE(postMessage(id, WM_PRIVATE));
    gone.reset();
    EXPECT_FALSE(postMessage(id, WM_PRIVATE));
    EXPECT_FALSE(MessageQueue::instance().hasWaiting());
    EXPECT_EQ(sendMessage(id, WM_PRIVATE), 0);

    Recorder fresh;
    EXPECT_NE(fresh.id(), id) << "an id is not handed out again";
}

TEST_F(Messages, NestedPumpServesPostedMessagesInsideAHandler)
{
    Recorder r;
    int depth = 0, deepest = 0;
    WaitResult nested{};
    r.onMessage = [&](const Message &m) -> LResult {
        deepest = std::max(deepest, ++depth);
        if (m.wParam == 1) {
            postMessage(r.id(), WM_PRIVATE, 2);
            nested = pumpUntil([&] { return r.seen.size() == 2; }, 2s);
        }
        --depth;
        return 0;
    };
    postMessage(r.id(), WM_PRIVATE, 1);
    pumpUntilSeen(r, 2);
    EXPECT_EQ(nested, WaitResult::Done);
    EXPECT_EQ(deepest, 2) << "the second message runs inside the first one's wait";
}

TEST_F(Messages, NestedPumpStopsAtAQuitAndLeavesItForTheMainLoop)
{
    Recorder r;
    std::vector<WaitResult> waits;
    r.onMessage = [&](const Message &) -> LResult {
        std::thread quitter([] { postQuitMessage(7); });
        waits.push_back(pumpUntil([] { return false; }, 5s));
        // A second wait inside the same handler must not swallow the quit either.
        waits.push_back(pumpUntil([] { return false; }, 5s));
        EXPECT_FALSE(peekAndPump());
        EXPECT_FALSE(pumpMessage());
        quitter.join();
        return 0;
    };
    postMessage(r.id(), WM_PRIVATE);
    EXPECT_EQ(runMessageLoop(), 7);
    EXPECT_EQ(waits, (std::vector{WaitResult::Quit, WaitResult::Quit}));
    EXPECT_FALSE(MessageQueue::instance().quitPending()) << "the main loop took it";
}

TEST_F(Messages, AMainLoopTaskRunsOnlyOnceTheWaitThatPostedItHasReturned)
{
    Recorder r;
    std::vector<std::string> ran;
    r.onMessage = [&](const Message &m) -> LResult {
        if (m.wParam != 1)
            return 0;
        postToMainLoop([&] {
            ran.push_back("first");
            // Posted while a task runs (a modal box's loop, say): after it.
            postToMainLoop([&] {
                ran.push_back("third");
                postQuitMessage(5);
            });
            ran.push_back("first done");
        });
        postToMainLoop([&] { ran.push_back("second"); });
        // The handler waits, pumping, for a message that comes after the post.
        postMessage(r.id(), WM_PRIVATE, 2);
        EXPECT_EQ(pumpUntil([&] { return r.seen.size() == 2; }, 5s), WaitResult::Done);
        EXPECT_TRUE(ran.empty()) << "a task ran inside the wait";
        return 0;
    };
    postMessage(r.id(), WM_PRIVATE, 1);
    EXPECT_EQ(runMessageLoop(), 5);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first done", "second", "third"}));
}

TEST_F(Messages, MainLoopTasksLeftAtTheEndOfTheLoopAreDropped)
{
    bool ran = false;
    postQuitMessage(2);
    postToMainLoop([&] { ran = true; });
    EXPECT_EQ(runMessageLoop(), 2);
    // A later loop does not run it either.
    Recorder r;
    r.onMessage = [](const Message &) -> LResult {
        postQuitMessage(3);
        return 0;
    };
    postMessage(r.id(), WM_PRIVATE);
    EXPECT_EQ(runMessageLoop(), 3);
    EXPECT_FALSE(ran);
}

TEST_F(Messages, WaitEndsWhenTheTimeIsUp)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pumpUntil([] { return false; }, 30ms), WaitResult::TimedOut);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 30ms);
    EXPECT_LT(took, 1s);
}

TEST_F(Messages, MainLoopRunsIdleWorkOnlyWhileNothingWaits)
{
    Recorder r;
    std::vector<int> idleCounts;
    bool idleSawWaiting = false;
    auto idle = [&](int count) {
        idleSawWaiting = idleSawWaiting || MessageQueue::instance().hasWaiting();
        idleCounts.push_back(count);
        if (count == 2 && r.seen.empty())
            postMessage(r.id(), WM_PRIVATE); // ends this idle phase
        if (!r.seen.empty() && count == 1)
            postQuitMessage(3);
        return true;
    };
    EXPECT_EQ(runMessageLoop(idle), 3);
    EXPECT_FALSE(idleSawWaiting);
    EXPECT_EQ(idleCounts, (std::vector{0, 1, 2, 0, 1}));
}

TEST_F(Messages, IdleWorkThatAsksForMoreStillLetsQtEventsIn)
{
    const auto start = std::chrono::steady_clock::now();
    QTimer::singleShot(5ms, [] { postQuitMessage(4); });
    int calls = 0;
    auto busyIdle = [&](int) {
        ++calls;
        return std::chrono::steady_clock::now() - start < 2s;
    };
    EXPECT_EQ(runMessageLoop(busyIdle), 4);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << calls << " idle calls kept the timer out";
}

TEST_F(Messages, FilterDropsRefusedMessagesAndCanHoldBackAQuit)
{
    Recorder r;
    int quitsRefused = 0;
    MessageQueue::instance().setFilter([&](const Message &m) {
        if (m.id == WM_QUIT && quitsRefused == 0) {
            ++quitsRefused;
            postMessage(r.id(), WM_PRIVATE, 2); // the loop goes on and serves this
            return false;
        }
        return m.id != WM_CLOSEREQUEST;
    });
    r.onMessage = [&](const Message &m) -> LResult {
        postQuitMessage(int(m.wParam));
        return 0;
    };
    postMessage(r.id(), WM_CLOSEREQUEST, 9);
    postMessage(r.id(), WM_PRIVATE, 1);
    EXPECT_EQ(runMessageLoop(), 2);
    EXPECT_EQ(r.seen, (std::vector<Seen>{{WM_PRIVATE, 1}, {WM_PRIVATE, 2}}));
}

TEST_F(Messages, AQtModalLoopServesTheQueueToo)
{
    Recorder r;
    QEventLoop modal;
    r.onMessage = [&](const Message &) -> LResult {
        modal.quit();
        return 0;
    };
    postMessage(r.id(), WM_PRIVATE);
    QTimer::singleShot(2s, &modal, [&] { modal.exit(1); });
    EXPECT_EQ(modal.exec(), 0);
    EXPECT_EQ(r.seen.size(), 1u);
}

TEST_F(Messages, TimersTickUntilKilled)
{
    Recorder r;
    ASSERT_TRUE(r.setTimer(7, 5ms));
    ASSERT_TRUE(r.setTimer(8, 5ms));
    pumpUntilSeen(r, 6);
    r.killTimer(7);
    r.killTimer(8);
    size_t ticks = r.seen.size();
    for (const Seen &s : r.seen) {
        EXPECT_EQ(s.id, WM_TIMER);
        EXPECT_TRUE(s.wParam == 7 || s.wParam == 8) << s.wParam;
    }
    pumpUntil([] { return false; }, 30ms);
    EXPECT_EQ(r.seen.size(), ticks) << "no tick after killTimer";
}

TEST_F(Messages, SettingARunningTimerAgainRestartsItWithTheNewPeriod)
{
    Recorder r;
    ASSERT_TRUE(r.setTimer(2, 5ms));
    ASSERT_TRUE(r.setTimer(2, 10s));
    pumpUntil([] { return false; }, 40ms);
    EXPECT_TRUE(r.seen.empty()) << "the 5 ms period is gone";
    ASSERT_TRUE(r.setTimer(2, 5ms));
    pumpUntilSeen(r, 2);
    r.killTimer(2);
}

TEST_F(Messages, KillingATimerDropsItsWaitingTick)
{
    Recorder r;
    ASSERT_TRUE(r.setTimer(1, 1ms));
    MessageQueue &q = MessageQueue::instance();
    auto tickWaits = [&] {
        auto next = q.peek();
        return next && next->id == WM_TIMER;
    };
    ASSERT_EQ(pumpUntil(tickWaits, 2s), WaitResult::Done);
    size_t ticks = r.seen.size();
    r.killTimer(1);
    EXPECT_FALSE(q.hasWaiting());
    pumpUntil([] { return false; }, 20ms);
    EXPECT_EQ(r.seen.size(), ticks);
}

TEST_F(Messages, ADestroyedTargetsTimersStop)
{
    auto r = std::make_unique<Recorder>();
    ASSERT_TRUE(r->setTimer(1, 1ms));
    pumpUntilSeen(*r, 1);
    r.reset();
    EXPECT_EQ(pumpUntil([] { return MessageQueue::instance().hasWaiting(); }, 20ms), WaitResult::TimedOut);
}

TEST_F(Messages, SentMessagesRunAtOnceAndMayNest)
{
    Recorder a, b;
    // a asks b, which asks a again: each send returns its handler's answer, innermost first.
    a.onMessage = [&](const Message &m) -> LResult {
        return m.wParam == 0 ? 1 : 10 * sendMessage(b.id(), WM_PRIVATE, m.wParam - 1) + 1;
    };
    b.onMessage = [&](const Message &m) -> LResult { return 10 * sendMessage(a.id(), WM_PRIVATE, m.wParam) + 2; };
    EXPECT_EQ(sendMessage(a.id(), WM_PRIVATE, 2), 12121);
    EXPECT_EQ(a.seen.size(), 3u);
    EXPECT_FALSE(MessageQueue::instance().hasWaiting()) << "a send does not go through the queue";

    const std::string text = "Quilledit:Run:LS";
    sendMessage(b.id(), WM_COPYDATA, 0, 0, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(std::string(b.lastData.begin(), b.lastData.end()), text);
}

TEST_F(Messages, SentMessageMayDestroyATargetWhoseMessagesWait)
{
    Recorder killer;
    auto victim = std::make_unique<Recorder>();
    TargetId victimId = victim->id();
    postMessage(victimId, WM_PRIVATE);
    killer.onMessage = [&](const Message &) -> LResult {
        victim.reset();
        return 0;
    };
    sendMessage(killer.id(), WM_PRIVATE);
    postMessage(killer.id(), WM_PRIVATE);
    pumpUntilSeen(killer, 2);
    EXPECT_FALSE(MessageTarget::exists(victimId));
}

TEST_F(Messages, SendingFromAnotherThreadIsRefused)
{
    Recorder r;
    std::string error;
    std::thread([&] {
        try {
            sendMessage(r.id(), WM_PRIVATE);
        } catch (const std::logic_error &e) {
            error = e.what();
        }
    }).join();
    EXPECT_NE(error.find("other than the main thread"), std::string::npos) << error;
    EXPECT_TRUE(r.seen.empty());
}

} // namespace
