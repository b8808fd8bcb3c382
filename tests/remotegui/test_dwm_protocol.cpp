// The DWM stream as the host sees it: packets cut and answered, two-packet commands, the
// command table's answers, the limits held against a broken or hostile stream.
#include "DwmFixture.h"

#include "remotegui/CommandTable.h"
#include "remotegui/DwmPacket.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;

// Feeds command packets to the executor and checks what goes back, together with the reports and
// the trace the host side gets. The first test walks the command table on its own; most others
// send bytes with HostSends and take answers with Answer(), which returns nothing once no packet
// is left. Answers come in the order of the commands, so earlier ones must be taken before a later
// one is reached. Tests that break the link or need other options build their own CDwm over a
// MemoryLink and call AssembleCmd directly.
TEST(CommandTable, NamesAndHandlersFollowTheProtocol)
{
    size_t handlers = 0;
    for (uint16_t code = 0; code < kCommandCount; ++code) {
        const CommandRow &row = GetCommandRow(code);
        EXPECT_FALSE(row.name.empty()) << code;
        if (row.handler) {
            ++handlers;
            // The check runs one way: a handler needs the flag, but a flagged row without a
            // handler passes.
            EXPECT_TRUE(row.flags & kCmdHandled) << row.name << " has a handler the protocol does not give it";
        }
    }
    // Without a lower bound the loop would pass on a table with no handlers at all.
    EXPECT_GE(handlers, 30u);
    EXPECT_EQ(GetCommandName(80), "cwGetMsg");
    EXPECT_EQ(GetCommandName(155), "ctVidCompresssion");
    EXPECT_EQ(GetCommandName(173), "Cmd Out of Range !!");
}

class DwmStream : public DwmTest {};

// The trace reads a command's parameters by name where it knows the command's layout, and
// shows the bytes of any other.
TEST_F(DwmStream, TheTraceReadsTheParametersOfEachCommand)
{
    // 0x210 is traced as 528 with its class name, and father 7 as (none) because no window 7
    // exists. cwProperty sends the value 5 before the action 1, but the trace lists the action
    // first. In cwProcedure the words 2, 0 make the 32-bit proc 2 and 3, 0 the callback 3, while
    // the mask 0xFFFF reads as -1.
    const struct {
        const char *what;
        Bytes command;
        std::string traced;
    } cases[] = {
        {"cwNew", Command(131, dwmhost::Longs({2, 3, 40, 10, 0x100, -1})),
         "----- Interpreted As:\n\tleft=2\n\ttop=3\n\twidth=40\n\theight=10\n\tfather=-1 (none)"},
        {"cwCreate", Command(2, dwmhost::Words({4, 1, 2, 10, 1, 0x210, 0, 7, 0})),
         "\n\theight=1\n\tType=528 (wCLASS_BUTTON)\n\tstyle=0\n\tfather=7 (none)\n\tioctl=0"},
        {"cwProperty", Command(106, dwmhost::Longs({1, 11, 5, 1})),
         "\n\thandler=1\n\tproperty=HP_CAPTION\n\taction=1\n\tvalue=5\n\trc=0"},
        {"cwProcedure", Command(48, dwmhost::Words({9, 4, 0x21, 0xFFFF, 1, 2, 0, 0, 3, 0})),
         "\n\tevent=33 (wEVENT_Click)\n\tmask=-1\n\tproc_seg=1\n\tproc=2\n\tcallback_seg=0\n\tcallback=3"},
        {"a command the trace reads no names of", Command(0, Bytes{1, 2, 0xAB, 0xCD}), "\n\tData=4 bytes\n\t0102abcd"},
    };
    for (const auto &c : cases) {
        m_host.trace.clear();
        HostSends(c.command);
        EXPECT_NE(m_host.trace.find(c.traced), std::string::npos) << c.what << ":\n" << m_host.trace;
    }
}

