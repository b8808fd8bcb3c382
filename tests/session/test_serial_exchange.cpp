// The packet exchange over a serial line: the request leaves in the line's carrier, the host's
// answer comes back in it. The carrier here plays the host: it answers, stays silent, asks for
// patience, resynchronises or keeps sending characters, on the fake clock.
#include "SerialHostCarrier.h"
#include "TestShell.h"

#include "session/CPacket.h"
#include "session/FileRequests.h"
#include "session/PacketCommands.h"
#include "session/SessionRequests.h"

#include "platform/bytes.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"

#include <gtest/gtest.h>

namespace sessiontest {
namespace {

using session::CPacket;
using Reply = SerialHostCarrier::Reply;

class SerialExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        session::setSessionShell(&shell);
        shell.fake = true;
        shell.links = session::kLinkSerial;
        shell.serial = &line;
        session::packetcanceled = false;
        line.answerData.assign(session::CPacketStart::kAnswerSize, 0);
        values.timeOut = session::kUseTableTimeOut; // the serial table: 4 tries of 4 seconds
    }
    void TearDown() override
    {
        while (platform::peekAndPump()) {
        }
        session::setSessionShell(nullptr);
    }
    uint64_t now() { return shell.fakeClock.nowMs(); }

    TestShell shell;
    SerialHostCarrier line{shell.fakeClock, 300};
    session::PacketProfile values;
};

TEST_F(SerialExchange, TheAnswerComesBackInTheCarrier)
{
    line.answerData[0] = 0; // rc 0
    line.answerData[4] = 41; // process
    line.replies = {Reply::Answer};
    session::CPacketStart start(&values, 0, 0);
    ASSERT_TRUE(start.Do());
    EXPECT_EQ(start.startAnswer().process, 41);
    ASSERT_EQ(line.requests.size(), 1u);
    // The whole request: header and the record.
    EXPECT_EQ(platform::loadLe16(line.requests[0].data()), uint16_t(session::cmd::START));
    EXPECT_EQ(platform::loadLe16(&line.requests[0][2]), uint16_t(CPacket::kMark));
    EXPECT_EQ(line.requests[0].size(), CPacket::kHeaderSize + session::CPacketStart::kRequestSize);
    EXPECT_EQ(line.levels, std::vector<int>{4}); // from the statistics
    EXPECT_EQ(line.recordedGood, 1);
    EXPECT_TRUE(line.failedLevels.empty());
    // The terminal is muted for the exchange and only for it.
    EXPECT_EQ(line.mutes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(SerialExchange, FailedTriesAreRecordedAndSentAgainAtTheLevelTheyGive)
{
    struct Case {
        const char *name;
        std::deque<Reply> replies;
        bool answered;
        size_t requests;
        std::vector<int> levels;
        uint64_t atMostMs; // the whole exchange on the fake clock
    };
    const Case cases[] = {
        {"silence on every try", {}, false, 4, {4, 3, 2, 1}, 4 * 4000 + 500},
        {"answered on the third try", {Reply::Silence, Reply::Silence, Reply::Answer}, true, 3, {4, 3, 2}, 2 * 4000 + 1000},
        {"an answer of another request is not this one's", {Reply::OtherCommand, Reply::Answer}, true, 2, {4, 3},
         4000 + 1000},
        // A resynchronised carrier lost the request: the try ends at once and sends again.
        {"resynchronised", {Reply::Resync, Reply::Resync, Reply::Answer}, true, 3, {4, 3, 2}, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        line.requests.clear();
        line.levels.clear();
        line.failedLevels.clear();
        line.recordedGood = 0;
        line.replies = c.replies;
        session::CPacketStart start(&values, 0, 0);
        const uint64_t began = now();
        EXPECT_EQ(start.Do(), c.answered);
        EXPECT_LE(now() - began, c.atMostMs);
        EXPECT_EQ(line.requests.size(), c.requests);
        EXPECT_EQ(line.levels, c.levels);
        EXPECT_EQ(line.failedLevels.size(), c.requests - (c.answered ? 1 : 0));
        EXPECT_EQ(line.recordedGood, c.answered ? 1 : 0);
        EXPECT_TRUE(shell.boxes.empty()); // no retry prompt on a serial line
    }
}

TEST_F(SerialExchange, WritesGoAtLevelZero)
{
    line.answerData.assign(4, 0);
    line.replies = {Reply::Silence, Reply::Answer};
    session::CPacketWrite write(&values);
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(write.setBlock(1, bytes));
    EXPECT_TRUE(write.Do());
    // The first try at level 0, the next at the level the failure gave.
    EXPECT_EQ(line.levels, (std::vector<int>{0, 0}));
}

TEST_F(SerialExchange, APendingAnswerDoesNotCountAgainstTheTriesButCannotHoldTheExchangeForEver)
{
    line.replies = {Reply::Pending, Reply::Pending, Reply::Pending, Reply::Answer};
    session::CPacketStart start(&values, 0, 0);
    EXPECT_TRUE(start.Do()); // four tries; the pending ones from the second on did not count
    EXPECT_EQ(line.requests.size(), 4u);

    // A host that never stops asking for patience.
    line.requests.clear();
    line.replies = std::deque<Reply>(1000, Reply::Pending);
    session::CPacketStart endless(&values, 0, 0);
    EXPECT_FALSE(endless.Do());
    EXPECT_LT(line.requests.size(), 30u);
}

TEST_F(SerialExchange, CharactersStillArrivingExtendTheWaitAFewTimesOnly)
{
    values.timeOut = 4; // one try of 4 seconds
    line.replies = {Reply::Chatter};
    session::CPacketStart start(&values, 0, 0);
    const uint64_t began = now();
    EXPECT_FALSE(start.Do());
    const uint64_t waited = now() - began;
    EXPECT_GT(waited, 2 * 4000u); // extended
    EXPECT_LT(waited, 20 * 4000u); // but not without end
}

TEST_F(SerialExchange, ALostLineOrAMissingCarrierFailsAtOnce)
{
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "line lost" : "no carrier");
        line.connected = !lost;
        line.withCarrier = lost;
        line.requests.clear();
        line.replies = {Reply::Answer};
        session::CPacketStart start(&values, 0, 0);
        const uint64_t began = now();
        EXPECT_FALSE(start.Do());
        EXPECT_FALSE(start.Do(true)); // a send alone fails as well
        EXPECT_TRUE(line.requests.empty());
        EXPECT_LT(now() - began, 100u);
    }
}

TEST_F(SerialExchange, TheCancelEndsTheWait)
{
    line.replies = {Reply::Silence};
    session::CPacketStart start(&values, 0, 0);
    const uint64_t began = now();
    shell.fakeClock.beforeIdle = [&] {
        if (now() - began > 1500)
            session::packetcanceled = true;
    };
    EXPECT_FALSE(start.Do());
    EXPECT_LT(now() - began, 2500u);
    EXPECT_EQ(line.requests.size(), 1u);
    shell.fakeClock.beforeIdle = nullptr;
    session::packetcanceled = false;
}

} // namespace
} // namespace sessiontest
