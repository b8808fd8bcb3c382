// Every session request and its answer against the test host, over UDP and over TCP.
#include "session_test_support.h"

#include "session/SessionRequests.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

using namespace session;
using namespace sessiontest;

namespace {

// Checks session requests byte by byte. A test fills the profile p, builds a packet from it and
// runs Do() against the test host, then reads the request the host recorded at fixed offsets and
// the values the packet took from the answer. Where no answer is scripted, the host's default one
// comes back. The TEST_P tests run once over UDP and once over TCP, with GetParam() choosing the
// transport of the profile. The last test watches the message loop and runs over TCP alone.
class SessionRequests : public WireTest, public ::testing::WithParamInterface<bool> {
protected:
    bool tcp() const { return GetParam(); }
    PacketProfile p = {};
    void SetUp() override
    {
        WireTest::SetUp();
        p = profile(tcp());
    }
    // Returns the one request of this command. Another count is recorded as a failure but does not
    // stop the test: with none the caller gets an empty Request, because front() on an empty
    // vector is undefined, and with several it gets the first.
    Request only(int16_t command)
    {
        const auto got = host->received(command);
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? Request{} : got.front();
    }
};

// The generator adds the transport to the test name, so a failure shows whether the Udp or the Tcp
// run broke.
INSTANTIATE_TEST_SUITE_P(Transport, SessionRequests, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param) { return param.param ? "Tcp" : "Udp"; });

TEST_P(SessionRequests, WhoCarriesTheClientAndReadsTheServer)
{
    // The name fills bytes 0 to 28 and leaves no room for a terminator. Single bytes follow at 29
    // and 30 and words at 31 and 33, which end the answer at 35.
    host->script(WHO, Reaction::answer(Record(35).text(0, std::string(29, 'N')).u8(29, 0x21).u8(30, 3).u16(31, 5).u16(33, 321)));
    CPacketWho who(&p, false);
    ASSERT_TRUE(who.Do());
    const Request q = only(WHO);
    EXPECT_EQ(q.transport, tcp() ? Transport::Tcp : Transport::Udp);
    EXPECT_EQ(q.mark, 1995);
    // 30 bytes of name, 4 at offset 30, 1 at 34 and two words at 35 and 37 make 39. The length is
    // asserted first because the reads below depend on it.
    ASSERT_EQ(q.length, 39);
    EXPECT_EQ(q.text(0, 30), "WS-ONE");
    EXPECT_EQ(q.u32(30), 0u);
    EXPECT_EQ(q.u8(34), 0);
    EXPECT_EQ(q.u16(35), 32001);
    EXPECT_EQ(q.u16(37), 0x1234);
    // A name that fills its 29 bytes is read as its first 28 characters.
    EXPECT_EQ(who.name(), std::string(28, 'N'));
}

TEST_P(SessionRequests, StartCarriesTheSessionAndReadsTheHost)
{
    p.account = "ABCDEFGH";
    p.password = "secret";
    p.keyboardCode = "SP";
    p.terminalClass = 91;
    p.rows = 25;
    p.cols = 132;
    p.printerClass = 7;
    p.printerNumber = 2;
    p.pageLength = 66;
    p.lineLength = 80;
    p.connectionMode = 5;
    CPacketStart start(&p, 3001, 4100);
    ASSERT_TRUE(start.Do());
    const Request q = only(START);
    // The last field is a word at 59, so the record ends at 61. Bytes 26 and 43 to 53 are not
    // checked here, so a change to them passes unnoticed.
    ASSERT_EQ(q.length, 61);
    EXPECT_EQ(q.u16(0), 3001);
    EXPECT_EQ(q.u16(2), 91);
    EXPECT_EQ(q.u8(4), 25);
    EXPECT_EQ(q.u8(5), 132);
    // An account of 8 characters keeps its terminator in byte 14; the instance follows at 15.
    EXPECT_EQ(q.text(6, 9), "ABCDEFGH");
    EXPECT_EQ(q.u8(14), 0);
    EXPECT_EQ(q.u16(15), 3);
    EXPECT_EQ(q.text(17, 9), "secret");
    EXPECT_EQ(q.u16(27), 0x1234);
    EXPECT_EQ(q.u16(29), 7);
    EXPECT_EQ(q.text(31, 9), "SP");
    EXPECT_EQ(q.u8(40), 2);
    EXPECT_EQ(q.u8(41), 66);
    EXPECT_EQ(q.u8(42), 80);
    // Bytes 54 and 55 both equal the low byte of the 0x1234 found as a word at 27.
    EXPECT_EQ(q.u8(54), 0x34);
    EXPECT_EQ(q.u8(55), 0x34);
    EXPECT_EQ(q.u16(56), 32001);
    EXPECT_EQ(q.u8(58), 5);
    EXPECT_EQ(q.u16(59), 4100);
    const StartAnswer a = start.startAnswer();
    EXPECT_EQ(a.rc, 0);
    EXPECT_EQ(a.hostPort, 4000);
    EXPECT_EQ(a.process, 77);
    EXPECT_EQ(a.systemText, "ORVEX 5.0");
    EXPECT_EQ(a.serialText, "SN-1234");
    EXPECT_EQ(a.level, '2');
    EXPECT_EQ(a.info, 1);
}