TEST_F(DwmStream, ThreePacketsInOneBatchAreAnsweredInOrder)
{
    HostSends(Join({Command(0, {}, 0, 1, 9), Command(79, {1, 2, 3}, 0, 2, 9), Command(0, {}, 0, 3, 9)}));
    for (uint16_t pid = 1; pid <= 3; ++pid) {
        auto a = Answer();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->header.pid, pid);
        EXPECT_EQ(a->header.version, 9);
        EXPECT_EQ(a->header.rc, 0);
    }
    EXPECT_FALSE(Answer());
}

TEST_F(DwmStream, APacketSplitOverTwoBatchesRunsOnceInTheSecond)
{
    // 40 bytes of body make a packet of 56. The cut at 23 leaves the header whole and 7 bytes of
    // body, so the length is known but the command is not complete.
    const Bytes p = Command(79, Bytes(40, 0x55));
    HostSends(Bytes(p.begin(), p.begin() + 23));
    EXPECT_FALSE(Answer());
    HostSends(Bytes(p.begin() + 23, p.end()));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.len, 56u);
    EXPECT_FALSE(Answer()) << "one answer: the command ran once";
}

TEST_F(DwmStream, AnswersKeepTheLengthAndClearTheMode)
{
    // Bit 0x01 is left out of the mode: it would make the stream wait for a second packet.
    HostSends(Command(0, Bytes(5000 - 16, 0x11), 0x02 | 0x04 | 0x08, 0, 0));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.len, 5000u);
    EXPECT_EQ(a->body.size(), 5000u - 16);
    EXPECT_EQ(a->header.mode, 0);
}

TEST_F(DwmStream, AShortLengthIsAnsweredWithAWholeHeader)
{
    // Each length is below the 16 bytes of the header and counts as 16. Taking 15 bytes off the
    // stream would leave one behind and put the packets after it out of step.
    for (uint32_t len : {0u, 1u, 15u}) {
        HostSends(Command(0, {}, 0, 7, 1, len));
        auto a = Answer();
        ASSERT_TRUE(a) << len;
        EXPECT_EQ(a->header.len, 16u);
        EXPECT_EQ(a->header.pid, 7);
        EXPECT_EQ(a->header.rc, 0);
    }
}

TEST_F(DwmStream, CommandsWithoutAHandlerAnswerMinusOneAndReport)
{
    // 173 lies just past the table and 0xFFFF is the highest code a header can hold; 24 and 141
    // are in the table but have no handler, so their reports give the name.
    struct Case {
        uint16_t code;
        const char *reportHas;
    } cases[] = {{173, "173 (0x00ad)"}, {0xFFFF, "65535"}, {24, "cwGraphic"}, {141, "cwQwsISR"}};
    for (const Case &c : cases) {
        m_host.reports.clear();
        HostSends(Command(c.code));
        auto a = Answer();
        ASSERT_TRUE(a) << c.code;
        EXPECT_EQ(a->header.rc, -1) << c.code;
        ASSERT_EQ(m_host.reports.size(), 1u) << c.code;
        EXPECT_NE(m_host.reports[0].find(c.reportHas), std::string::npos) << m_host.reports[0];
    }
}

TEST_F(DwmStream, CancelOnAReportEndsTheReportsAndDisconnects)
{
    HostSends(Command(24));
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("Cancel: show no further reports and disconnect the session"), std::string::npos)
        << m_host.reports[0];
    EXPECT_EQ(m_host.disconnects, 0) << "OK goes on";

    m_host.reportAnswer = ReportAnswer::Cancel;
    HostSends(Command(24));
    EXPECT_EQ(m_host.reports.size(), 2u);
    EXPECT_EQ(m_host.disconnects, 1);
    HostSends(Command(24));
    // The first two commands' answers were not read yet: three answers wait, and only the last
    // belongs to the command sent after Cancel.
    auto a = Answer();
    a = Answer();
    a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, -1) << "commands are still answered";
    EXPECT_EQ(m_host.reports.size(), 2u) << "no report after Cancel";
    EXPECT_EQ(m_host.disconnects, 1);
}

