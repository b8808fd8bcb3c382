// The reads that wait in the socket: a read that may wait looks first and then sleeps, so a
// datagram that comes after the look is still its own, and a read that gets none ends at
// its time-out, not at the end of the look.
#include "Loopback.h"

#include "session/StampedReads.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

using namespace session;
using namespace std::chrono;

namespace {

class StampedReadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        receiver = boundLoopback();
        sender = boundLoopback();
        ASSERT_GE(receiver, 0);
        ASSERT_GE(sender, 0);
        ASSERT_NE(reads.setUp(receiver), StampedReads::State::Off) << "the system refused the set-up";
    }
    void TearDown() override
    {
        ::close(receiver);
        ::close(sender);
    }
    static int boundLoopback()
    {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = sessiontest::loopback(0);
        return s >= 0 && ::bind(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0 ? s : -1;
    }
    void send(const char *text) const
    {
        sockaddr_in to{};
        socklen_t length = sizeof to;
        ::getsockname(receiver, reinterpret_cast<sockaddr *>(&to), &length);
        ::sendto(sender, text, std::strlen(text), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }

    StampedReads reads;
    int receiver = -1;
    int sender = -1;
    uint8_t buffer[64] = {};
    std::optional<timespec> arrival;
};

TEST_F(StampedReadsTest, AReadThatMayWaitTakesADatagramThatComesAfterItsLook)
{
    std::thread later([this] {
        std::this_thread::sleep_for(milliseconds(5));
        send("LATE");
    });
    sockaddr_in from{};
    const ssize_t n = reads.read(receiver, buffer, &from, 2000, arrival);
    later.join();
    ASSERT_EQ(n, 4) << "errno " << errno;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 4), "LATE");
    EXPECT_TRUE(arrival.has_value()) << "the kernel stamped it";
}

TEST_F(StampedReadsTest, AReadGetsWhatWaitsAndOnlyLooksWithoutATime)
{
    send("HERE");
    // The socket's time-out is now 2 s: a look that waited would take that long.
    EXPECT_EQ(reads.read(receiver, buffer, nullptr, 2000, arrival), 4);
    const auto start = steady_clock::now();
    EXPECT_EQ(reads.read(receiver, buffer, nullptr, 0, arrival), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_LT(steady_clock::now() - start, seconds(1));
}

TEST_F(StampedReadsTest, AReadThatGetsNothingEndsAtItsTimeOut)
{
    const auto start = steady_clock::now();
    EXPECT_EQ(reads.read(receiver, buffer, nullptr, 30, arrival), -1);
    EXPECT_EQ(errno, EAGAIN);
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(25)) << "it slept, not only looked";
    EXPECT_LT(took, seconds(2));
}

} // namespace
