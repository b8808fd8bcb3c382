#include "platform/othercorethread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

std::vector<int> allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) == 0)
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &set))
                cores.push_back(core);
    return cores;
}

// Pins the calling thread to the given cores for the test's length.
class Pinned {
public:
    explicit Pinned(const std::vector<int> &cores)
    {
        CPU_ZERO(&m_before);
        pthread_getaffinity_np(pthread_self(), sizeof m_before, &m_before);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int core : cores)
            CPU_SET(core, &set);
        EXPECT_EQ(pthread_setaffinity_np(pthread_self(), sizeof set, &set), 0);
    }
    ~Pinned() { pthread_setaffinity_np(pthread_self(), sizeof m_before, &m_before); }

private:
    cpu_set_t m_before;
};

struct Seen {
    std::atomic<int> core{-1};
    std::vector<int> cores;
};

platform::OtherCoreThread recordWhereItRuns(Seen &seen)
{
    return platform::OtherCoreThread([&seen] {
        seen.core = sched_getcpu();
        seen.cores = allowedCores();
    });
}

} // namespace

TEST(OtherCoreThread, BeginsOnAnotherCoreThanItsStartersAndThenMayRunOnAnyOfThem)
{
    const std::vector<int> cores = allowedCores();
    if (cores.size() < 2)
        GTEST_SKIP() << "one core only";
    const std::vector<int> two{cores[0], cores[1]};
    Pinned pinned(two);
    for (int round = 0; round < 20; ++round) {
        Seen seen;
        const int starter = sched_getcpu();
        platform::OtherCoreThread thread = recordWhereItRuns(seen);
        // Busy, as the main thread is while it starts: a thread behind it would wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (seen.core < 0 && std::chrono::steady_clock::now() < until) {
        }
        thread.join();
        EXPECT_NE(seen.core, starter) << "round " << round;
        EXPECT_EQ(seen.cores, two);
    }
}

TEST(OtherCoreThread, AStarterWithOneCoreShares)
{
    const std::vector<int> one{allowedCores().front()};
    Pinned pinned(one);
    Seen seen;
    recordWhereItRuns(seen).join();
    EXPECT_EQ(seen.core, one.front());
    EXPECT_EQ(seen.cores, one);
}

TEST(OtherCoreThread, IsJoinedOnceWhenJoinedMovedOverOrGone)
{
    std::atomic<int> runs{0};
    platform::OtherCoreThread thread([&runs] { ++runs; });
    EXPECT_TRUE(thread.joinable());
    thread.join();
    EXPECT_FALSE(thread.joinable());
    thread.join();
    EXPECT_EQ(runs, 1);
    thread = platform::OtherCoreThread([&runs] { ++runs; });
    // Another moved over a thread still running waits for it first.
    thread = platform::OtherCoreThread([&runs] { ++runs; });
    EXPECT_GE(runs, 2);
    {
        platform::OtherCoreThread gone([&runs] { ++runs; });
    }
    thread.join();
    EXPECT_EQ(runs, 4);
}