TEST_F(DwmStream, AReportTheUserTurnedOffStaysOffForItsCommandOnly)
{
    m_host.reportAnswer = ReportAnswer::NotAgain;
    HostSends(Command(24));
    HostSends(Command(24));
    HostSends(Command(26));
    // One report for the first 24, none for the second, one for 26.
    ASSERT_EQ(m_host.reports.size(), 2u);
    EXPECT_NE(m_host.reports[1].find("cwHardCopy"), std::string::npos);
    EXPECT_EQ(m_host.disconnects, 0);
}

TEST_F(DwmStream, WithoutATerminalViewEveryCommandAnswersMinusOneSilently)
{
    // Command 0 answers 0 in the other tests, so the -1 comes from the missing view.
    m_host.view = false;
    HostSends(Command(0));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, -1);
    EXPECT_TRUE(m_host.reports.empty());
}

TEST_F(DwmStream, ALengthOverTheLimitIsAnsweredAndClosesTheLinkWithoutAnAllocation)
{
    // The two lengths near the top of 32 bits catch a sum that wraps: 0xFFFFFFF7 plus 16 is 7,
    // which would pass for a small packet.
    for (uint32_t len : {kMaxPacketLength + 1, 0xFFFFFFFFu, 0xFFFFFFF7u}) {
        RecordingHost host;
        auto link = std::make_unique<MemoryLink>();
        // The executor takes the link over, so the reference is good only while dwm lives.
        MemoryLink &l = *link;
        NoMediaCommands media;
        CDwm dwm(host, media, std::move(link), false);
        const Bytes p = Command(0, Bytes(64, 0), 0, 5, 0, len);
        dwm.AssembleCmd(p.size(), p.data());
        EXPECT_TRUE(l.closed) << len;
        EXPECT_TRUE(dwm.IsBroken());
        const auto a = l.out.Next();
        ASSERT_TRUE(a) << "the host hears of its command";
        EXPECT_EQ(a->header.rc, -1);
        EXPECT_EQ(a->header.pid, 5);
        EXPECT_EQ(a->header.len, 16u);
        ASSERT_EQ(host.reports.size(), 1u);
        EXPECT_NE(host.reports[0].find("Not enough memory"), std::string::npos) << host.reports[0];
        EXPECT_EQ(host.deletes, 1);
        EXPECT_NE(host.trace.find("over the limit"), std::string::npos);
        // Nothing further is taken from the broken stream.
        const Bytes next = Command(0);
        dwm.AssembleCmd(next.size(), next.data());
        EXPECT_FALSE(l.out.Next());
    }
}

TEST_F(DwmStream, ACwSetListOfTheMostItemsAHostMaySendIsTaken)
{
    // 65,535 items of 20 characters: far more than a megabyte in one second packet.
    Bytes second;
    dwmhost::PutU16(second, 0);
    dwmhost::PutU16(second, 0xFFFF);
    dwmhost::PutU16(second, 0);
    for (int i = 0; i < 0xFFFF; ++i) {
        // 12 characters, 6 digits, the underscore and the closing zero make 20 bytes an item;
        // 65,535 items and the 6 bytes before them give 1,310,706 bytes.
        const std::string item = "item number " + std::to_string(100000 + i) + "_";
        second.insert(second.end(), item.begin(), item.end());
        second.push_back(0);
    }
    ASSERT_GT(second.size(), size_t(1) << 20);
    // Mode 1 on the first packet joins the second to it; the pair gets one answer, which is why
    // the next one read is pid 9's.
    HostSends(Join({Command(81, Bytes{1, 0}, 1), Command(81, second)}));
    const auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.cmd, 81);
    EXPECT_FALSE(m_dwm->IsBroken());
    EXPECT_FALSE(m_link->closed);
    HostSends(Command(0, {}, 0, 9));
    const auto next = Answer();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->header.pid, 9);
}

