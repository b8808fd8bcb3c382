// The window-manager link: the host's command frames go through the engine's collector into
// the executor, and its answer frames come out as bytes, checked against golden frames of an
// independent writer (golden/rwm_frames.py) and against the frame layout read back here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "RwmHostFrames.h"
#include "TerminalTestSupport.h"
#include "platform/bytes.h"
#include "terminal/CRwmp.h"
#include "terminal/EmuCommands.h"

namespace terminal {
namespace {

using namespace terminal::test;

// The whole file is read as binary. A file that cannot be opened gives empty Bytes, so the
// comparison then fails as a mismatch and not as an open error.
Bytes golden(const char *name)
{
    std::ifstream in(std::string(ORVEXWS_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What the host reads off a serial line: ESC, byte | 0x80 stands for the byte.
Bytes unstuff(const Bytes &wire)
{
    Bytes out;
    // The pair 1B BF yields 3F, and `++i` steps over its second byte. An ESC that ends the input
    // has no partner and is copied as it stands.
    for (size_t i = 0; i < wire.size(); ++i)
        out.push_back(wire[i] == 0x1B && i + 1 < wire.size() ? uint8_t(wire[++i] & 0x7F) : wire[i]);
    return out;
}

// Being both the host and the packet waiter, one object can be handed to CRwmp and to SendPacket,
// and records what either side is told. Its lists and counters pile up over a test; only `wire`
// and `writes` are cleared by Link::exchange.
struct FakeHost : RwmpHost, RwmPacketWaiter {
    Bytes wire;
    std::vector<size_t> writes;
    RwmLink linkKind = RwmLink::Network;
    uint64_t now = 5000;
    // Empty unless a test sets it. A new or changed screen size puts a notice in front of the
    // answer, which would upset the tests that expect exactly one answer.
    std::optional<RwmScreen> screen;
    // Reading a name that was never counted creates it with 0, so a test can compare a counter
    // without checking that it exists.
    std::map<std::string, int> calls;
    std::vector<int> signals;
    std::vector<int32_t> moved;
    uint8_t address = 0;
    unsigned percent = 0;

    // `wire` joins all the bytes while `writes` keeps the size of each call, so a test can tell
    // one write of a frame from a header and data sent apart.
    bool EmulationSend(std::span<const uint8_t> b) override
    {
        wire.insert(wire.end(), b.begin(), b.end());
        writes.push_back(b.size());
        return true;
    }
    RwmLink link() const override { return linkKind; }
    uint64_t tickMs() const override { return now; }
    // Time moves only here and in DelayPumping. A test can therefore measure a wait exactly by
    // comparing `now` before and after, and nothing really sleeps.
    void SleepMs(uint32_t ms) override { now += ms; }
    void DelayPumping(uint32_t ms) override { now += ms; }
    // The count doubles as the window number: the first open returns 1, the second 2.
    int32_t OpenChild(std::span<const uint8_t, 16>) override { return ++calls["open"]; }
    void KillChildren() override { ++calls["kill"]; }
    int SelectChild(int32_t, int) override { return ++calls["select"], 0; }
    int ShowChildUpdated(int32_t, int) override { return ++calls["update"], 0; }
    int RefreshWnd(int32_t) override { return ++calls["refresh"], 0; }
    int MoveChild(int32_t w, int, int) override { moved.push_back(w); return 0; }
    int HideChild(int32_t) override { return ++calls["hide"], 0; }
    // Window 3 alone is registered; the GETSTAT checks in WindowNumbersAndFixedAnswers depend on
    // that number.
    bool IsRegistered(int32_t w) const override { return w == 3; }
    std::optional<RwmScreen> OutputScreen() const override { return screen; }
    uint8_t ownAddressFirstByte() const override { return address; }
    bool TransferProgress(unsigned p) override { percent = p; return true; }
    void DisconnectSession() override { ++calls["disconnect"]; }
    void PacketSignal(int code) override { signals.push_back(code); }
};

// The engine's collector in front of the executor, as the view wires them.
struct ExecutorView : EmuView {
    CRwmp &rwmp;
    explicit ExecutorView(CRwmp &r) : rwmp(r) {}
    void PutChar(uint8_t) override {}
    void ExecCommand(int command, EmuData &d) override
    {
        // The executor gets exactly one frame: the header and as many data bytes as the length at
        // offset 8 says. `first` requires that many bytes to be present, so the collector must
        // have the frame complete before the command is executed.
        if (command == WM_CMD)
            rwmp.Execute(std::span(d.bytes()).first(kRwmHeader + d.u16(8)));
    }
    void FlushOutput(bool) override {}
    bool PostMessage(EmuMessage &) override { return true; }
    void QueueHeldMessage(uint32_t, int, const EmuData &) override {}
};

// The order of the members matters: `rwmp` keeps `host` and `view` keeps `rwmp`, so each must be
// built after what it refers to. Each test gets a new fixture, and so a link whose next expected
// frame number is 0.
struct Link : ::testing::Test {
    test::TestHost engineHost;
    EmuClass emu{test::wy99gtTable(), engineHost};
    FakeHost host;
    CRwmp rwmp{host};
    ExecutorView view{rwmp};

    // The host's bytes in, what the work station sent out.
    Bytes exchange(const Bytes &in)
    {
        // Clearing first means the result holds only what this input caused. `moved`, `signals`
        // and `calls` are left alone, so checks on those count from the start of the test.
        host.wire.clear();
        host.writes.clear();
        emu.Emulate(in, &view);
        return host.wire;
    }
    static std::vector<Answer> answers(const Bytes &wire)
    {
        // A wrong check word is reported but does not stop the test, so the caller still gets the
        // frames to compare.
        std::vector<Answer> out = readAnswers(wire);
        for (const Answer &a : out)
            EXPECT_EQ(a.check, 0) << "check word of an answer with code " << int(a.code);
        return out;
    }
    Answer one(const Bytes &in)
    {
        // Fatal assertions need a void function, so a wrong count is only reported here. With no
        // answer at all a default Answer is returned, which keeps `front()` off an empty vector.
        const std::vector<Answer> all = answers(exchange(in));
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Answer{} : all.front();
    }
    // Frames from `next` on up to (not including) `seqnr`, as a host that numbers on would send them.
    void advance(uint8_t next, uint8_t seqnr)
    {
        // The uint8_t counter wraps, so advance(8, 0) sends 8 to 255, 248 frames, and ends with 0
        // as the next number. Equal arguments send nothing. kRwmNotAck keeps these frames
        // unanswered.
        for (; next != seqnr; ++next)
            exchange(hostFrame(next, rwmINIT, {}, kRwmNotAck));
    }
    // The frame runs in its turn: it is answered with an ACK and moves a window.
    void expectRunsInTurn(uint8_t seqnr)
    {
        // `moved` also holds the moves made earlier in the test, so the growth by one is checked
        // and not the total.
        const size_t before = host.moved.size();
        EXPECT_EQ(one(hostFrame(seqnr, rwmMOVE, le16s({4, 1, 1}))).code, rwmAck) << int(seqnr);
        EXPECT_EQ(host.moved.size(), before + 1) << int(seqnr);
    }
};

// A damaged frame must not use up its number. After the NAK the host sends number 0 again, intact,
// and that one has to be acknowledged and run; `moved` then holds window 1 once.
TEST_F(Link, BrokenCheckGetsNakAndLeavesTheNumber)
{
    Bytes broken = hostFrame(0, rwmMOVE, le16s({1, 2, 3}));
    // One bit is flipped after the frame was built, so the content no longer matches its check
    // word.
    broken[12] ^= 0x40;
    EXPECT_EQ(exchange(broken), golden("rwm_nak.bin"));
    EXPECT_TRUE(host.moved.empty());
    EXPECT_EQ(one(hostFrame(0, rwmMOVE, le16s({1, 2, 3}))).code, rwmAck);
    EXPECT_EQ(host.moved, std::vector<int32_t>{1});
}

// A new link expects 0, yet a configuration frame numbered 5 is accepted and moves the count, so 6
// is next. The limited values themselves are fixed by the golden file.
TEST_F(Link, ConfigurationTakesTheHostsNumberAndIsLimited)
{
    EXPECT_EQ(exchange(hostFrame(5, rwmCFG, le16s({3000, 100, 0, 0, 0, 0x1234}))), golden("rwm_cfg_ack.bin"));
    expectRunsInTurn(6);
}

// A host that missed the answer sends the same frame again. It must get the same bytes back
// without a second move, and the repeat must not advance the count: after 7 twice, 8 is in turn.
TEST_F(Link, RepeatedFrameGetsTheStoredAnswerAndRunsOnce)
{
    advance(0, 7);
    const Bytes first = exchange(hostFrame(7, rwmMOVE, le16s({4, 1, 1})));
    EXPECT_EQ(exchange(hostFrame(7, rwmMOVE, le16s({4, 1, 1}))), first);
    EXPECT_EQ(host.moved.size(), 1u);
    expectRunsInTurn(8);
}

// After 255 the next number is 0, so a repeated 255 is "the one before" only when counted modulo
// 256. A plain comparison would see a jump and answer with a configuration frame.
TEST_F(Link, RepeatAcrossTheWrapIsAResendNotAResync)
{
    advance(0, 255);
    const Bytes first = exchange(hostFrame(255, rwmMOVE, le16s({4, 1, 1})));
    EXPECT_EQ(exchange(hostFrame(255, rwmMOVE, le16s({4, 1, 1}))), first);
    EXPECT_EQ(host.moved.size(), 1u);
    EXPECT_TRUE(host.signals.empty());
    expectRunsInTurn(0);
}

// Number 7 is due and 9 arrives. The frame is not run; the answer is a configuration frame
// numbered 0, the waiting packet sender is woken with 0, and both sides count from 0 again, as the
// last check shows.
TEST_F(Link, FrameOutOfOrderResynchronises)
{
    rwmp.SendPacket(Bytes{1, 2}, 0, &host); // a packet waiter to wake
    advance(0, 7);
    const Answer config = one(hostFrame(9, rwmMOVE, le16s({4, 1, 1})));
    EXPECT_EQ(config.code, rwmConfig);
    EXPECT_EQ(config.seqnr, 0);
    // Twelve bytes of data: two 16-bit values, one 32-bit value and two more 16-bit values, each
    // with its low byte first.
    Bytes defaults = le16s({2000, 2000});
    for (const Bytes &part : {le32s({0x00025753}), le16s({59, 0xFFFF})})
        defaults.insert(defaults.end(), part.begin(), part.end());
    EXPECT_EQ(config.data, defaults);
    EXPECT_TRUE(host.moved.empty());
    EXPECT_EQ(host.signals, std::vector<int>{0});
    EXPECT_EQ(one(hostFrame(0, rwmINIT)).code, rwmAck);
}

// Silence does not mean the frame was dropped: the window is moved and the number is used up, so 1
// is next.
TEST_F(Link, NotAckRunsAndAdvancesSilently)
{
    EXPECT_TRUE(exchange(hostFrame(0, rwmMOVE, le16s({2, 1, 1}), kRwmNotAck)).empty());
    EXPECT_EQ(host.moved.size(), 1u);
    expectRunsInTurn(1);
}

// Number 3 is due and 200 arrives, which would make other commands resynchronise. The disconnect
// still runs, and its ACK carries the expected 3 and not the 200 received.
TEST_F(Link, DisconnectIgnoresTheNumber)
{
    advance(0, 3);
    const Answer a = one(hostFrame(200, rwmDISCONNECT));
    EXPECT_EQ(host.calls["disconnect"], 1);
    EXPECT_EQ(a.code, rwmAck);
    EXPECT_EQ(a.seqnr, 3);
}

TEST_F(Link, DataBufferLimits)
{
    EXPECT_EQ(one(hostFrame(0, rwmREADBUF, le32s({0, 10}))).rc, 101) << "no buffer";
    EXPECT_EQ(one(hostFrame(1, rwmGETBUF, le32s({0xFFFFFFFFu}))).rc, 3) << "beyond the cap";
    EXPECT_EQ(one(hostFrame(2, rwmGETBUF, le32s({10000}))).rc, 0);
    // The host fills the buffer, then reads it back.
    uint8_t seqnr = 3;
    // Five blocks of 2000 bytes take the numbers 3 to 7. The pattern repeats every 251 bytes,
    // which does not divide 2000, so the second block starts with 243 and a block put at the wrong
    // offset shows.
    for (uint32_t offset = 0; offset < 10000; offset += 2000, ++seqnr) {
        const uint32_t n = 2000;
        Bytes data = le32s({offset, n});
        for (uint32_t i = offset; i < offset + n; ++i)
            data.push_back(uint8_t(i % 251));
        ASSERT_EQ(one(hostFrame(seqnr, rwmWRITEBUF, data)).data, le32s({n}));
    }
    // The golden answer carries number 0, so the count is first run through 255 back to 0.
    advance(seqnr, 0);
    // 5000 bytes are asked for, but the answer's data stops at 4000: a 4-byte count and 3996 bytes
    // of the buffer.
    EXPECT_EQ(exchange(hostFrame(0, rwmREADBUF, le32s({0, 5000}))), golden("rwm_readbuf.bin"));
    EXPECT_EQ(host.writes, (std::vector<size_t>{10, 4000})) << "header, then the data";
    // Offset 10000 is the first one behind the buffer and is refused. A read that starts inside
    // but runs over is shortened: from 9990 there are 10 bytes left, which with the count makes
    // 14.
    EXPECT_EQ(one(hostFrame(1, rwmREADBUF, le32s({10000, 1}))).rc, 103);
    const Answer tail = one(hostFrame(2, rwmREADBUF, le32s({9990, 50})));
    EXPECT_EQ(tail.data.size(), 14u);
    EXPECT_EQ(host.percent, 100u);
    EXPECT_EQ(host.signals.size(), 0u) << "no packet waiter yet";
}

// The frame claims 3992 bytes but brings 5. The copy must follow what was received, or bytes from
// behind the frame would end up in the buffer; the answer's count of 5 tells the host what was
// taken.
TEST_F(Link, WriteBufCopiesOnlyWhatTheFrameCarries)
{
    exchange(hostFrame(0, rwmGETBUF, le32s({8000})));
    Bytes data = le32s({100, 3992});
    data.insert(data.end(), {1, 2, 3, 4, 5});
    const Answer a = one(hostFrame(1, rwmWRITEBUF, data));
    EXPECT_EQ(a.data, le32s({5}));
    Bytes expected = le32s({6});
    // Offsets 100 to 104 hold the new bytes, and 105 still has the zero the buffer was created
    // with.
    expected.insert(expected.end(), {1, 2, 3, 4, 5, 0});
    EXPECT_EQ(one(hostFrame(2, rwmREADBUF, le32s({100, 6}))).data, expected);
    uint8_t seqnr = 3;
    // The rest is read in as many answers as it takes, each moving the offset by its data less the
    // 4-byte count. The assertion on the size also keeps an empty answer from looping forever.
    for (uint32_t offset = 105; offset < 8000; ++seqnr) {
        const Answer read = one(hostFrame(seqnr, rwmREADBUF, le32s({offset, 8000 - offset})));
        ASSERT_GT(read.data.size(), 4u);
        EXPECT_TRUE(std::all_of(read.data.begin() + 4, read.data.end(), [](uint8_t b) { return b == 0; })) << offset;
        offset += uint32_t(read.data.size() - 4);
    }
}

// Taking the listing hands over the content and ends the buffer's life, so a second call finds
// nothing and a host read gets 101, the same code as before any GETBUF.
TEST_F(Link, TheListingTheHostWroteIsTakenOnceAndTheBufferFreed)
{
    EXPECT_FALSE(rwmp.TakeListing()) << "no buffer held";
    exchange(hostFrame(0, rwmGETBUF, le32s({4})));
    Bytes data = le32s({0, 4});
    data.insert(data.end(), {'d', 'i', 'r', '\n'});
    one(hostFrame(1, rwmWRITEBUF, data));
    EXPECT_EQ(rwmp.TakeListing(), (Bytes{'d', 'i', 'r', '\n'}));
    EXPECT_FALSE(rwmp.TakeListing());
    EXPECT_EQ(one(hostFrame(2, rwmREADBUF, le32s({0, 4}))).rc, 101) << "the buffer is gone";
}

// The read ends at 50,000,000. Multiplied by 100 for the percentage that is 5,000,000,000, more
// than 32 bits hold, so the calculation needs a wider type.
TEST_F(Link, ProgressOfALargeBufferDoesNotOverflow)
{
    exchange(hostFrame(0, rwmGETBUF, le32s({50'000'000})));
    exchange(hostFrame(1, rwmREADBUF, le32s({49'999'000, 1000})));
    EXPECT_EQ(host.percent, 100u);
}

// The raw wire is compared, without `unstuff`, so the escape bytes themselves are part of what is
// checked.
TEST_F(Link, XonXoffStuffsTheCheckWord)
{
    host.linkKind = RwmLink::SerialXonXoff;
    host.address = 0xF3;
    EXPECT_EQ(exchange(hostFrame(0, rwmGETTER)), golden("rwm_getter_xon.bin"));
}

// An escaped byte becomes 1B and the byte with 0x80 set, as 13 becomes 1B 93. ESC and '?' are
// escaped on the three serial links, 11 and 13 only with XON/XOFF, 'e' and 'g' only on SerialEg,
// and nothing on the network.
TEST(RwmStuffing, EscapeSetsOfTheLinks)
{
    const Bytes all{0x1B, '?', 0x11, 0x13, 'e', 'g', 'A'};
    EXPECT_EQ(StuffRwmFrame(all, RwmLink::Network), all);
    EXPECT_EQ(StuffRwmFrame(all, RwmLink::Serial), (Bytes{0x1B, 0x9B, 0x1B, 0xBF, 0x11, 0x13, 'e', 'g', 'A'}));
    EXPECT_EQ(StuffRwmFrame(all, RwmLink::SerialXonXoff),
              (Bytes{0x1B, 0x9B, 0x1B, 0xBF, 0x1B, 0x91, 0x1B, 0x93, 'e', 'g', 'A'}));
    EXPECT_EQ(StuffRwmFrame(all, RwmLink::SerialEg),
              (Bytes{0x1B, 0x9B, 0x1B, 0xBF, 0x11, 0x13, 0x1B, 0xE5, 0x1B, 0xE7, 'A'}));
}

TEST_F(Link, ScreenSizeNoticeBeforeTheAck)
{
    host.screen = RwmScreen{80, 25, 0, 3, 4};
    exchange(hostFrame(0, rwmINIT, {}, kRwmNotAck)); // the first report
    host.screen = RwmScreen{132, 25, 0, 3, 4};
    const Bytes wire = exchange(hostFrame(1, rwmINIT));
    const Bytes notice = golden("rwm_screen_notice.bin");
    ASSERT_GE(wire.size(), notice.size());
    // A notice is 10 bytes of header and 4 of data: rows, columns, then the last two screen fields
    // in reverse order. The live frame has number 1 and the golden one 0, so BuildRwmAnswer is
    // used to tie the two together.
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 14), BuildRwmAnswer(1, rwmScreenSize, 0, Bytes{25, 132, 4, 3}));
    EXPECT_EQ(BuildRwmAnswer(0, rwmScreenSize, 0, Bytes{25, 132, 4, 3}), notice);
    EXPECT_EQ(answers(wire).at(1).code, rwmAck);
    EXPECT_EQ(exchange(hostFrame(2, rwmINIT)).size(), 10u) << "unchanged: no notice";
    // Each value has one byte in the notice. 300 and 299 must stop at 255; cutting off the high
    // byte would report 44 and 43.
    host.screen = RwmScreen{300, 25, 0, 299, 4};
    EXPECT_EQ(answers(exchange(hostFrame(3, rwmINIT))).at(0).data, (Bytes{25, 255, 4, 255}));
}

// Window numbers arrive as 16 bits. 0xFFFF reaches the host as window 0, while 0x0107 is refused
// and not shortened to 7; likewise 0x0103 is not taken for the registered window 3.
TEST_F(Link, WindowNumbersAndFixedAnswers)
{
    one(hostFrame(0, rwmMOVE, le16s({0xFFFF, 1, 1})));
    EXPECT_EQ(one(hostFrame(1, rwmMOVE, le16s({0x0107, 1, 1}))).rc, 1) << "no window above 255";
    EXPECT_EQ(host.moved, std::vector<int32_t>{0});
    EXPECT_EQ(one(hostFrame(2, rwmGETSTAT, le16s({3}))).rc, 1);
    EXPECT_EQ(one(hostFrame(3, rwmGETSTAT, le16s({0x0103}))).rc, 0);
    EXPECT_EQ(one(hostFrame(4, rwmDEVICE)).rc, 37);
    EXPECT_EQ(one(hostFrame(5, 13)).rc, 1) << "not implemented";
    EXPECT_EQ(one(hostFrame(6, rwmGETW)).data, (Bytes{0, 0}));
    host.screen = RwmScreen{80, 25, 0, 7, 9};
    // Setting a screen makes a size notice go out first, so the answer to the command is the last
    // frame and `one` would fail here.
    const std::vector<Answer> located = answers(exchange(hostFrame(7, rwmLOCATE)));
    EXPECT_EQ(located.back().data, (Bytes{7, 9}));
    const Answer hostError = one(hostFrame(8, rwm_ERROR, le16s({42})));
    EXPECT_EQ(hostError.code, rwmAck);
    EXPECT_EQ(hostError.rc, 0);
    one(hostFrame(9, rwmFINISH));
    EXPECT_EQ(host.calls["kill"], 1);
}

// A packet's round trip: the request goes out escaped, the host asks for a buffer, which signals 1
// to the waiter, and the reply lands in that buffer until it is fetched.
TEST_F(Link, CarriesPacketsOnSerialLines)
{
    host.linkKind = RwmLink::Serial;
    ASSERT_TRUE(rwmp.SendPacket(Bytes{0x01, 0x3F, 0x02}, 0, &host));
    EXPECT_NE(std::find(host.wire.begin(), host.wire.end(), 0xBF), host.wire.end()) << "'?' escaped";
    const std::vector<Answer> request = answers(unstuff(host.wire));
    EXPECT_EQ(request.at(0).code, rwmPacketRequest);
    EXPECT_EQ(request.at(0).data, (Bytes{0x01, 0x3F, 0x02}));
    EXPECT_EQ(rwmp.GetAnswerPacket({}, nullptr), 0u);
    exchange(hostFrame(0, rwmGETBUF, le32s({16})));
    EXPECT_EQ(host.signals, std::vector<int>{1});
    exchange(hostFrame(1, rwmUDP_ANSWER_PACKET, Bytes{9, 8, 7}, kRwmCmdDataBuf));
    std::span<const uint8_t> buffer;
    // An empty destination only asks for the length and shows the buffer, all 16 bytes of it and
    // not just the 3 used. The packet stays until a call with room copies it out, after which the
    // length is 0.
    ASSERT_EQ(rwmp.GetAnswerPacket({}, &buffer), 3u);
    EXPECT_EQ(buffer.size(), 16u);
    Bytes into(8);
    EXPECT_EQ(rwmp.GetAnswerPacket(into, nullptr), 3u);
    EXPECT_EQ(Bytes(into.begin(), into.begin() + 3), (Bytes{9, 8, 7}));
    EXPECT_EQ(rwmp.GetAnswerPacket({}, nullptr), 0u) << "taken";

    exchange(hostFrame(2, rwmPENDING));
    EXPECT_TRUE(rwmp.GetPendingAnswer(true));
    EXPECT_FALSE(rwmp.GetPendingAnswer(false));
    EXPECT_FALSE(rwmp.SendPacket(Bytes(CRwmp::kPacketMax + 1), 0, &host));
}

// With the fake clock an unchanged `now` proves that nothing waited. The direct SendAnswer follows
// the answer to frame 1 without a new command between them, so it is held back 100 ms.
TEST_F(Link, PacerKeepsSerialAnswersApart)
{
    host.linkKind = RwmLink::Serial;
    exchange(hostFrame(0, rwmINIT));
    const uint64_t sent = host.now;
    exchange(hostFrame(1, rwmLOCATE)); // one answer per command: no pacing needed
    EXPECT_EQ(host.now, sent);
    rwmp.SendAnswer({}, rwmAck, 0); // a second answer to the same command waits
    EXPECT_EQ(host.now, sent + 100);
}

} // namespace
} // namespace terminal