TEST_P(SessionRequests, NewStartAppendsIdentifierAndLights)
{
    p.lights = 0x60;
    CPacketNewStart start(&p, 3001, 0xFFFF);
    ASSERT_TRUE(start.Do());
    const Request q = only(NEWSTART);
    // START's 61 bytes grow by 23: ten zero bytes at 61 to 70, the identifier 1 to 6 at 71 to 76,
    // and the lights in the last byte, 83. Bytes 77 to 82 are not checked.
    ASSERT_EQ(q.length, 84);
    for (size_t i = 61; i < 71; ++i)
        EXPECT_EQ(q.u8(i), 0) << i;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(q.u8(71 + i), i + 1);
    EXPECT_EQ(q.u8(83), 0x60);
    EXPECT_EQ(start.startAnswer().process, 77);
}

TEST_P(SessionRequests, StopConnectReconnectAndDwm)
{
    CPacketStop stop(&p);
    ASSERT_TRUE(stop.Do());
    Request q = only(STOP);
    EXPECT_EQ(q.length, 4);
    EXPECT_EQ(q.u16(0), 3);
    EXPECT_EQ(q.u16(2), 77);
    EXPECT_TRUE(stop.hostEnded());

    // Set only now because STOP's four bytes, instance 3 and process 77, do not carry it. CONNECT
    // shows it at byte 8 and RECONNECT at byte 6.
    p.connectionMode = 13;
    CPacketConnect connect(&p, 3002, 4200);
    ASSERT_TRUE(connect.Do());
    q = only(CONNECT);
    ASSERT_EQ(q.length, 11);
    EXPECT_EQ(q.u16(0), 77);
    EXPECT_EQ(q.u16(2), 3002);
    EXPECT_EQ(q.u16(4), 3);
    EXPECT_EQ(q.u16(6), 32001);
    EXPECT_EQ(q.u8(8), 13);
    EXPECT_EQ(q.u16(9), 4200);
    EXPECT_EQ(connect.connectAnswer().hostPort, 4000);

    CPacketReConnect reconnect(&p, 4300);
    ASSERT_TRUE(reconnect.Do());
    q = only(RECONNECT);
    // RECONNECT has CONNECT's fields without the word at offset 2, so its length is 11 - 2 = 9 and
    // each field after the process stands two bytes earlier.
    ASSERT_EQ(q.length, 9);
    EXPECT_EQ(q.u16(0), 77);
    EXPECT_EQ(q.u16(2), 3);
    EXPECT_EQ(q.u16(4), 32001);
    EXPECT_EQ(q.u8(6), 13);
    EXPECT_EQ(q.u16(7), 4300);
    EXPECT_EQ(reconnect.reconnectAnswer().systemText, "ORVEX 5.0");
    EXPECT_EQ(reconnect.reconnectAnswer().level, '2');

    CPacketStartDWM dwm(&p);
    ASSERT_TRUE(dwm.Do());
    EXPECT_EQ(only(START_DWM).length, 2);
    EXPECT_EQ(dwm.rc(), 0);
    EXPECT_EQ(dwm.hostPort(), 4100);
}

TEST_P(SessionRequests, TheRemoteGuisCommandsRightBehindTheStartDwmAnswerStayInTheConnection)
{
    if (!tcp())
        GTEST_SKIP() << "over UDP no connection is handed over";
    // The host's first commands come in the same segment as the answer that hands the
    // connection over; they are the executor's to read.
    const std::vector<uint8_t> commands = {0x83, 0, 0, 0, 40, 0, 0, 0, 1, 2, 3, 4};
    Reaction r = Reaction::answer(Record(4).u16(2, 4100));
    r.rawAfter = commands;
    host->script(START_DWM, r);
    CPacketStartDWM dwm(&p);
    ASSERT_TRUE(dwm.Do());
    EXPECT_EQ(dwm.hostPort(), 4100);
    std::vector<uint8_t> left;
    uint8_t buf[64];
    // The 12 bytes may come in pieces or not be there yet, so what arrives is collected. The limit
    // of 200 rounds turns lost bytes into a failed comparison instead of an endless loop.
    for (int i = 0; i < 200 && left.size() < commands.size(); ++i) {
        const long n = dwm.TcpRecv(buf, sizeof buf);
        if (n > 0)
            left.insert(left.end(), buf, buf + n);
        else
            settle(2);
    }
    EXPECT_EQ(left, commands);
}

