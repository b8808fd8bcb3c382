// The box a modem session shows while its call hangs up, against the fake modem on a pty: it
// shows its text while the hang-up waits for the modem, and its Cancel ends the hang-up at
// once (no guard time waited, no ATH0 sent, the line closed); a line without a call gets a box
// without Cancel.
#include "app/wiring/HangUpBox.h"

#include "serial/modem/CTapiConnection.h"
#include "serial/modem/ModemStrings.h"
#include "support/CMsgDlg.h"

#include "tests/host/modem/FakeModem.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

class NoDialog final : public serial::modem::CallOwner {
public:
    void showStatus(unsigned, const std::string &) override {}
    void showError(const std::string &) override {}
    bool abortRequested() override { return false; }
};

QPushButton *cancelOf(CMsgDlg &box)
{
    auto *cancel = dynamic_cast<QPushButton *>(box.Control(CMsgDlg::kCancelButton));
    return cancel && cancel->isVisible() ? cancel : nullptr;
}

TEST(HangUpBox, ItsCancelEndsTheCallsHangUpAtOnce)
{
    serial::modem::RegisterModemStrings();
    orvextest::FakeModem modem;
    serial::modem::CTapiConnection call({{"Office modem", modem.tty(), "", 115200}});
    call.setFailureHold(0ms);
    serial::phonebook::CDialEntry entry;
    entry.name = "Head office";
    entry.deviceName = "Office modem";
    entry.phone = "5550100";
    NoDialog owner;
    ASSERT_TRUE(call.DialCall(&entry, &owner));

    QWidget frame;
    HangUpBox hangUp;
    hangUp.Show("Hanging up the call to Head office (5550100)...", &call, &frame);
    ASSERT_NE(hangUp.box(), nullptr);
    CMsgDlg &box = *hangUp.box();
    EXPECT_TRUE(box.isVisible());
    std::string line;
    EXPECT_EQ(std::string(box.GetMsg(line, 0)), "Hanging up the call to Head office (5550100)...");
    // The user presses Cancel while the hang-up waits its first guard time.
    bool pressed = false;
    QTimer::singleShot(100, [&] {
        if (QPushButton *cancel = cancelOf(box)) {
            cancel->click();
            pressed = true;
        }
    });
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(call.HangupCall());
    EXPECT_TRUE(pressed) << "the box has a Cancel the user can press during the hang-up";
    // Without Cancel the two guard times alone take 2.2 s.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s) << "the guard times were waited out";
    EXPECT_FALSE(call.IsConnected());
    EXPECT_EQ(modem.log().find("ATH0"), std::string::npos) << modem.log();
    hangUp.Close();
    EXPECT_EQ(hangUp.box(), nullptr);

    // A line without a call: the box tells, with nothing to cancel.
    hangUp.Show("Hanging up", nullptr, &frame);
    ASSERT_NE(hangUp.box(), nullptr);
    EXPECT_EQ(cancelOf(*hangUp.box()), nullptr);
}

} // namespace
} // namespace app::ui
