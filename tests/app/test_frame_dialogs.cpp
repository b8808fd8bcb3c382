// The shell's dialogs opened from the program's menu commands, headless against the cycle
// test host: the About box connected and not, the profile saved under a new name (and refused
// while another instance holds that name), help without a help file, and the report of an
// unsupported function.
#include "app/frame/CAboutDlg.h"
#include "app/frame/CSaveCaptureDlg.h"
#include "app/frame/CaptureFile.h"
#include "shell/ui/CCaptureDialog.h"
#include "app/settings/CDisplayDialog.h"
#include "app/settings/CMiscelaneous.h"
#include "app/frame/COrvexwsApp.h"
#include "app/settings/CPreferencesDialog.h"
#include "terminal/ui/CWSColorDialog.h"
#include "shell/ui/CSaveAsDialog.h"
#include "shell/ui/CUnsuppDlg.h"
#include "app/base/FrameSession.h"
#include "connection/CycleMessages.h"
#include "shell/ui/CTipOfDay.h"
#include "shell/ui/DialogStrings.h"
#include "shell/ui/WebUpdateButton.h"

#include "DialogDriver.h"
#include "FakePrinters.h"
#include "app/printing/PrinterSelection.h"
#include "platform/resources.h"
#include "ProgramSession.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "support/LibraryBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QHostInfo>
#include <QNetworkInterface>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <optional>