TEST_P(SessionRequests, WhereCountsItsEntries)
{
    struct Case {
        size_t answerLength;
        size_t entries;
    };
    // An entry takes 23 bytes. An answer that is not empty but shorter than that still counts as
    // one entry, as with 1 and 22. Longer ones count whole entries only: 50 bytes give 2 and the 4
    // left over are ignored.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{22, 1}, Case{23, 1}, Case{46, 2}, Case{50, 2}}) {
        Record r(c.answerLength);
        // The last field written is four bytes at 19 and ends at 23, so shorter records stay zero
        // and only their length matters.
        if (c.answerLength >= 23)
            r.u16(0, 3001).u16(2, 3299).u16(17, 99).u32(19, 0x0100007F);
        host->script(WHERE, Reaction::answer(r));
        CPacketWhere where(&p, false);
        ASSERT_TRUE(where.Do()) << c.answerLength;
        EXPECT_EQ(where.entries().size(), c.entries) << c.answerLength;
        if (c.answerLength >= 23) {
            EXPECT_EQ(where.entries()[0].process, 99);
            EXPECT_EQ(where.entries()[0].ownAddress, 0x0100007Fu);
        }
    }
    // Six exchanges have been recorded by now, one for each case, so only() would fail on the
    // count.
    const Request q = host->received(WHERE).front();
    ASSERT_EQ(q.length, 16);
    EXPECT_EQ(q.u16(0), 2);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(q.u8(8 + i), i + 1);
    EXPECT_EQ(q.u16(14), 0x1234);
}

TEST_P(SessionRequests, LightNeverWaitsAndSizeReadsItsCode)
{
    CPacketLight light(&p, 0x40);
    ASSERT_TRUE(light.Do(false));
    // Do can return before the host has read the request, so the test waits for it to be recorded.
    // Calling only() at once could find nothing.
    ASSERT_TRUE(host->waitForRequests(1, std::chrono::seconds(2)));
    const Request q = only(LIGHT);
    ASSERT_EQ(q.length, 5);
    EXPECT_EQ(q.u16(0), 3);
    EXPECT_EQ(q.u16(2), 77);
    EXPECT_EQ(q.u8(4), 0x40);
    EXPECT_TRUE(shell.boxes.empty());

    host->script(SIZE, Reaction::answer(Record(2).u16(0, 3)));
    CPacketSize size(&p, {132, 43});
    ASSERT_TRUE(size.Do());
    const Request s = only(SIZE);
    EXPECT_EQ(s.u16(0), 77);
    EXPECT_EQ(s.u8(2), 132);
    EXPECT_EQ(s.u8(3), 43);
    EXPECT_EQ(size.rc(), 3);
}

TEST_P(SessionRequests, SessionListReadsItsEntries)
{
    CPacketSessionList list(&p);
    ASSERT_TRUE(list.Do());
    const Request q = only(SESSIONLIST);
    ASSERT_EQ(q.length, 43);
    EXPECT_EQ(q.text(0, 30), "WS-ONE");
    EXPECT_EQ(q.u16(33), 32001);
    EXPECT_EQ(q.u8(35), 1);
    EXPECT_EQ(q.u16(41), 0x1234);
    EXPECT_EQ(list.serverVersion(), 320);
    // Asserted, not just expected, because the lines below index both entries.
    ASSERT_EQ(list.sessions().size(), 2u);
    EXPECT_EQ(list.sessions()[0].account, "ALICE");
    EXPECT_EQ(list.sessions()[1].program, "EDIT");
    EXPECT_EQ(list.sessions()[1].process, 78);
    EXPECT_EQ(list.sessions()[1].instance, 2);
}

