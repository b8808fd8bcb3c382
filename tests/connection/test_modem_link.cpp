// Sessions over a modem call: the call from the phone book, the entry it was dialled from in the
// profile, the QCOM session an entry asks for, the new call after a dropped one, and the box
// that tells of the hang-up.
#include "SerialHostCarrier.h"
#include "TestShell.h"
#include "connection_test_support.h"

#include "connection/CycleMessages.h"
#include "session/profile/CMruList.h"

namespace cycletest {
namespace {

namespace msg = connection::msg;
namespace cyc = connection;

class ModemLink : public CycleTest {
protected:
    void SetUp() override
    {
        CycleTest::SetUp();
        profile.m_bModem = 1;
        profile.m_nCom = 0;
        profile.m_strPhoneBook = "/books/old.dat";
        profile.SetDialEntry("Head office", "555 0100", "");
        shell.serialUseConfirmed = true;
        serial::phonebook::CDialEntry dialled;
        dialled.name = "Branch";
        dialled.phone = "555 0200";
        dialled.deviceName = "FakeModem";
        shell.modemEntry = dialled;
    }
};

TEST_F(ModemLink, TheDialledEntryBecomesTheProfilesServer)
{
    profile.m_bRedial = 1;
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, false, true, false));
    ASSERT_EQ(shell.modemCalls.size(), 1u);
    EXPECT_EQ(shell.modemCalls[0].entry, "Head office");
    EXPECT_TRUE(shell.modemCalls[0].redial);
    EXPECT_EQ(shell.modemCalls[0].book, "/books/old.dat");
    EXPECT_EQ(profile.m_bRedial, 0) << "cleared after the attempt";
    EXPECT_EQ(profile.m_strPhoneBook, "/books/QWS_Phones.dat");
    ASSERT_TRUE(profile.m_pDialEntry);
    EXPECT_EQ(profile.m_pDialEntry->device, "FakeModem");
    EXPECT_EQ(profile.m_server, "Branch[555 0200]");
    EXPECT_EQ(profile.m_ip, "");
    EXPECT_EQ(profile.m_wIPPort, 0);
    EXPECT_FALSE(cycle->HasQcomSession());
    EXPECT_TRUE(cycle->QcomPermission08());
    EXPECT_TRUE(cycle->QcomPermission10());
    EXPECT_EQ(cycle->GetQcomModeText(), msg::format(msg::kQcomModeOff));
    EXPECT_EQ(shell.serialReadersStarted, 1);
    EXPECT_TRUE(host == nullptr || host->commands().empty());
}

// A modem line has no COM port: the first use of the serial line names the modem instead.
// The recent connections keep what dials the call again: the entry, its number, the modem and
// the phone book (the connect dialog takes a picked modem record as it stands).
TEST_F(ModemLink, TheRecentConnectionDialsTheSameEntryAgain)
{
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, false, true, false));
    session::profile::CMruList recent;
    CHostEntry newest;
    ASSERT_TRUE(recent.GetEntry(0, newest));
    EXPECT_TRUE(newest.m_bModem);
    EXPECT_EQ(newest.m_strName, "Branch");
    EXPECT_EQ(newest.m_strAddress, "555 0200");
    EXPECT_EQ(newest.m_strDevice, "FakeModem");
    EXPECT_EQ(newest.m_strPhBook, "/books/QWS_Phones.dat");
}

TEST_F(ModemLink, TheFirstUseOfTheLineNamesTheModem)
{
    struct Case {
        const char *device;
        const char *named;
    } cases[] = {{"FakeModem", "the serial line of the modem FakeModem."}, {"", "the serial line of a modem."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        profile.SetDialEntry("Head office", "555 0100", c.device);
        shell.serialUseConfirmed = false;
        shell.asked.clear();
        shell.answers[msg::kConfirmSerialUse] = {session::IDNO};
        EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, false, true, false));
        ASSERT_TRUE(shell.wasAsked(msg::kConfirmSerialUse));
        EXPECT_NE(shell.asked[0].text.find(c.named), std::string::npos) << shell.asked[0].text;
        EXPECT_TRUE(shell.modemCalls.empty()) << "declined: no call";
    }
}

TEST_F(ModemLink, ACallThatDidNotConnectReportsNothing)
{
    shell.modemConnects = false;
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, false, true, false));
    EXPECT_TRUE(shell.asked.empty());
    EXPECT_FALSE(shell.serialLineOpen);
}

TEST_F(ModemLink, AQcomEntryWithoutItsServerFailsWithTheQcomCode)
{
    shell.modemEntry->qcom = 1;
    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, false, true, false));
    EXPECT_TRUE(shell.wasAsked(cyc::err::kQcomStart));
    EXPECT_FALSE(shell.serialLineOpen) << "the line is closed";
    EXPECT_FALSE(cycle->HasQcomSession());
}

TEST_F(ModemLink, ADroppedCallIsDialledAgainOnlyAfterYes)
{
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, false, true, false));
    shell.answers[msg::kModemCallLostAsk] = {session::IDNO};
    EXPECT_FALSE(cycle->ModemReconnect("NO CARRIER", true));
    ASSERT_TRUE(shell.wasAsked(msg::kModemCallLostAsk));
    EXPECT_NE(shell.asked.back().text.find("[NO CARRIER]"), std::string::npos) << shell.asked.back().text;
    EXPECT_FALSE(shell.serialLineOpen);
    EXPECT_EQ(shell.modemCalls.size(), 1u);

    // Yes dials again and asks the host for its session; no host end answers START here.
    shell.answers[msg::kModemCallLostAsk] = {session::IDYES};
    EXPECT_FALSE(cycle->ModemReconnect("", true));
    EXPECT_TRUE(shell.wasAsked(cyc::err::kNoAnswer));
    ASSERT_EQ(shell.modemCalls.size(), 2u);
    EXPECT_TRUE(shell.modemCalls[1].redial) << "the entry is dialled at once";
    EXPECT_EQ(shell.modemCalls[1].entry, "Branch");

    // Told, not asked: no new call.
    shell.asked.clear();
    EXPECT_FALSE(cycle->ModemReconnect("", false));
    EXPECT_TRUE(shell.wasAsked(msg::kModemCallLost));
    EXPECT_EQ(shell.modemCalls.size(), 2u);
}

TEST_F(ModemLink, HangingUpTheCallIsShownUntilTheLineIsClosed)
{
    sessiontest::FakeClock clock;
    shell.testClock = &clock;
    sessiontest::SerialHostCarrier line(clock, 200);
    shell.serialHost = &line;
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, false, true, false));
    ASSERT_TRUE(cycle->FinishConnection());
    ASSERT_EQ(shell.hangUpBoxes.size(), 1u);
    EXPECT_EQ(shell.hangUpBoxes[0].first, msg::format(msg::kHangingUp, "Branch", "555 0200"));
    EXPECT_TRUE(shell.hangUpBoxes[0].second) << "shown before the line is closed";
    EXPECT_FALSE(shell.hangUpBoxOpen);
    EXPECT_FALSE(shell.serialLineOpen);

    // A plain COM port has no call to hang up.
    profile.m_bModem = 0;
    profile.m_nCom = 2;
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, false, true, false));
    ASSERT_TRUE(cycle->FinishConnection());
    EXPECT_EQ(shell.hangUpBoxes.size(), 1u);
    EXPECT_FALSE(shell.serialLineOpen);
    shell.serialHost = nullptr;
    shell.testClock = nullptr;
}

} // namespace
} // namespace cycletest