namespace app::ui {
namespace {

using namespace std::chrono_literals;
using dialogtest::saveGrab;
using dialogtest::whenDialogOpens;

// Texts of the boxes shown since the last clear, oldest first. SetUp empties it, so a count in a
// test starts at the connected program.
std::vector<std::string> g_boxes;
// Answers for the coming boxes, taken from the front. A test fills it after SetUp, which drops
// whatever an earlier test left unused.
std::deque<int> g_answers;

// Takes the place of the library's message box: it notes the text and returns at once, so no box
// waits for a user. With {No, Yes} queued, the first box gets No, the second Yes, and a third
// falls back to OK.
int scriptedBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    if (g_answers.empty())
        return msgbox::kIdOk;
    // The answer is copied out first, as pop_front destroys the element that front() refers to.
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

// Gives each test its own host, profile file and connected program, with message boxes answered by
// scriptedBox. Tests register a handler with whenDialogOpens, send a command, then check what the
// handler and the boxes recorded.
class FrameDialogs : public ::testing::Test, protected programtest::ProgramSession {
protected:
    // A fatal failure or a skip inside a helper leaves only that helper, so each step is checked
    // before the next builds on it. The box handler goes in last: boxes shown while the program
    // starts and connects are not recorded here.
    void SetUp() override
    {
        startHost();
        if (HasFatalFailure())
            return;
        // The file is named after the running test, so no two tests of this fixture share a
        // profile. The targets, markers and scripts that tests place beside it take its stem and
        // stay apart in the same way.
        profile = writeProfile("test_app_dialogs",
                               std::string("DLG_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        startProgram(profile);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
        g_boxes.clear();
        g_answers.clear();
        m_oldBox = SetLibraryBoxHandler(scriptedBox);
    }
    void TearDown() override { SetLibraryBoxHandler(m_oldBox); }

    // Tests read their results as soon as this returns, so a dialog the command opens must have
    // run to its end by then. Its whenDialogOpens handler therefore has to be registered before
    // the call, and has to close the dialog.
    void command(int id) { platform::sendMessage(frame->id(), wm::WM_COMMAND, id); }

    std::filesystem::path profile;

private:
    LibraryBoxHandler m_oldBox = nullptr;
};

// The machine's IPv4 addresses as the system lists them.
std::vector<std::string> machineAddresses()
{
    std::vector<std::string> out;
    // Loopback and IPv6 addresses are left out, because the About box is compared against this
    // list and is expected to show the machine's outside IPv4 addresses.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            out.push_back(a.toString().toStdString());
    return out;
}

TEST_F(FrameDialogs, AboutWhileConnectedShowsTheSessionAndTheHostsVersion)
{
    bool shown = false;
    // The checks run while the dialog is open. If it never opened, none of them would run and none
    // could fail, which is why the test also requires the shown flag at the end.
    whenDialogOpens<CAboutDlgConnect>([&](CAboutDlgConnect &d) {
        shown = true;
        EXPECT_EQ(d.GetDlgItemText(CAboutDlg::kProduct), "ORVEX WorkStation");
        const std::string version = d.GetDlgItemText(CAboutDlg::kVersion);
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". The part after the bracket is left unchecked.
        EXPECT_EQ(version.rfind("Beta 3.20.01 [", 0), 0u) << version;
        const unsigned server = frame->session()->ServerVersion();
        char hostVersion[64];
        // The version is one number, the major part times 100 plus the minor: 320 gives "3.20",
        // and 305 gives "3.05" because %02u keeps the zero.
        std::snprintf(hostVersion, sizeof hostVersion, "Host server version %u.%02u", server / 100, server % 100);
        EXPECT_NE(version.find(hostVersion), std::string::npos) << version;
        EXPECT_EQ(d.GetDlgItemText(CAboutDlg::kHostName), QHostInfo::localHostName().toStdString());
        EXPECT_EQ(d.GetDlgItemText(CAboutDlgConnect::kAddressText), "127.0.0.1:" + std::to_string(host->port()));
        // The server by its own name; by its address where it has none.
        const std::string name = frame->session()->HostName();
        EXPECT_EQ(d.GetDlgItemText(CAboutDlgConnect::kLinkText),
                  name.empty() ? "127.0.0.1:" + std::to_string(host->port()) : name);
        EXPECT_EQ(d.GetDlgItemText(CAboutDlgConnect::kSession), std::to_string(frame->session()->SessionNumber()));
        EXPECT_EQ(d.GetDlgItemText(CAboutDlg::kLinkKind), "TCP");
        // Kind 3 has its own wording and every other kind is shown with its number, so kind 2 must
        // begin "Hostgate server (2), ". The rest of the line is checked further down.
        EXPECT_EQ(d.GetDlgItemText(CAboutDlgConnect::kMode).rfind(
                      frame->session()->ServerKind() == 3
                          ? "Q-Windows server (3), "
                          : "Hostgate server (" + std::to_string(frame->session()->ServerKind()) + "), ",
                      0),
                  0u);
        // The mode the session asked the host for, in words and as its byte.
        char mode[16];
        // Two hex digits with a leading zero: a mode of 2 is looked for as "[0x02]".
        std::snprintf(mode, sizeof mode, "[0x%02x]", unsigned(frame->session()->ConnectionMode()));
        const std::string modeText = d.GetDlgItemText(CAboutDlgConnect::kServerMode);
        EXPECT_EQ(modeText.rfind("Terminal", 0), 0u) << modeText;
        EXPECT_NE(modeText.find(mode), std::string::npos) << modeText;
        // The time differs from run to run, so only its length is checked.
        EXPECT_EQ(d.GetDlgItemText(CAboutDlg::kConnectedTime).size(), 8u);
        const std::string addresses = d.GetDlgItemText(CAboutDlg::kAddresses);
        EXPECT_NE(addresses.find(":" + std::to_string(host->port())), std::string::npos) << addresses;
        EXPECT_EQ(d.GetDlgItemText(CAboutDlgConnect::kConnectionKindLine), "Network connection");
        const std::string serverLine = d.GetDlgItemText(CAboutDlgConnect::kMode);
        EXPECT_NE(serverLine.find(", [Port=" + std::to_string(frame->session()->LastPort()) + "]"), std::string::npos)
            << serverLine;
        EXPECT_NE(serverLine.find(", [Instance=" + std::to_string(frame->session()->InstanceNumber()) + "]"),
                  std::string::npos) << serverLine;
        EXPECT_NE(serverLine.find(", [Permissions="), std::string::npos) << serverLine;
        saveGrab(d, "about_connected");
        // The features report of the server, forced whatever the settings say.
        std::string report;
        // A second handler, registered while the About box is still open, since the features
        // button opens this dialog on top of it. The text is copied into report because the dialog
        // is gone by the time it is checked.
        whenDialogOpens<CTipOfDay>([&](CTipOfDay &tip) {
            report = tip.GetDlgItemText(1123);
            app::ui::dialogtest::clickButton(tip, IDOK);
        });
        app::ui::dialogtest::clickButton(d, CAboutDlgConnect::kHostFeatures);
        EXPECT_NE(report.find(connection::msg::format(502)), std::string::npos) << report;
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    command(cmd::kAbout);
    EXPECT_TRUE(shown);
}

// The third argument decides whether the second port is written: with 4000 given both times, 0x02
// leaves it out and 0x15 adds it. A port of 0 is still written out and not dropped.
TEST(AboutAddresses, TheRemoteGuiModeAddsItsPort)
{
    EXPECT_EQ(SessionAddressText("10.0.0.2", 3299, 0x02, 4000), "10.0.0.2:3299");
    EXPECT_EQ(SessionAddressText("10.0.0.2", 3299, 0x15, 4000), "10.0.0.2:3299, [DWM_port=4000]");
    EXPECT_EQ(SessionAddressText("10.0.0.2", 3299, 0x0D, 0), "10.0.0.2:3299, [DWM_port=0]");
}

// The mode in force has the focus, drawn from the start (Space presses it); Enter appends
// wherever the focus is, as that loses nothing.
TEST(SaveCaptureDialog, TheButtonsAnswerAndTheModeInForceHasTheFocus)
{
    // Not a button's id, so the handler can tell this case from the clicks.
    constexpr int kEnter = -1; // pressed on the focused button instead of a click
    // Each row gives the mode in force, the action, the expected answer (empty for Cancel) and the
    // button that should hold the focus. The fourth row tells the default button from the focused
    // one: the focus is on Overwrite, yet Enter must answer append.
    const struct {
        int mode, button;
        std::optional<int> answer;
        int focused;
    } cases[] = {
        {capture::kOverwrite, CSaveCaptureDlg::kAppend, capture::kAppend, CSaveCaptureDlg::kOverwrite},
        {capture::kAppend, CSaveCaptureDlg::kOverwrite, capture::kOverwrite, CSaveCaptureDlg::kAppend},
        {capture::kAppend, IDCANCEL, std::nullopt, CSaveCaptureDlg::kAppend},
        {capture::kOverwrite, kEnter, capture::kAppend, CSaveCaptureDlg::kOverwrite},
        {capture::kAppend, kEnter, capture::kAppend, CSaveCaptureDlg::kAppend},
    };
    for (const auto &c : cases) {
        int focused = 0;
        bool focusDrawn = false;
        std::string shown;
        dialogtest::whenDialogOpens<CSaveCaptureDlg>([&](CSaveCaptureDlg &d) {
            shown = d.GetDlgItemText(CSaveCaptureDlg::kFileName);
            d.activateWindow();
            // Activation arrives through the event loop, and a button draws its focus only in an
            // active window. The wait ends after two seconds at the latest.
            platform::pumpUntil([&] { return d.isActiveWindow(); }, 2s);
            // Turns the focused widget back into its id; focused stays 0, which matches no row,
            // when none of the three buttons has the focus.
            for (int id : {int(CSaveCaptureDlg::kAppend), int(CSaveCaptureDlg::kOverwrite), int(IDCANCEL)})
                if (d.focusWidget() == d.GetDlgItem(id))
                    focused = id;
            if (QWidget *button = d.focusWidget()) {
                // The button is drawn with the focus and again after Cancel has taken it; if the
                // pictures differ, the focus is visible. The focus then goes back, because the
                // Enter below is sent to whichever widget holds it.
                const QImage withFocus = button->grab().toImage();
                d.GetDlgItem(IDCANCEL)->setFocus();
                focusDrawn = button->grab().toImage() != withFocus;
                button->setFocus();
            }
            if (c.button != kEnter) {
                dialogtest::clickButton(d, c.button);
                return;
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(d.focusWidget(), &enter);
            // Closes a dialog that ignored Enter, so the call returns with an empty answer and the
            // comparison fails, where otherwise the test would hang.
            if (d.isVisible())
                dialogtest::clickButton(d, IDCANCEL); // Enter did nothing
        });
        EXPECT_EQ(AskCaptureModeDialog(nullptr, "/tmp/log.txt", c.mode), c.answer) << c.button;
        EXPECT_EQ(shown, "/tmp/log.txt");
        EXPECT_EQ(focused, c.focused) << c.button;
        // The default button (append) is drawn lit focused or not; the other shows its focus.
        if (c.focused != CSaveCaptureDlg::kAppend) {
            EXPECT_TRUE(focusDrawn) << c.button;
        }
    }
}

TEST(AboutConnection, EachLinkNamesItsRowsAndItsServer)
{
    // No program is started in this test, so the dialog strings are registered by hand before any
    // text is built from them.
    RegisterDialogStrings();
    // A null label means that the dialog keeps the one from its template. All rows are given last
    // port 3299, but only the network row may show it; the serial and modem rows name the QCOM
    // mode instead.
    const struct {
        AboutLink link;
        const char *linkLabel, *addressLabel, *server, *kind;
    } cases[] = {
        {AboutLink::Network, nullptr, nullptr, "Q-Windows server (3), [Port=3299], [Instance=-2], [Permissions=ACSRDE]",
         "Network connection"},
        {AboutLink::Com, "COM Cfg :", "COM Cfg :", "QCOM mode (3), [Instance=-2], [Permissions=ACSRDE]",
         "Serial connection"},
        {AboutLink::Modem, "Area code :", "Phone number :", "QCOM mode (3), [Instance=-2], [Permissions=ACSRDE]",
         "Serial connection"},
    };
    for (const auto &c : cases) {
        AboutServerFacts facts;
        facts.link = c.link;
        facts.qcomMode = "QCOM mode";
        facts.lastPort = 3299;
        facts.instance = -2;
        facts.permissions = "ACSRDE";
        const AboutLinkTexts texts = AboutConnectionTexts(facts);
        // An empty optional and a null in the table both become "(template)", so they match each
        // other and never a real label.
        EXPECT_EQ(texts.linkLabel.value_or("(template)"), c.linkLabel ? c.linkLabel : "(template)") << c.kind;
        EXPECT_EQ(texts.addressLabel.value_or("(template)"), c.addressLabel ? c.addressLabel : "(template)") << c.kind;
        EXPECT_EQ(texts.server, c.server) << c.kind;
        EXPECT_EQ(texts.connectionKind, c.kind);
    }
    // Only the mode number is set here, so the expected "[Port=0]" comes from the default of
    // lastPort.
    AboutServerFacts hostgate;
    hostgate.modeNumber = 2;
    EXPECT_EQ(AboutConnectionTexts(hostgate).server.rfind("Hostgate server (2), [Port=0]", 0), 0u);
}

TEST_F(FrameDialogs, AboutWithoutASessionShowsTheMachinesAddresses)
{
    command(cmd::kDisconnect);
    // The connection ends some time after the command returns. The boxes are cleared only after
    // that, so one shown by the disconnect does not count against the About box.
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); }));
    g_boxes.clear();
    bool shown = false;
    whenDialogOpens<CAboutDlg>([&](CAboutDlg &d) {
        shown = true;
        // A handler for CAboutDlg could also be given the connected form of the dialog, so the
        // cast makes sure that this is the plain one.
        EXPECT_EQ(dynamic_cast<CAboutDlgConnect *>(&d), nullptr);
        const std::string addresses = d.GetDlgItemText(CAboutDlg::kAddresses);
        const std::vector<std::string> machine = machineAddresses();
        // At most three addresses are looked for, and fewer on a machine that has fewer: with one
        // address the loop checks that one, and the text must then also begin with an empty line.
        for (size_t i = 0; i < std::min<size_t>(3, machine.size()); ++i)
            EXPECT_NE(addresses.find(machine[i]), std::string::npos) << addresses;
        if (machine.size() < 3) {
            EXPECT_EQ(addresses.front(), '\n') << "fewer than three addresses start with an empty line";
        }
        EXPECT_EQ(d.GetDlgItem(CAboutDlg::kConnectedTime), nullptr);
        saveGrab(d, "about");
        // The web update stays off until its choice on the features page is made.
        EXPECT_FALSE(d.GetDlgItem(kWebUpdateButton)->isEnabled());
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    command(cmd::kAbout);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(g_boxes.empty());
}

// Options > Colors: the check box opens as "MonochromeMode" stands and switches it with
// "AttrMappingMode" (attribute colours in force when set, palette colours when clear).
TEST_F(FrameDialogs, TheColourDialogsCheckBoxSwitchesMonochromeWithTheAttributeColours)
{
    for (const bool from : {false, true}) {
        SCOPED_TRACE(from);
        app.SetGenOption(gen::kMonochromeMode | gen::kAttrMappingMode, from);
        std::optional<bool> shown;
        whenDialogOpens<terminal::ui::CWSColorDialog>([&](terminal::ui::CWSColorDialog &d) {
            QCheckBox *box = d.findChild<QCheckBox *>();
            shown = box && box->isChecked();
            if (box)
                box->click();
            d.accept();
        });
        command(cmd::kColors);
        EXPECT_EQ(shown, std::optional<bool>(from));
        EXPECT_EQ(app.IsGenOptionOn(gen::kMonochromeMode) != 0, !from);
        EXPECT_EQ(app.IsGenOptionOn(gen::kAttrMappingMode) != 0, !from);
    }
    app.SetGenOption(gen::kMonochromeMode | gen::kAttrMappingMode, false);
}

TEST_F(FrameDialogs, TheWebLinkOpensOnlyAWebAddress)
{
    // A host's settings import can change the setting; a program there is never started.
    const std::filesystem::path marker = profile.parent_path() / ("ran_" + profile.stem().string());
    const std::filesystem::path program = profile.parent_path() / ("link_" + profile.stem().string() + ".sh");
    // A marker left by an earlier run would look like a program that was started.
    std::filesystem::remove(marker);
    // The script leaves the marker behind if anything runs it. The temporary stream closes the
    // file at the end of this statement, and the next one makes it executable, so a missing marker
    // cannot be put down to a script unable to run.
    std::ofstream(program) << "#!/bin/sh\ntouch " << marker.string() << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    app.m_settings.WriteProfileStringEx("Frame Info", "Web Site", program.string(), {});
    whenDialogOpens<CAboutDlgConnect>([&](CAboutDlgConnect &d) {
        EXPECT_EQ(d.GetDlgItemText(CAboutDlg::kWebLink), program.string());
        QWidget *link = d.GetDlgItem(CAboutDlg::kWebLink);
        // The link is a plain widget and not a button, so the release is sent to it directly, at a
        // point just inside its corner.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &release);
        app::ui::dialogtest::clickButton(d, CAboutDlg::kReleaseNotes);
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    command(cmd::kAbout);
    // One box comes from the link and one from the release notes button; only the text of the
    // first is checked.
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], "The link " + program.string() + " could not be opened.");
    // There is no event to wait for when nothing should happen, so the loop runs for the full 200
    // ms to give a wrongly started program time to write its marker.
    platform::pumpUntil([] { return false; }, 200ms);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(FrameDialogs, SaveProfileAsWritesTheProfileUnderTheNewName)
{
    const std::filesystem::path target = profile.parent_path() / ("NEW_" + profile.stem().string() + ".qpf");
    // If a file from an earlier run stayed here, the dialog would ask about replacing it and the
    // check for no boxes would fail.
    std::filesystem::remove(target);
    // With no profile folder in the settings, the start folder has to come from the profile that
    // is open.
    app.m_settings.m_strQpfPath.clear();
    std::filesystem::path startFolder;
    whenDialogOpens<CSaveAsDialog>([&](CSaveAsDialog &d) {
        saveGrab(d, "save_as");
        startFolder = d.directory().absolutePath().toStdString();
        app::ui::dialogtest::acceptFileName(d, target.string());
    });
    command(cmd::kProfileSaveAs);
    EXPECT_TRUE(g_boxes.empty()) << "a new name is taken without a question";
    EXPECT_EQ(startFolder, profile.parent_path()) << "the dialog starts in the open profile's folder";
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(frame->session()->ProfileFile(), target.string());
    std::ifstream in(target);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("IPPORT=" + std::to_string(host->port())), std::string::npos) << text;
    // The instance table must now give this window's number for the new name and 0, meaning no
    // holder, for the old one.
    EXPECT_EQ(app.m_instances.FindInstanceByProfile(target.string()), app.m_nwin) << "the instance entry follows";
    EXPECT_EQ(app.m_instances.FindInstanceByProfile(profile.string()), 0u);
}

TEST_F(FrameDialogs, PrintScreenWithoutAPrinterSaysSo)
{
    auto none = std::make_unique<FakePrinters>();
    none->printers.clear();
    app.SetPrinterList(std::move(none));
    command(cmd::kPrintScreen);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], platform::resources::text(ids::kNoPrinter));
}

TEST_F(FrameDialogs, FilePrintSetupChoosesThePrinterTheProgramPrintsOn)
{
    auto printers = std::make_unique<FakePrinters>();
    // The reference is taken before the pointer is moved into the program. The move hands over
    // ownership but leaves the object in place, so the test can go on reading its dialog count.
    FakePrinters &list = *printers;
    // Plays the user's choice: it fills in the names and settings of "Plotter", where the program
    // would otherwise stay on "Office".
    list.dialogAnswer = [&](DevMode &mode, DevNames &names) {
        names = *list.names("Plotter");
        mode = *list.defaults("Plotter");
    };
    app.SetPrinterList(std::move(printers));
    ASSERT_EQ(app.printers().GetPrinterName(), "Office") << "the default printer first";
    QAction *setup = nullptr;
    for (QAction *a : frame->findChildren<QAction *>())
        if (a->data().toInt() == cmd::kPrintSetup)
            setup = a;
    ASSERT_NE(setup, nullptr) << "File has a Print Setup entry";
    EXPECT_TRUE(setup->isEnabled());
    // The menu item itself is triggered, not the command sent, so the path from the menu entry to
    // the chooser is covered too.
    setup->trigger();
    EXPECT_TRUE(pumpFor([&] { return list.dialogs == 1; }, 2s)) << "the printer chooser opened";
    EXPECT_EQ(app.printers().GetPrinterName(), "Plotter");
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FrameDialogs, SaveProfileAsRefusesANameAnotherInstanceHolds)
{
    const std::filesystem::path taken = profile.parent_path() / ("OFFICE_" + profile.stem().string() + ".qpf");
    // Any number other than this window's own will do: an entry in the instance table is enough to
    // hold the name, without a second program running.
    const uint32_t otherWindow = app.m_nwin + 1000;
    ASSERT_TRUE(app.m_instances.RegisterInstance(taken.string(), "", "", 0, "US", otherWindow, 0, 0, 0));
    bool stayedOpen = false;
    whenDialogOpens<CSaveAsDialog>([&](CSaveAsDialog &d) {
        app::ui::dialogtest::acceptFileName(d, taken.string());
        stayedOpen = d.isVisible();
        // The refused name leaves the dialog open, so it has to be cancelled here for the command
        // to return.
        d.reject();
    });
    command(cmd::kProfileSaveAs);
    // The made-up entry is removed before the checks, because a failing ASSERT leaves the test at
    // once and would skip the removal.
    app.m_instances.RemoveInstance(otherWindow);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0],
              "The profile " + taken.string() + " is open in another window of the program.\nChoose another name.");
    EXPECT_FALSE(std::filesystem::exists(taken));
    EXPECT_EQ(frame->session()->ProfileFile(), profile.string());
}

TEST_F(FrameDialogs, SaveProfileAsAsksBeforeReplacingAndNoKeepsTheDialogOpen)
{
    // The profile this instance has open may be chosen; the file exists, so it asks first.
    g_answers = {msgbox::kIdNo, msgbox::kIdYes};
    std::vector<bool> openAfter;
    // The same name is accepted twice. The first question is answered No, so the dialog stays
    // open; the second is answered Yes, so it closes, which gives {true, false}.
    whenDialogOpens<CSaveAsDialog>([&](CSaveAsDialog &d) {
        app::ui::dialogtest::acceptFileName(d, profile.string());
        openAfter.push_back(d.isVisible());
        app::ui::dialogtest::acceptFileName(d, profile.string());
        openAfter.push_back(d.isVisible());
    });
    command(cmd::kProfileSaveAs);
    EXPECT_EQ(openAfter, (std::vector<bool>{true, false}));
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], profile.string() + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(frame->session()->ProfileFile(), profile.string());
}

