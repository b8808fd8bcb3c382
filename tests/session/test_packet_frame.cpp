// The packet frame: try tables, time-outs and retries on a fake clock, the cancel rules,
// answers cut, preceded by garbage, from the wrong sender or in error, and the address text.
#include "session_test_support.h"

#include "session/PacketCommands.h"
#include "session/SessionRequests.h"

#include "platform/bytes.h"
#include "platform/messagequeue.h"

#include <sys/socket.h>
#include <unistd.h>

using namespace session;
using namespace sessiontest;

namespace {

TEST(TryPlan, TablesAndTheirAdjustments)
{
    struct Case {
        TryPlanInput in;
        int seconds, tries;
        uint32_t perTryMs;
        uint16_t countDown;
        int connectWait;
    };
    const Case cases[] = {
        // Network: file requests 5 s, others 2 s; the profile's time-out divides into tries.
        {{false, cmd::READ, {}, 32, false, false}, 5, 6, 5000, 30, 32},
        {{false, cmd::WHO, {}, 32, false, false}, 2, 16, 2000, 32, 32},
        {{false, cmd::WHO, {}, 16, false, false}, 2, 8, 2000, 16, 16},
        {{false, cmd::ERASE, {}, 16, false, false}, 5, 3, 5000, 15, 16},
        // A time-out shorter than a try gives no tries at all.
        {{false, cmd::OPEN, {}, 4, false, false}, 5, 0, 5000, 0, 4},
        // TCP: one try of the whole time-out.
        {{false, cmd::START, {}, 32, true, false}, 32, 1, 32000, 32, 32},
        {{false, cmd::WHO, {}, 32, false, true}, 5, 1, 5000, 5, 5},
        // A shorter probe bounds the connection's wait too.
        {{false, cmd::WHO, {}, 32, true, true, 2}, 2, 1, 2000, 2, 2},
        // Serial: wildcard listings get 10 s, the rest 4 s.
        {{true, cmd::DIR_READ, "/u/*.txt", 16, false, false}, 10, 2, 10000, 20, 16},
        {{true, cmd::DIR_READ, "/u/a.txt", 16, false, false}, 4, 4, 4000, 16, 16},
        {{true, cmd::FIND, {}, 32, false, false}, 4, 8, 4000, 32, 32},
        {{true, cmd::START, {}, 16, false, true}, 5, 1, 5000, 5, 5},
        // A probe stays one short try under a longer time-out (the serial host's listing).
        {{true, cmd::DIR_READ, "/:S", 32, false, true}, 5, 1, 5000, 5, 5},
    };
    for (const Case &c : cases) {
        const TryPlan p = computeTryPlan(c.in);
        SCOPED_TRACE(std::string(commandName(c.in.command)) + " timeout " + std::to_string(c.in.profileTimeOut));
        EXPECT_EQ(p.secondsPerTry, c.seconds);
        EXPECT_EQ(p.tries, c.tries);
        EXPECT_EQ(p.perTryWaitMs, c.perTryMs);
        EXPECT_EQ(p.countDownTotal, c.countDown);
        EXPECT_EQ(p.connectWaitSeconds, c.connectWait);
    }
}

TEST(PacketCommands, NamesAndCaption)
{
    EXPECT_EQ(commandName(cmd::SESSIONLIST), "SESSIONLIST");
    EXPECT_EQ(commandName(cmd::CMD_PRS_ERASE), "CMD_PRS_ERASE");
    EXPECT_EQ(commandName(408), "Unknown");
    EXPECT_EQ(packetCaption(cmd::WHO), "Packet #100(0x64)-WHO");
}

class PacketFrame : public WireTest {
protected:
    PacketProfile p = {};
    void SetUp() override
    {
        WireTest::SetUp();
        p = profile(false);
    }
};

TEST_F(PacketFrame, SilenceRunsAllTriesThenAsks)
{
    shell.fake = true;
    p.timeOut = 32;
    host->setDefault(WHO, Reaction::silence());
    shell.answers = {IDRETRY, IDCANCEL};
    const uint64_t start = shell.fakeClock.nowMs();
    CPacketWho who(&p, false);
    EXPECT_FALSE(who.Do());
    ASSERT_TRUE(host->waitForRequests(32, std::chrono::seconds(2)));
    // Two series of 16 tries of 2 seconds; Cancel at the second prompt.
    EXPECT_EQ(host->received(WHO).size(), 32u);
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_NE(shell.boxes[0].find("127.0.0.1:" + std::to_string(host->port())), std::string::npos) << shell.boxes[0];
    EXPECT_NE(shell.boxes[0].find("does not answer"), std::string::npos); // WHO's own text
    EXPECT_TRUE(packetcanceled);
    const uint64_t elapsed = shell.fakeClock.nowMs() - start;
    EXPECT_GE(elapsed, 64000u);
    EXPECT_LT(elapsed, 66000u);
}

TEST_F(PacketFrame, TcpWaitsOneTryAndDoesNotResendOnRetry)
{
    shell.fake = true;
    p = profile(true);
    p.timeOut = 10;
    host->setDefault(START, Reaction::silence());
    shell.answers = {IDRETRY, IDCANCEL};
    const uint64_t began = shell.fakeClock.nowMs();
    CPacketStart start(&p, 3001, 0xFFFF);
    EXPECT_FALSE(start.Do());
    EXPECT_EQ(shell.boxes.size(), 2u);
    // One try of the whole 10 s before each prompt.
    const uint64_t elapsed = shell.fakeClock.nowMs() - began;
    EXPECT_GE(elapsed, 20000u);
    EXPECT_LT(elapsed, 22000u);
    settle();
    // The host has the request already after Retry on the open connection.
    EXPECT_EQ(host->received(START).size(), 1u);
    EXPECT_EQ(host->tcpConnections(), 1u);
}

TEST_F(PacketFrame, NoAnswerWithoutAskingUserOrOnQuickProbe)
{
    shell.fake = true;
    host->setDefault(WHO, Reaction::silence());
    CPacketWho quiet(&p, false);
    quiet.SetAskUser(false);
    EXPECT_FALSE(quiet.Do());
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_TRUE(packetcanceled); // a silent refusal counts as a cancel

    settle(); // the host has every request of the first exchange
    const size_t before = host->received(WHO).size();
    CPacketWho probe(&p, false);
    probe.SetQuickProbe(true);
    EXPECT_FALSE(probe.Do());
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_FALSE(packetcanceled);
    settle();
    EXPECT_EQ(host->received(WHO).size(), before + 1) << "a quick probe tries once";
}

// The developers' test options: the packet failure test fails a series of START without
// sending it (WHO is never asked about), and the START repetition sends try after try without
// waiting for an answer or asking to retry.
TEST_F(PacketFrame, TheTestOptionsFailASeriesUnsentAndRepeatStartWithoutWaiting)
{
    shell.fake = true;
    p.timeOut = 4; // two tries of two seconds
    host->setDefault(START, Reaction::silence());
    host->setDefault(WHO, Reaction::silence());
    shell.optionWord = kOptPacketFailTest;
    shell.answers = {IDYES, IDCANCEL};
    CPacketStart failed(&p, 3001, 0xFFFF);
    EXPECT_FALSE(failed.Do());
    ASSERT_FALSE(shell.boxes.empty());
    EXPECT_EQ(shell.boxes.front(), "Provocar fallo paquete 'CMD_START' ?");
    shell.boxes.clear();
    packetcanceled = false;
    shell.answers = {IDCANCEL};
    CPacketWho who(&p, false);
    EXPECT_FALSE(who.Do());
    EXPECT_EQ(shell.boxes.size(), 1u) << "only the prompt after the tries";
    settle();
    EXPECT_TRUE(host->received(START).empty()) << "the failed series sent nothing";
    EXPECT_EQ(host->received(WHO).size(), 2u);

    shell.optionWord = kOptTestPrompts;
    shell.boxes.clear();
    packetcanceled = false;
    shell.answers = {IDYES};
    const uint64_t began = shell.fakeClock.nowMs();
    CPacketStart repeated(&p, 3001, 0xFFFF);
    EXPECT_FALSE(repeated.Do());
    EXPECT_EQ(shell.boxes, std::vector<std::string>{"Starts Repetition ?"});
    EXPECT_LT(shell.fakeClock.nowMs() - began, 1000u) << "no try waits";
    ASSERT_TRUE(host->waitForRequests(4, std::chrono::seconds(2))) << "the two WHO and the two START";
    EXPECT_EQ(host->received(START).size(), 2u);
}

TEST_F(PacketFrame, StopWithoutSessionFailsWithoutPrompt)
{
    shell.fake = true;
    host->setDefault(STOP, Reaction::silence());
    CPacketStop stop(&p);
    EXPECT_FALSE(stop.Do());
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(PacketFrame, TimeOutBelowOneTryGoesStraightToThePrompt)
{
    shell.fake = true;
    p.timeOut = 1;
    CPacketWho who(&p, false);
    EXPECT_FALSE(who.Do());
    EXPECT_EQ(shell.boxes.size(), 1u);
    settle();
    EXPECT_TRUE(host->received(WHO).empty());
}

TEST_F(PacketFrame, TriesThatFailAtOnceDoNotCancelTheExchange)
{
    // A service socket that refuses every send: each try fails at once. The exchange still
    // runs all its tries, each taking its second, and ends at the prompt, not in a cancel.
    shell.fake = true;
    closeServiceSocket();
    shell.udpSocket = wsock().socket(AF_INET, SOCK_STREAM, 0);
    p.timeOut = 8; // 4 tries of 2 seconds
    shell.answers = {IDCANCEL};
    const uint64_t start = shell.fakeClock.nowMs();
    CPacketWho who(&p, false);
    EXPECT_FALSE(who.Do());
    EXPECT_EQ(shell.boxes.size(), 1u);
    EXPECT_GE(shell.fakeClock.nowMs() - start, 3000u);
}

TEST_F(PacketFrame, AnswersCutIntoPiecesOrAfterGarbageAreFound)
{
    p = profile(true);
    struct Case {
        std::vector<uint8_t> garbage;
        std::vector<size_t> pieces;
    };
    // Garbage that holds a false start of a header, a header cut after 1, 2 and 5 bytes,
    // then single bytes.
    const std::vector<uint8_t> almost{0xCB, 0x07, 0x64, 0x00, 0xCB};
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
        {almost, {3, 1, 2}},
        {{}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {{0x55}, {2, 5, 7, 11}},
        {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, {4, 4, 4, 4, 4, 4, 4}},
    };
    for (const Case &c : cases) {
        Reaction r = Reaction::answer(Record(35).text(0, "SPLIT").u16(33, 399));
        r.garbageBefore = c.garbage;
        r.pieces = c.pieces;
        host->script(WHO, r);
        CPacketWho who(&p, false);
        ASSERT_TRUE(who.Do()) << c.garbage.size();
        EXPECT_EQ(who.name(), "SPLIT");
        // The version is the answer's last field: the whole answer was put together.
        EXPECT_EQ(platform::loadLe16(&who.answerBytes()[33]), 399);
    }
    EXPECT_EQ(host->tcpConnections(), 1u); // one connection served every exchange
}

TEST_F(PacketFrame, ErrorAnswerEndsTheExchange)
{
    host->script(START, Reaction::error(Record(2).u16(0, 5)));
    CPacketStart start(&p, 3001, 0xFFFF);
    EXPECT_FALSE(start.Do());
    ASSERT_EQ(shell.unsupported.size(), 1u);
    EXPECT_NE(shell.unsupported[0].find("START"), std::string::npos);
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(PacketFrame, AnswerFromAnotherSenderIsDropped)
{
    shell.fake = true;
    p.timeOut = 2; // one try
    Reaction r = Reaction::answer(SessionTestHost::defaultAnswer(WHO, {}));
    r.fromOtherPort = true;
    host->setDefault(WHO, r);
    CPacketWho who(&p, false);
    who.SetAskUser(false);
    EXPECT_FALSE(who.Do());
    EXPECT_EQ(who.name(), "");
}

TEST_F(PacketFrame, AnswerLengthBeyondTheBufferIsCutAtTheBuffer)
{
    // Declared and sent: 40 data bytes for WHO's 35-byte buffer; then length 0 for a LIGHT-like
    // empty buffer.
    host->script(WHO, Reaction::answer(Record(40).text(0, "LONG").u8(39, 0xEE)));
    CPacketWho who(&p, false);
    ASSERT_TRUE(who.Do());
    EXPECT_EQ(who.answerLength(), 40u);
    EXPECT_EQ(who.answerBytes().size(), 35u);
    EXPECT_EQ(who.name(), "LONG");
}

TEST_F(PacketFrame, OnlyADottedAddressIsAnAddress)
{
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"server.example", false},
        {"255.255.255.255.", false},
        {"", false},
        // The first 19 characters are the address.
        {"127.0.0.1          garbage", true},
    };
    for (const Case &c : cases) {
        const size_t before = host->received(WHO).size();
        CPacketWho who(&p, false, &c.text);
        EXPECT_EQ(who.Do(), c.valid) << c.text;
        EXPECT_EQ(who.answerError().find("not a dotted") != std::string::npos, !c.valid) << c.text;
        settle();
        EXPECT_EQ(host->received(WHO).size(), before + (c.valid ? 1 : 0)) << c.text;
    }
}

// A handler that runs inside a wait: the user cancels, then something makes another packet.
class CancelThenNest : public platform::MessageTarget {
public:
    explicit CancelThenNest(const PacketProfile &profile);
    bool cancelSeenAfterNesting = false;

private:
    platform::LResult onUser(const platform::Message &)
    {
        packetcanceled = true;
        CPacketSize nested(&m_profile, {});
        cancelSeenAfterNesting = packetcanceled;
        return 0;
    }
    const PacketProfile &m_profile;
    static const platform::MessageHandler kHandlers[];
};
const platform::MessageHandler CancelThenNest::kHandlers[] = {
    platform::handler<&CancelThenNest::onUser>(platform::WM_USER),
};
CancelThenNest::CancelThenNest(const PacketProfile &profile) : MessageTarget(kHandlers), m_profile(profile) {}


TEST_F(PacketFrame, NestedPacketKeepsTheUsersCancel)
{
    Reaction slow = Reaction::answer(SessionTestHost::defaultAnswer(WHO, {}));
    slow.delay = std::chrono::milliseconds(300);
    host->script(WHO, slow);
    CancelThenNest handler(p);
    CPacketWho who(&p, false);
    platform::postMessage(handler.id(), platform::WM_USER);
    EXPECT_FALSE(who.Do());
    EXPECT_TRUE(handler.cancelSeenAfterNesting);
    EXPECT_TRUE(shell.boxes.empty());

    // Without a running exchange a new packet starts clean.
    CPacketSize fresh(&p, {});
    EXPECT_FALSE(packetcanceled);
}

TEST_F(PacketFrame, ProgressCountsDown)
{
    Reaction slow = Reaction::answer(SessionTestHost::defaultAnswer(WHO, {}));
    slow.delay = std::chrono::milliseconds(1100);
    host->script(WHO, slow);
    CPacketWho who(&p, false); // 2 tries of 2 seconds: 4 seconds to count down
    ASSERT_TRUE(who.Do());
    ASSERT_GE(shell.countDowns.size(), 2u);
    EXPECT_EQ(shell.countDowns[0], "4 seconds left");
    EXPECT_EQ(shell.countDowns[1], "3 seconds left");
    ASSERT_FALSE(shell.statusTexts.empty());
    EXPECT_NE(shell.statusTexts[0].find("Looking for the server TESTHOST 127.0.0.1:"), std::string::npos)
        << shell.statusTexts[0];
}

TEST_F(PacketFrame, TheWaitOnASerialLineNamesTheLineAlone)
{
    PacketProfile line = p;
    line.addressText.clear();
    line.serverName = "COM1";
    CPacketWho who(&line, false);
    EXPECT_EQ(who.PacketMsg(), "Looking for the server COM1 ");
}

TEST_F(PacketFrame, AnswersOfOtherCommandsAndStaleAnswersAreNotTaken)
{
    // A WHERE answer in front of the WHO answer is skipped as bytes that start no answer.
    Reaction r = Reaction::answer(Record(35).text(0, "FRESH"));
    r.garbageBefore = SessionTestHost::packet(WHERE, Record(23));
    host->script(WHO, r);
    // An answer left over from an earlier exchange waits in the socket: the flush drops it.
    host->sendDatagram(boundPort(shell.udpSocket), SessionTestHost::packet(WHO, Record(35).text(0, "STALE")));
    settle(20);
    CPacketWho who(&p, false);
    ASSERT_TRUE(who.Do());
    EXPECT_EQ(who.name(), "FRESH");
}

// Cancels the wait when the elapsed time shown reaches a mark.
class CancelAtShell : public TestShell {
public:
    std::string mark;
    void showCountDown(const std::string &text) override
    {
        TestShell::showCountDown(text);
        if (text == mark)
            packetcanceled = true;
    }
};

TEST_F(PacketFrame, EndlessWaitCountsUpUntilCancelled)
{
    CancelAtShell endless;
    endless.fake = true;
    endless.udpSocket = shell.udpSocket;
    endless.mark = "00:00:25";
    setSessionShell(&endless);
    host->setDefault(WHO, Reaction::silence());
    p.timeOut = 4; // 2 tries of 2 seconds, which an endless wait does not count
    CPacketWho who(&p, true);
    EXPECT_FALSE(who.Do());
    setSessionShell(&shell);
    EXPECT_TRUE(endless.boxes.empty());
    ASSERT_FALSE(endless.countDowns.empty());
    EXPECT_EQ(endless.countDowns.front(), "00:00:00");
    EXPECT_EQ(endless.countDowns.back(), "00:00:25");
    settle(20);
    EXPECT_GE(host->received(WHO).size(), 12u);
}

} // namespace
