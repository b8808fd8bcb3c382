#include "platform/namedlock.h"

#include "forked_child.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono;
using platform::NamedLock;
using platform::NamedLockGuard;

namespace {

// Runs of this executable share one runtime folder, so every test names its locks apart.
std::string lockName(const std::string &base)
{
    return base + "-" + std::to_string(::getpid());
}

} // namespace

TEST(NamedLock, TwoHoldersOfOneNameExcludeEachOther)
{
    NamedLock a(lockName("SHMEM_SMPHR")), b(lockName("SHMEM_SMPHR"));
    ASSERT_TRUE(a.tryLock());
    EXPECT_FALSE(b.tryLock());
    a.unlock();
    EXPECT_TRUE(b.tryLock());
    EXPECT_FALSE(a.tryLock());
    b.unlock();
}

TEST(NamedLock, NamesThatLookAlikeStayApart)
{
    const std::string base = lockName("Global");
    NamedLock held(base + "\\Sema");
    ASSERT_TRUE(held.tryLock());
    for (std::string other : {base + "_Sema", base + "%5CSema", base + "\\sema", base + "/Sema"}) {
        NamedLock lock(other);
        EXPECT_TRUE(lock.tryLock()) << other;
    }
}

TEST(NamedLock, RefusesEmptyAndOverlongNames)
{
    EXPECT_THROW(NamedLock(""), std::invalid_argument);
    EXPECT_THROW(NamedLock(std::string(65, 'x')), std::invalid_argument);
    EXPECT_NO_THROW(NamedLock(std::string(64, 'x')));
}

TEST(NamedLock, AnotherProcessSeesTheLockAndGetsItWhenReleased)
{
    const std::string name = lockName("APP_First");
    NamedLock first(name);
    ASSERT_TRUE(first.tryLock());
    ForkedChild child([&](auto say) {
        NamedLock second(name);
        say(second.tryLock() ? "got" : "busy");
        say(second.lockFor(seconds(5)) ? "got" : "timeout");
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.readLine(), "busy");
    first.unlock();
    EXPECT_EQ(child.readLine(), "got");
    EXPECT_EQ(child.wait(), 0);
}

// The fault this guards against: an instance killed while holding a lock would leave every
// other instance waiting for it.
TEST(NamedLock, HolderKilledWithSigkillReleasesTheLock)
{
    const std::string name = lockName("QWS_CONNECT_SEMA");
    ForkedChild child([&](auto say) {
        NamedLock lock(name);
        say(lock.tryLock() ? "holding" : "busy");
        ::pause();
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.readLine(), "holding");

    NamedLock lock(name);
    EXPECT_FALSE(lock.lockFor(milliseconds(50)));
    child.kill9();
    auto start = steady_clock::now();
    EXPECT_TRUE(lock.lockFor(seconds(2)));
    EXPECT_LT(steady_clock::now() - start, milliseconds(500));
}

TEST(NamedLock, WaitsEndOnTimeWhenTheLockStaysTaken)
{
    NamedLock holder(lockName("SMPHR_SHARED_QPFS")), waiter(lockName("SMPHR_SHARED_QPFS"));
    ASSERT_TRUE(holder.tryLock());
    for (auto timeout : {milliseconds(0), milliseconds(30), milliseconds(200)}) {
        auto start = steady_clock::now();
        EXPECT_FALSE(waiter.lockFor(timeout));
        auto waited = steady_clock::now() - start;
        EXPECT_GE(waited, timeout);
        EXPECT_LT(waited, timeout + milliseconds(150)) << timeout.count() << " ms";
    }
}

TEST(NamedLock, WaitEndsSoonAfterTheHolderReleases)
{
    NamedLock holder(lockName("SHAUXMEM_SMPHR")), waiter(lockName("SHAUXMEM_SMPHR"));
    ASSERT_TRUE(holder.tryLock());
    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(50));
        holder.unlock();
    });
    auto start = steady_clock::now();
    EXPECT_TRUE(waiter.lockFor(seconds(5)));
    EXPECT_LT(steady_clock::now() - start, milliseconds(500));
    releaser.join();
}

// The program's semaphores have no owner thread: one object is one semaphore for all threads
// of the process, and any of them may release it.
TEST(NamedLock, OneObjectIsOneSemaphoreForAllThreads)
{
    NamedLock lock(lockName("WININET_SEMA"));
    ASSERT_TRUE(lock.tryLock());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.lockFor(milliseconds(30)); }).join();
    EXPECT_FALSE(otherGotIt);

    std::thread([&] { lock.unlock(); }).join();
    std::thread([&] { otherGotIt = lock.tryLock(); }).join();
    EXPECT_TRUE(otherGotIt);
    lock.unlock();
}

TEST(NamedLock, GuardHoldsForItsScopeOnlyWhenItGotTheLock)
{
    NamedLock lock(lockName("SMPHR_SHARED_SESSIONS")), other(lockName("SMPHR_SHARED_SESSIONS"));
    {
        NamedLockGuard guard(lock, milliseconds(100));
        ASSERT_TRUE(guard.owns());
        EXPECT_FALSE(other.tryLock());
        NamedLockGuard late(other, milliseconds(20));
        EXPECT_FALSE(late);
    }
    EXPECT_TRUE(other.tryLock());
    {
        // A guard that timed out must not release what another holder has.
        NamedLockGuard late(lock, milliseconds(0));
        EXPECT_FALSE(late.owns());
    }
    EXPECT_FALSE(lock.tryLock());
    other.unlock();
}