TEST_F(FrameDialogs, TheCaptureFileDialogHasItsHelpAndWritesTheChosenFile)
{
    const std::filesystem::path target = profile.parent_path() / ("shot_" + profile.stem().string() + ".bmp");
    std::filesystem::remove(target);
    whenDialogOpens<CCaptureDialog>([&](CCaptureDialog &d) {
        auto *help = d.findChild<QAbstractButton *>("ctl9");
        ASSERT_NE(help, nullptr);
        help->click();
        saveGrab(d, "capture_file");
        app::ui::dialogtest::acceptFileName(d, target.string());
    });
    command(cmd::kCapture);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "No help file is installed with this version of the program.");
    std::ifstream bitmap(target, std::ios::binary);
    // Zeroed, so a file that is missing or too short cannot match "BM", the two bytes every
    // Windows bitmap begins with.
    char magic[2] = {};
    bitmap.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
}

// Two different help commands are sent but only one box is expected, so the notice is given once
// for both and not once for each.
TEST_F(FrameDialogs, HelpSaysOnceThatThereIsNoHelpFile)
{
    command(cmd::kHelpIndex);
    command(cmd::kContextHelp);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "No help file is installed with this version of the program.");
}

TEST_F(FrameDialogs, AnUnsupportedFunctionShowsItsReportUntilTheUserStopsIt)
{
    int shown = 0;
    // Ticks the "don't show" box before OK, which is what must set gen::kIgnoreUnsupported, the
    // option passed to WarnUnsupported. The second, identical call must then leave the count at 1.
    const auto tickAndClose = [&](CUnsuppDlg &d) {
        ++shown;
        EXPECT_NE(d.GetDlgItemText(CUnsuppDlg::kReport).find("Host server version"), std::string::npos);
        EXPECT_NE(d.GetDlgItemText(CUnsuppDlg::kReport).find("the host runs version"), std::string::npos);
        saveGrab(d, "unsupported_program");
        d.item<QCheckBox>(CUnsuppDlg::kDontShow)->setChecked(true);
        app::ui::dialogtest::clickButton(d, IDOK);
    };
    whenDialogOpens<CUnsuppDlg>(tickAndClose);
    app.m_activity.WarnUnsupported("CWinPrt::ExecCmd()", "command 9", 9999, 100, gen::kIgnoreUnsupported, nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(app.m_dwGenOptions & gen::kIgnoreUnsupported);
    // Switched off: the next one shows nothing.
    app.m_activity.WarnUnsupported("CWinPrt::ExecCmd()", "command 9", 9999, 100, gen::kIgnoreUnsupported, nullptr);
    EXPECT_EQ(shown, 1);
}

TEST_F(FrameDialogs, DisplayAndPreferencesOpenFromTheMenuAndChangeWhatTheySay)
{
    bool displayShown = false;
    whenDialogOpens<CDisplayDialog>([&](CDisplayDialog &d) {
        displayShown = true;
        d.item<QLineEdit>(1001)->setText("30");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    command(cmd::kDisplay);
    EXPECT_TRUE(displayShown);
    EXPECT_TRUE(frame->session()->IsChanged());

    bool sheetShown = false;
    whenDialogOpens<CMiscelaneous>([&](CMiscelaneous &s) {
        sheetShown = true;
        // The page is brought to the front as a user would do it, before its field is filled in.
        // The 4 typed there must come back from the program's model once the sheet is closed with
        // OK.
        dialogtest::clickTabOf(s, s.advanced());
        s.advanced().item<QLineEdit>(1037)->setText("4");
        dialogtest::clickSheetButton(s, IDOK);
    });
    command(cmd::kPreferences);
    EXPECT_TRUE(sheetShown);
    ASSERT_NE(theApp(), nullptr);
    EXPECT_EQ(theApp()->m_model.m_byMaxSessions, 4);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FrameDialogs, AChangeInTheConnectionPreferencesLetsTheProfileBeSaved)
{
    QAction *save = nullptr;
    // Keeps the first action that carries the save command, should the frame have more than one.
    for (QAction *a : frame->findChildren<QAction *>())
        if (!save && a->data().toInt() == cmd::kProfileSave)
            save = a;
    ASSERT_NE(save, nullptr);
    // The item has to start greyed, or finding it enabled at the end would prove nothing about the
    // change.
    ASSERT_FALSE(save->isEnabled()) << "nothing to save yet";
    bool shown = false;
    whenDialogOpens<CPreferencesDialog>([&](CPreferencesDialog &d) {
        shown = true;
        d.item<QLineEdit>(1081)->setText("3"); // the host's printer number
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    command(cmd::kProfilePrefs);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(frame->session()->IsChanged());
    // The session is marked as changed at once, but the menu item follows only when the frame next
    // updates its items, so this waits up to two seconds.
    EXPECT_TRUE(pumpFor([&] { return save->isEnabled(); }, 2s)) << "File > Save Profile stays greyed";
}

} // namespace
} // namespace app::ui
