// The connect dialog against the cycle test host: the server list filled from the host's WHO
// answers to a browse on loopback, a chosen server that the cycle then connects to, typed
// connection texts, and a server that takes no sessions.
#include "connection_test_support.h"

#include "DialogDriver.h"

#include "shell/QWSMessageBox.h"
#include "connection/TypedHost.h"
#include "connection/ui/CMruListDlg.h"
#include "connection/ui/CServDlg.h"
#include "connection/ui/CServerComboBox.h"
#include "session/profile/CMruList.h"

#include "platform/messagepump.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>

#include <arpa/inet.h>

namespace cycletest {
namespace {

// The texts of the boxes, oldest first. They are global because recordBox is a plain function with
// no test object to write to, and SetUp clears them for each test.
std::vector<std::string> g_boxes;
// Answering at once keeps a box from waiting for a user in the middle of a test.
int recordBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return 1; // OK
}

using connection::ui::CConnectDialog;
using namespace std::chrono_literals;
using app::ui::dialogtest::saveGrab;
using app::ui::dialogtest::whenDialogOpens;

class ConnectDialogTest : public CycleTest {
protected:
    void SetUp() override
    {
        CycleTest::SetUp();
        // The browse goes to loopback only: the "broadcast" address of 127.0.0.1/32 is itself.
        shell.interfaces = {{inet_addr("127.0.0.1"), 0xFFFFFFFF}};
        shell.optionWord = CConnectDialog::kShowAddressOption | CConnectDialog::kShowVersionOption;
        g_boxes.clear();
        m_oldBox = SetLibraryBoxHandler(recordBox);
    }
    void TearDown() override
    {
        // The handler that was there before goes back, so later tests do not record into g_boxes
        // by accident.
        SetLibraryBoxHandler(m_oldBox);
        CycleTest::TearDown();
    }
    LibraryBoxHandler m_oldBox = nullptr;
    // Runs the dialog; act gets it once it shows and must end it.
    int run(std::function<void(CConnectDialog &)> act, CConnectDialog &dialog)
    {
        // The action is registered first because DoModal does not return until the dialog ends, so
        // nothing after it could drive the dialog.
        whenDialogOpens<CConnectDialog>(std::move(act));
        return dialog.DoModal();
    }
    // The answers come in through the event loop, so this pumps events for up to 3 seconds. It
    // returns false if too few servers answered; callers then skip reading the list.
    static bool waitForItems(CConnectDialog &d, int count)
    {
        return platform::pumpUntil([&] { return d.list().count() >= count; }, 3s) == platform::WaitResult::Done;
    }
};

TEST_F(ConnectDialogTest, TheListShowsTheServersThatAnsweredAndAChoiceConnects)
{
    startHost({.name = "CYCLEHOST", .kind = 3, .availability = 1, .version = 321});
    profile.m_server.clear(), profile.m_ip.clear(); // nothing chosen yet
    CConnectDialog dialog(profile);
    // What the list shows is copied out while the dialog runs and checked after it has closed.
    std::string itemText;
    uint16_t availability = 0;
    const int result = run(
        [&](CConnectDialog &d) {
            app::ui::dialogtest::clickButton(d, CConnectDialog::kRefresh);
            if (waitForItems(d, 1)) {
                itemText = d.list().combo().itemText(0).toStdString();
                availability = d.list().record(0).availability;
                d.list().combo().setCurrentIndex(0);
                saveGrab(d, "connect_dialog");
            }
            app::ui::dialogtest::clickButton(d, app::ui::IDOK);
        },
        dialog);
    ASSERT_EQ(result, app::ui::IDOK);
    EXPECT_EQ(itemText, "CYCLEHOST [127.0.0.1:" + std::to_string(host->port()) + "] [3.21]");
    EXPECT_EQ(availability, 1);
    // The choice carries the server's name, address, port and kind from its answer. Nothing has
    // reached the profile yet; ApplyConnectChoice below does that.
    const connection::ConnectChoice c = dialog.choice();
    EXPECT_TRUE(c.picked);
    EXPECT_EQ(c.server, "CYCLEHOST");
    EXPECT_EQ(c.address, "127.0.0.1");
    EXPECT_EQ(c.port, host->port());
    EXPECT_EQ(c.serverKind, 3);

    cycle->ApplyConnectChoice(c);
    profile.m_strAccount = "ALICE";
    EXPECT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // The address was cleared at the start, so it can only have come back through the choice.
    EXPECT_EQ(profile.m_ip, "127.0.0.1");
}

TEST_F(ConnectDialogTest, AServerThatTakesNoSessionsIsGreyedAndRefused)
{
    // This host reports version 0, and the list shows it as 2.35.
    startHost({.name = "BUSYHOST", .kind = 2, .availability = 0, .version = 0});
    profile.m_server.clear(), profile.m_ip.clear();
    CConnectDialog dialog(profile);
    std::string itemText, lastBox;
    // Starts at the opposite of what is expected, so a browse without an answer fails the check
    // and does not pass by default.
    uint16_t availability = 1;
    bool stayedOpen = false;
    run(
        [&](CConnectDialog &d) {
            app::ui::dialogtest::clickButton(d, CConnectDialog::kRefresh);
            if (waitForItems(d, 1)) {
                itemText = d.list().combo().itemText(0).toStdString();
                availability = d.list().record(0).availability;
                d.list().combo().setCurrentIndex(0);
                saveGrab(d, "connect_dialog_unavailable");
            }
            app::ui::dialogtest::clickButton(d, app::ui::IDOK); // refused: the dialog stays
            stayedOpen = d.isVisible();
            // Taken before Cancel, so it is the box that the refused OK brought up.
            lastBox = g_boxes.empty() ? "" : g_boxes.back();
            // OK was refused, so Cancel is what ends the dialog and lets DoModal return.
            app::ui::dialogtest::clickButton(d, app::ui::IDCANCEL);
        },
        dialog);
    EXPECT_EQ(itemText, "BUSYHOST [127.0.0.1:" + std::to_string(host->port()) + "] [2.35]");
    EXPECT_EQ(availability, 0) << "a classic server's own word counts";
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(lastBox.find("BUSYHOST"), std::string::npos) << lastBox;
}

TEST_F(ConnectDialogTest, TypedTextGivesAccountAddressPortAndKind)
{
    CConnectDialog dialog(profile);
    run(
        [&](CConnectDialog &d) {
            // No list entry may be current when the text is set, so that the choice comes from the
            // typed text and picked stays false.
            d.list().combo().setCurrentIndex(-1);
            d.list().combo().setEditText("acc@127.0.0.1:3299");
            saveGrab(d, "connect_dialog_typed");
            app::ui::dialogtest::clickButton(d, app::ui::IDOK);
        },
        dialog);
    const connection::ConnectChoice c = dialog.choice();
    EXPECT_FALSE(c.picked);
    EXPECT_EQ(c.account, "acc");
    EXPECT_EQ(c.address, "127.0.0.1");
    EXPECT_EQ(c.port, 3299);
    EXPECT_EQ(c.serverKind, 3);
    EXPECT_TRUE(dialog.typed());
}

// "COM Settings..." follows the text as it is typed: a text that names a COM port makes the
// port's settings reachable before the line opens, any other text greys it.
TEST_F(ConnectDialogTest, TypingACOMPortEnablesItsSettingsAtOnce)
{
    CConnectDialog dialog(profile);
    run(
        [&](CConnectDialog &d) {
            QWidget *settings = d.GetDlgItem(CConnectDialog::kComSettings);
            ASSERT_NE(settings, nullptr);
            d.list().combo().setCurrentIndex(-1);
            d.list().combo().setEditText("127.0.0.1:3299");
            // Checked right after the text changes, with no events pumped in between: the button
            // has to follow the edit itself.
            EXPECT_FALSE(settings->isEnabled());
            d.list().combo().setEditText("COM3");
            EXPECT_TRUE(settings->isEnabled());
            app::ui::dialogtest::clickButton(d, CConnectDialog::kComSettings);
            // "COM" without a number names no port, so the button is greyed again.
            d.list().combo().setEditText("COM");
            EXPECT_FALSE(settings->isEnabled());
            app::ui::dialogtest::clickButton(d, app::ui::IDCANCEL);
        },
        dialog);
    // The one click reached the shell with the number from the text, 3, although the dialog was
    // then cancelled.
    EXPECT_EQ(shell.configuredPorts, std::vector<unsigned>{3});
}

TEST_F(ConnectDialogTest, ATypedPasswordReachesTheProfileOnlyInItsStoredForm)
{
    CConnectDialog dialog(profile);
    run(
        [&](CConnectDialog &d) {
            d.list().combo().setCurrentIndex(-1);
            // The password stands between the account's colon and the @. Port 3256 makes the
            // server kind 2, where 3299 in the test above gave 3.
            d.list().combo().setEditText("bob:s3cret@127.0.0.1:3256");
            app::ui::dialogtest::clickButton(d, app::ui::IDOK);
        },
        dialog);
    const connection::ConnectChoice c = dialog.choice();
    EXPECT_EQ(c.serverKind, 2) << "the classic port";
    cycle->ApplyConnectChoice(c);
    EXPECT_EQ(profile.m_strAccount, "bob");
    // Needed for the check below to mean something: an empty password would not contain the typed
    // one either.
    EXPECT_FALSE(profile.m_strPassword.empty());
    EXPECT_EQ(profile.m_strPassword.find("s3cret"), std::string::npos);
}

// Recent...: the list shows the recent connections, and the row picked (not the one selected
// at first) comes back as the dialog's choice, ending it.
TEST_F(ConnectDialogTest, RecentOffersTheLastHostsAndThePickedOneIsTheChoice)
{
    CHostEntry older, newer;
    older.m_strName = "OLDHOST", older.m_strAddress = "127.0.0.1", older.m_wPort = 3301;
    older.m_strAcc = "BOB", older.m_wVer = 312;
    newer.m_strName = "NEWHOST", newer.m_strAddress = "127.0.0.2", newer.m_wPort = 3302;
    {
        // The list is gone again before the dialog is made, so the dialog works from the stored
        // entries. The entry added last comes first, which puts NEWHOST above OLDHOST.
        session::profile::CMruList recent; // written back as it goes
        recent.AddEntry(older);
        recent.AddEntry(newer);
    }
    CConnectDialog dialog(profile);
    std::vector<std::string> rows;
    bool recentEnabled = false;
    const int result = run(
        [&](CConnectDialog &d) {
            // A failed ASSERT leaves this function before any button is clicked. The guard covers
            // that exit, so that the dialog does not stay open and hold up DoModal.
            app::ui::dialogtest::RejectIfOpen guard{&d};
            QWidget *button = d.GetDlgItem(CConnectDialog::kRecent);
            ASSERT_NE(button, nullptr);
            recentEnabled = button->isEnabled();
            // Registered before the click on Recent, because that click opens a second modal
            // dialog inside the first and this function has to be ready to drive it.
            whenDialogOpens<connection::ui::CMruListDlg>([&](connection::ui::CMruListDlg &mru) {
                app::ui::dialogtest::RejectIfOpen mruGuard{&mru};
                QTreeWidget *list = mru.list();
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    rows.push_back(list->topLevelItem(i)->text(1).toStdString());
                // No title and no text is cut (the date column is the widest text).
                for (int c = 0; c < list->columnCount(); ++c) {
                    // The width as shown is noted first, as fitting the column to its contents
                    // overwrites it. A column narrower than its fitted width would cut a text.
                    const int shown = list->columnWidth(c);
                    list->resizeColumnToContents(c);
                    EXPECT_GE(shown, list->columnWidth(c)) << "column " << c;
                }
                // The row is looked up by its exact name in column 1. It is the second row, so a
                // dialog that returned the first row regardless would be caught.
                const QList<QTreeWidgetItem *> found = list->findItems("OLDHOST", Qt::MatchExactly, 1);
                ASSERT_EQ(found.size(), 1);
                list->setCurrentItem(found.front());
                app::ui::dialogtest::clickButton(mru, app::ui::IDOK);
            });
            app::ui::dialogtest::clickButton(d, CConnectDialog::kRecent);
        },
        dialog);
    EXPECT_TRUE(recentEnabled);
    EXPECT_EQ(rows, (std::vector<std::string>{"NEWHOST", "OLDHOST"}));
    // With the serial links switched off the button is not offered.
    shell.links = session::kLinkNetwork;
    // A second dialog is made after the links were changed, and recentEnabled, true until now,
    // must turn false.
    CConnectDialog withoutSerial(profile);
    run([&](CConnectDialog &d) {
        recentEnabled = d.GetDlgItem(CConnectDialog::kRecent)->isEnabled();
        app::ui::dialogtest::clickButton(d, app::ui::IDCANCEL);
    }, withoutSerial);
    EXPECT_FALSE(recentEnabled);
    // This is the first dialog's result. OK was clicked only in the list of recent hosts, so
    // picking a row there ended the connect dialog as well.
    ASSERT_EQ(result, app::ui::IDOK);
    const connection::ConnectChoice c = dialog.choice();
    EXPECT_TRUE(c.picked);
    EXPECT_EQ(c.server, "OLDHOST");
    EXPECT_EQ(c.address, "127.0.0.1");
    EXPECT_EQ(c.port, 3301);
    // The account and version come from the stored entry too, so a recent host brings back more
    // than its address.
    EXPECT_EQ(c.account, "BOB");
    EXPECT_EQ(c.version, 312);
}

} // namespace
} // namespace cycletest