TEST_F(DwmStream, ReportsShowABoxOnlyWhileTheOptionWordAsksForIt)
{
    struct Case {
        uint32_t options;
        bool push;
        size_t errorBoxes, warningBoxes;
    } cases[] = {
        {0, false, 0, 0},
        {kDwmShowErrors, false, 1, 0},
        {kDwmShowWarnings, false, 0, 1},
        {0, true, 0, 1}, // a pushing executor's host wants its warnings
        {kDwmShowErrors | kDwmShowWarnings, false, 1, 1},
    };
    for (const Case &c : cases) {
        RecordingHost host;
        host.remoteGuiOptions = c.options;
        auto link = std::make_unique<MemoryLink>();
        MemoryLink &l = *link;
        NoMediaCommands media;
        CDwm dwm(host, media, std::move(link), c.push);
        // Code 173 raises the error and ReportNamedObject the warning; both reach the trace even
        // when no box is shown.
        const Bytes unknown = Command(173);
        dwm.AssembleCmd(unknown.size(), unknown.data());
        const auto a = l.out.Next();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->header.rc, -1);
        EXPECT_EQ(host.reports.size(), c.errorBoxes) << c.options;
        EXPECT_NE(host.trace.find("DWM_ERROR **********\nUnknown remote GUI command 173"), std::string::npos);
        host.reports.clear();
        dwm.ReportNamedObject("a tree level was skipped");
        EXPECT_EQ(host.reports.size(), c.warningBoxes) << c.options << (c.push ? " push" : "");
        EXPECT_NE(host.trace.find("DWM_WARNING **********\na tree level was skipped"), std::string::npos);
    }
}

TEST_F(DwmStream, OnlyAReportOfACommandOffersToSwitchItOff)
{
    HostSends(Command(173));
    HostSends(Command(24));
    ASSERT_EQ(m_host.notAgainOffered.size(), 2u);
    EXPECT_FALSE(m_host.notAgainOffered[0]) << "a code past the table has no switch";
    EXPECT_TRUE(m_host.notAgainOffered[1]);
}

TEST_F(DwmStream, APacketAtTheLimitIsStillTaken)
{
    // 16 bytes of header bring it to exactly kMaxPacketLength; one byte more is refused above.
    HostSends(Command(0, Bytes(kMaxPacketLength - 16, 0)));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.len, kMaxPacketLength);
}

TEST_F(DwmStream, AShortCommandSeesNothingOfTheCommandBeforeIt)
{
    // cwGetMsg answers in its own packet: after a long command full of 0xAA, an empty queue's
    // answer must carry zeros where the record would be, not the previous command's bytes.
    HostSends(Join({Command(0, Bytes(300, 0xAA)), Command(80)}));
    ASSERT_TRUE(Answer());
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 1);
    ASSERT_EQ(a->header.len, 115u);
    EXPECT_EQ(a->body, Bytes(99, 0));
}

TEST_F(DwmStream, GarbageNeverStallsTheStream)
{
    // Random headers with small lengths: every one is answered, the stream stays in step.
    Bytes all;
    uint32_t seed = 12345;
    int packets = 0;
    while (all.size() < 20000) {
        // A fixed seed and unsigned wrap give the same packets on every run.
        seed = seed * 1103515245 + 12345;
        const uint32_t len = (seed >> 8) % 300;
        // 0xFE clears the bit that would join a packet to the next, which would leave fewer
        // answers than packets. A length of 10 goes out as a bare 16-byte header, as the stream
        // counts it, and 299 with 283 bytes of body.
        Bytes p = Command(uint16_t(seed >> 16), Bytes(len > 16 ? len - 16 : 0, uint8_t(seed)), uint16_t(seed & 0xFE),
                          0, 0, len);
        all.insert(all.end(), p.begin(), p.end());
        ++packets;
    }
    HostSends(all);
    int answers = 0;
    while (Answer())
        ++answers;
    EXPECT_EQ(answers, packets);
}

} // namespace
} // namespace remotegui::test
