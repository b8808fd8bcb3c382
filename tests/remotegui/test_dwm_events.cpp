// Events travel to the host: a 0xEF notice on the terminal session, then cwGetMsg fetches the
// oldest record; with the push flag each record goes at once as a packet of its own.
#include "DwmFixture.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Command;

// Checks both ways an event record leaves the executor. Click builds the record: pid 9, the given
// window and the values 1, 1, 1, 0, so a test tells records apart by window number alone.
// DwmEvents hands it to MakeRequest, which queues it, and then takes records out with command 80;
// DwmPushedEvents hands it to PushEvent and finds the packets already sent. The recording host
// keeps the notices and the trace, and Answer() takes the executor's packets in the order they
// were sent.
terminal::DWMMSG Click(uint16_t window)
{
    terminal::CCallBack c;
    c.npid = 9;
    c.win = window;
    c.event = terminal::wEVENT_Click;
    return terminal::BuildDwmMsg(c, {1, 1, 1, 0, {}, {}});
}


class DwmEvents : public DwmTest {};

TEST_F(DwmEvents, TwoClicksAreFetchedInOrderThenTheQueueIsEmpty)
{
    m_dwm->MakeRequest(Click(4));
    m_dwm->MakeRequest(Click(5));
    // One notice is raised for each record, even while an earlier one still waits.
    EXPECT_EQ(m_host.emulation, (std::vector<uint8_t>{0xEF, 0xEF}));
    const Bytes getMsg = Command(80, Bytes(99, 0), 0, 0x77, 3);
    HostSends(Join({getMsg, getMsg, getMsg}));
    // Mode 1 tells the host that another record waits behind this one, so the first of two fetches
    // has 1 and the second 0. An empty queue answers rc 1 with window 0.
    struct Expect {
        uint16_t mode;
        int32_t rc;
        uint16_t window;
    } expects[] = {{1, 0, 4}, {0, 0, 5}, {0, 1, 0}};
    for (const Expect &e : expects) {
        auto a = Answer();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->header.cmd, 80);
        EXPECT_EQ(a->header.mode, e.mode);
        EXPECT_EQ(a->header.rc, e.rc);
        EXPECT_EQ(a->header.pid, 0x77);
        EXPECT_EQ(a->header.len, 115u);
        auto record = dwmhost::ReadEvent(a->body);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->window, e.window);
        if (e.rc == 0) {
            EXPECT_EQ(record->event, terminal::wEVENT_Click);
            EXPECT_EQ(record->pid, 9);
            EXPECT_EQ(record->wParam2, 1);
        }
    }
}

// The event trace: a queued record shows its four values, one fetched every field; records
// already waiting are listed before a new one.
TEST_F(DwmEvents, TheTraceShowsEachRecordQueuedAndFetched)
{
    m_dwm->MakeRequest(Click(4));
    EXPECT_NE(m_host.trace.find(">>> DWM Message >>>"), std::string::npos) << m_host.trace;
    EXPECT_NE(m_host.trace.find("Event(0x0021) wEVENT_Click wnr=4\n wParam1=1, wParam2=1, lParam1=1, lParam2=0"),
              std::string::npos)
        << m_host.trace;
    m_host.trace.clear();
    terminal::DWMMSG odd = Click(5);
    // Byte 10 holds the low byte of the event number: 0x77 is 119, which has no name to trace.
    odd[10] = 0x77;
    m_dwm->MakeRequest(odd);
    EXPECT_NE(m_host.trace.find("There were 1 messages queued ALREADY available !!!\nmsg[0/1]"), std::string::npos)
        << m_host.trace;
    EXPECT_NE(m_host.trace.find("Unknown event - 119 (0x00000077)"), std::string::npos) << m_host.trace;
    m_host.trace.clear();
    // Click(4) is the older record, so the fetch must trace proc_win=4, not 5.
    HostSends(Command(80, Bytes(99, 0)));
    ASSERT_TRUE(Answer());
    for (const char *field : {"----- Message Data :", "proc=0x0000:00000000", "msgtime=", "run_time=", "pid=9",
                              "proc_win=4", "<<< DWM Message <<<"})
        EXPECT_NE(m_host.trace.find(field), std::string::npos) << field << " in " << m_host.trace;
}

// A window whose events the host switched off raises nothing, and the trace says why.
TEST_F(DwmEvents, AWindowWithItsEventsOffRaisesNothingAndTheTraceSaysSo)
{
    terminal::CWMObj button(7, terminal::wCLASS_BUTTON, nullptr, 0);
    button.EnableEvent(terminal::wEVENT_Click, terminal::kEventNoCallback);
    Bytes procedure = Command(48, dwmhost::Words({9, 7, terminal::wEVENT_Click, 0xFFFF, 1, 2, 0, 0, 1, 0}));
    // SetCallBack takes the whole packet, header included: 16 bytes of header and 20 of words,
    // filled up to 79.
    procedure.resize(79, 0);
    ASSERT_EQ(button.SetCallBack(procedure), 1);
    button.SetEventsOn(false);
    m_host.trace.clear();
    terminal::EventData values;
    // FireEvent returns 1 with events off as well as on; only the missing 0xEF shows the
    // difference.
    EXPECT_EQ(button.FireEvent(terminal::wEVENT_Click, &values), 1);
    EXPECT_TRUE(m_host.emulation.empty()) << "no notice for the host";
    EXPECT_NE(m_host.trace.find("wnr=7 "), std::string::npos) << m_host.trace;
    EXPECT_NE(m_host.trace.find("[wCLASS_BUTTON]->Events are disabled"), std::string::npos) << m_host.trace;
    // The registration outlives the switch: no new SetCallBack is needed before the next notice.
    button.SetEventsOn(true);
    EXPECT_EQ(button.FireEvent(terminal::wEVENT_Click, &values), 1);
    EXPECT_EQ(m_host.emulation, (std::vector<uint8_t>{0xEF}));
}

TEST_F(DwmEvents, AHeaderOnlyGetMsgStillCarriesTheWholeRecord)
{
    m_dwm->MakeRequest(Click(6));
    HostSends(Command(80));
    auto a = Answer();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->header.rc, 0);
    ASSERT_EQ(a->header.len, 115u);
    auto record = dwmhost::ReadEvent(a->body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->window, 6);
    HostSends(Command(80));
    EXPECT_EQ(Answer().value_or(dwmhost::Packet{}).header.rc, 1) << "the event was taken";
}

class DwmPushedEvents : public DwmTest {
protected:
    // The base is told not to start, since Start here passes the push flag as true.
    DwmPushedEvents() : DwmTest(StartLater{}) { Start(m_noMedia, true); }
};

TEST_F(DwmPushedEvents, EachEventIsSentAtOnceWithoutANotice)
{
    EXPECT_GT(m_dwm->PushEvent(Click(1)), 0);
    EXPECT_GT(m_dwm->PushEvent(Click(2)), 0);
    EXPECT_TRUE(m_host.emulation.empty());
    for (uint16_t window : {1, 2}) {
        auto a = Answer();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->header.cmd, 80);
        EXPECT_EQ(a->header.len, 115u);
        EXPECT_EQ(a->header.mode, 0);
        EXPECT_EQ(dwmhost::ReadEvent(a->body)->window, window);
    }
    // A pushed record is not queued as well, or the host would get it twice.
    HostSends(Command(80));
    EXPECT_EQ(Answer().value_or(dwmhost::Packet{}).header.rc, 1) << "nothing waits";
}

} // namespace
} // namespace remotegui::test
