// What the user sees while a session is set up or ended: the link's description in the
// progress box (a modem call, a COM line, the network), where each packet goes, the box's life
// around an attempt and a session's end, and the status line of the end.
#include "connection_test_support.h"

#include "connection/ConnectionText.h"
#include "connection/CycleMessages.h"

namespace cycletest {
namespace {

namespace cyc = connection;
namespace msg = connection::msg;

// A modem line whose call has connected at a known rate.
class RatedShell : public TestCycleShell {
public:
    // GetConnectionText can reach the rate only through the shell, as the profile holds none. At 0
    // the dialling case expects "Office-5551234"; at 33600 the connected case expects
    // "Office-5551234-33600 bps".
    uint32_t modemConnectionRate() const override { return rate; }
    uint32_t rate = 0;
};

// The defaults let a case name only the fields it cares about. A text left out is expected to be
// empty, so an omission is itself a check.
struct TextCase {
    const char *name;
    std::string server = {}, ip = {};
    uint16_t port = 0, com = 0;
    bool modem = false;
    uint32_t rate = 0;
    std::string line = {}, part1 = {}, part2 = {};
    int kind = 0;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name when a
// test fails, instead of the raw bytes of the struct.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class ConnectionTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(ConnectionTextCases, DescribeTheLink)
{
    const TextCase &c = GetParam();
    RatedShell shell;
    shell.rate = c.rate;
    // The installed pointer refers to a local of this test, so it is taken out again at the end;
    // left in place it would dangle.
    cyc::setCycleShell(&shell);
    session::profile::CProfile p;
    p.m_server = c.server, p.m_ip = c.ip, p.m_wIPPort = c.port, p.m_nCom = c.com, p.m_bModem = c.modem;
    if (c.modem)
        p.SetDialEntry("Office", "5551234", "Modem A");
    // No case expects anything in this slot, so stale text that survives shows that the array was
    // not rebuilt.
    p.m_ConnText[4] = "left from before";
    std::string one, two;
    EXPECT_EQ(cyc::GetConnectionText(p, &one, &two), c.line);
    EXPECT_EQ(one, c.part1);
    EXPECT_EQ(two, c.part2);
    EXPECT_EQ(p.m_ConnText[0], c.part1);
    EXPECT_EQ(p.m_ConnText[1], c.part2);
    EXPECT_EQ(p.m_ConnText[2], "") << "the line the seconds left go to";
    EXPECT_EQ(p.m_ConnText[3], msg::format(c.kind));
    EXPECT_EQ(p.m_ConnText[4], "") << "rebuilt whole";
    cyc::setCycleShell(nullptr);
}

// When the server is given by its address, the first part stays empty so that the address is not
// shown twice. In ComLine the name SALES is set as well, yet the port number decides and the text
// is COM2.
const TextCase kTextCases[] = {
    {.name = "NamedServer", .server = "SALES", .ip = "10.0.0.7", .port = 3299, .line = "10.0.0.7:3299",
     .part1 = "SALES", .part2 = "10.0.0.7:3299", .kind = msg::kNetworkLink},
    {.name = "ServerGivenByItsAddress", .server = "10.0.0.7", .ip = "10.0.0.7", .port = 3256,
     .line = "10.0.0.7:3256", .part1 = "", .part2 = "10.0.0.7:3256", .kind = msg::kNetworkLink},
    {.name = "ComLine", .server = "SALES", .com = 2, .line = "COM2", .part1 = "COM2", .part2 = "",
     .kind = msg::kComLink},
    {.name = "ModemCallDialling", .modem = true, .line = "Office-5551234", .part1 = "Office", .part2 = "5551234",
     .kind = msg::kModemLink},
    {.name = "ModemCallConnected", .modem = true, .rate = 33600, .line = "Office-5551234-33600 bps",
     .part1 = "Office", .part2 = "5551234", .kind = msg::kModemLink},
};
INSTANTIATE_TEST_SUITE_P(Links, ConnectionTextCases, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase> &p) { return std::string(p.param.name); });

// The same box line is written three times, each time from the profile's current state: TCP on
// port 3299, UDP on port 3256, then no address at all.
TEST_F(CycleTest, TheBoxNamesTheAddressPortAndTransportAPacketGoesTo)
{
    // No attempt runs in this test to open a box, so it is marked open by hand.
    shell.boxOpen = true;
    profile.m_bTcpService = 1;
    cyc::ShowConnectionStatus(profile, "10.1.2.3", 3299);
    EXPECT_EQ(shell.boxTexts[0], "CYCLEHOST");
    EXPECT_EQ(shell.boxTexts[1], "10.1.2.3:3299 [ TCP ]");
    profile.m_bTcpService = 0;
    cyc::ShowConnectionStatus(profile, "10.1.2.3", 3256);
    EXPECT_EQ(shell.boxTexts[1], "10.1.2.3:3256 [ UDP ]");
    // Without an address the description stands as it is.
    cyc::ShowConnectionStatus(profile, "", 0);
    EXPECT_EQ(shell.boxTexts[1], profile.GetAddressText());
}

TEST_F(CycleTest, AnAttemptShowsItsBoxUntilItEnds)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_EQ(shell.boxes, std::vector<unsigned>{128});
    EXPECT_FALSE(shell.boxOpen) << "a session that runs shows no box";
    EXPECT_EQ(shell.boxTexts[0], "CYCLEHOST");
    // The last packet of the attempt said where it went.
    EXPECT_EQ(shell.boxTexts[1], "127.0.0.1:" + std::to_string(host->port()) + " [ UDP ]");
    EXPECT_EQ(shell.boxTexts[3], msg::format(msg::kNetworkLink));
    // While the host connects back, the box and the status line count its seconds down.
    ASSERT_FALSE(shell.boxCountDowns.empty());
    EXPECT_TRUE(shell.boxCountDowns.front().ends_with(" seconds left")) << shell.boxCountDowns.front();
    const std::string waiting = "Waiting for CYCLEHOST [127.0.0.1] to connect (";
    EXPECT_TRUE(std::any_of(shell.statusTexts.begin(), shell.statusTexts.end(), [&](const std::string &t) {
        return t.starts_with(waiting) && t.ends_with(" s)");
    }));
}

// A host without accounts takes the login in the other tests; adding ALICE with a different
// password is what makes this first attempt fail.
TEST_F(CycleTest, AFailedAttemptClosesItsBoxBeforeTheNextOne)
{
    startHost();
    host->addAccount("ALICE", "other");
    bool boxUpWhenRefused = false;
    // The box is closed once the attempt returns, so its state during the refusal can only be
    // caught from inside the question.
    shell.onAsk = [&](const cyc::Question &q) {
        if (q.message == msg::kLoginRefused)
            boxUpWhenRefused = shell.boxOpen;
    };
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    EXPECT_TRUE(boxUpWhenRefused) << "the refusal is told while the attempt is still under way";
    EXPECT_FALSE(shell.boxOpen);
    host->addAccount("ALICE", "secret");
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // One entry for each attempt: the second opens a box of its own rather than going on with the
    // first.
    EXPECT_EQ(shell.boxes, (std::vector<unsigned>{128, 128}));
    EXPECT_FALSE(shell.boxOpen);
}

TEST_F(CycleTest, TheEndOfASessionSaysWhereAndHowLongItWaits)
{
    startHost();
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // The low byte of 0x107 is 7, and the texts below count from 7 seconds; the whole value would
    // have given 263.
    profile.m_nTimeOut = 0x107;
    // Cleared so that front() below is the first text of the session's end and not one left from
    // connecting.
    shell.statusTexts.clear();
    shell.boxCountDowns.clear();
    ASSERT_TRUE(cycle->FinishConnection());
    EXPECT_EQ(shell.boxes, (std::vector<unsigned>{128, 129}));
    EXPECT_TRUE(shell.boxOpen) << "the box stays up while the host ends the session";
    const std::string where = "CYCLEHOST IP 127.0.0.1:" + std::to_string(host->port());
    ASSERT_FALSE(shell.statusTexts.empty());
    EXPECT_EQ(shell.statusTexts.front(), "Ending the session on " + where + " (7 s)");
    ASSERT_FALSE(shell.boxCountDowns.empty());
    EXPECT_EQ(shell.boxCountDowns.front(), "7 seconds left");
    // FinishConnection only begins the end and leaves the box up. The host's close has to arrive
    // before FinishSession takes the box down and clears the process number.
    ASSERT_TRUE(waitForHostClose());
    cycle->FinishSession(0);
    EXPECT_FALSE(shell.boxOpen);
    EXPECT_EQ(profile.m_process, 0);
}

} // namespace
} // namespace cycletest