TEST_P(SessionRequests, SessionListRefusesACountItsListCannotHold)
{
    // A list length of 0 with entries, then 3 entries in 48 bytes: both refused; the third
    // answer is sound and taken.
    Reaction r = Reaction::answer(Record(38).u16(34, 2).u16(36, 0));
    // defaultAnswer takes a request as well, and an empty one is enough here.
    Request none;
    const auto bad = SessionTestHost::packet(SESSIONLIST, Record(38 + 48).u16(34, 3).u16(36, 48));
    const auto good = SessionTestHost::packet(SESSIONLIST, SessionTestHost::defaultAnswer(SESSIONLIST, none));
    r.rawAfter = bad;
    // The order matters: the sound packet must come behind both refused ones, or the exchange
    // would end before it met them.
    r.rawAfter.insert(r.rawAfter.end(), good.begin(), good.end());
    host->script(SESSIONLIST, r);
    CPacketSessionList list(&p);
    ASSERT_TRUE(list.Do());
    EXPECT_EQ(list.sessions().size(), 2u);
    // The reason for the refusal can still be read after the good answer was taken.
    EXPECT_NE(list.answerError().find("do not fit"), std::string::npos) << list.answerError();
    // A single request shows that a refused answer is dropped and the wait goes on, with nothing
    // sent again.
    EXPECT_EQ(host->received(SESSIONLIST).size(), 1u);
}

TEST_P(SessionRequests, ExecWithoutTextIsTheHeadAlone)
{
    CPacketExecORVEXApp bare(&p, "", 9, "", "SECOND");
    ASSERT_TRUE(bare.Do());
    Request q = only(CMD_EXEC_ORVEX);
    // The words at 20 and 22 end the head at 24. The first of them is the length of the text, 0
    // here, so nothing follows.
    ASSERT_EQ(q.length, 24);
    EXPECT_EQ(q.u16(0), 77);
    EXPECT_EQ(q.text(11, 8), ""); // no second name without a first
    EXPECT_EQ(q.u16(20), 0);
    EXPECT_EQ(q.u16(22), 9);
    EXPECT_EQ(bare.result(), 42);

    CPacketExecORVEXApp full(&p, "run.sh", 1, "FIRSTNAMEX", "SECOND");
    ASSERT_TRUE(full.Do());
    // This is the second request of the same command, so the last one recorded is taken instead of
    // calling only().
    q = host->received(CMD_EXEC_ORVEX).back();
    // The text travels with its terminator: 6 characters and a zero make 7, the same number the
    // word at 20 holds.
    ASSERT_EQ(q.length, 24 + 7);
    // The name has 10 characters and is cut to 8, in bytes 2 to 9, which leaves byte 10 for the
    // terminator.
    EXPECT_EQ(q.text(2, 8), "FIRSTNAM");
    EXPECT_EQ(q.u8(10), 0);
    EXPECT_EQ(q.text(11, 8), "SECOND");
    EXPECT_EQ(q.u16(20), 7);
    EXPECT_EQ(q.text(24, 7), "run.sh");
}

// Over TCP an answer whose head was read has its rest read at once: no round of the message
// loop (in the program, a paint of the window) comes while the rest waits in the socket.
using TcpAnswers = WireTest;

TEST_F(TcpAnswers, TheRestOfAnAnswerIsReadWithoutARoundOfTheMessageLoopBefore)
{
    PacketProfile p = profile(true);
    int pumps = 0, whileTheRestWaited = 0;
    // Runs on rounds of the message loop and looks at what the service socket holds at that
    // moment. Without a socket or without waiting bytes there is nothing to judge.
    shell.onPump = [&] {
        ++pumps;
        const int s = CPacket::serviceSocket();
        int readable = 0;
        if (s < 0 || ::ioctl(s, FIONREAD, &readable) != 0 || readable == 0)
            return;
        // What waits starts with an answer's head (the mark after the command), or it
        // is the rest of one.
        uint8_t head[6] = {};
        // MSG_PEEK leaves the bytes in place for the exchange itself, and MSG_DONTWAIT keeps the
        // hook from blocking. The mark is compared from bytes 2 and 3, low byte first. Fewer than
        // 6 waiting bytes count as the rest of an answer.
        const bool atHead = readable >= 6 && ::recv(s, head, sizeof head, MSG_PEEK | MSG_DONTWAIT) == 6 &&
                            (head[2] | head[3] << 8) == uint16_t(kMark);
        whileTheRestWaited += !atHead;
    };
    // The host answers at once, so the head and the rest are there together.
    for (int i = 0; i < 5; ++i) {
        CPacketNewStart start(&p, 3001, 0xFFFF);
        ASSERT_TRUE(start.Do()) << i;
    }
    // Without a single pump the zero below would prove nothing.
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(whileTheRestWaited, 0);
}

} // namespace
