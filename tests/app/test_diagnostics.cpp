// The diagnostics menu: shown only in the diagnostic mode, its commands that do nothing, the
// advanced features sheet from it, and the serial loop-back and emulation tests as tables of
// what the host echoes and what the user answers.
#include "app/settings/CAdvFeatures.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameResources.h"
#include "app/diagnostics/SerialLoopTest.h"
#include "app/diagnostics/CTraceDlg.h"
#include "session/CQWSWSock.h"
#include "session/SessionTrace.h"
#include "shell/CDebug.h"

#include "DialogDriver.h"
#include "StringTables.h"
#include "platform/messagequeue.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "tests/common/testprocess.h"
#include "support/LibraryBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace app::ui {
namespace {

// --- the loop-back test -----------------------------------------------------------------------

struct LoopRig {
    std::vector<uint8_t> sent;
    std::vector<std::string> boxes;
    std::deque<int> answers;
    std::vector<int> commands;
    int timersSet = 0, timersKilled = 0, drops = 0;
    uint64_t now = 1000;

    SerialLoopTest make()
    {
        SerialLoopTest::Hooks h;
        h.send = [this](std::span<const uint8_t> b) { sent.insert(sent.end(), b.begin(), b.end()); };
        h.box = [this](const std::string &text, unsigned) {
            boxes.push_back(text);
            if (answers.empty())
                return msgbox::kIdOk;
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        h.text = [](unsigned id) {
            switch (id) {
            case SerialLoopTest::kReport: return std::string("Test %s");
            case SerialLoopTest::kOfferEmulation: return std::string("Go on?");
            case SerialLoopTest::kOfferDrop: return std::string("Drop?");
            case SerialLoopTest::kPeriodOver: return std::string("Over");
            case SerialLoopTest::kFlowControl: return std::string("Flow");
            default: return std::string();
            }
        };
        h.setTimer = [this](unsigned ms) {
            EXPECT_EQ(ms, 10000u);
            ++timersSet;
            return true;
        };
        h.killTimer = [this] { ++timersKilled; };
        h.postCommand = [this](int c) { commands.push_back(c); };
        h.viewCells = [] { return std::pair<unsigned, unsigned>(80, 24); };
        h.dropLine = [this] {
            ++drops;
            return true;
        };
        h.nowMs = [this] { return now; };
        h.dateTime = [] { return std::string("Thu Dec 17 05:30:00 2026"); };
        return SerialLoopTest(std::move(h));
    }
};

// What a loop-back host sends back for the stream the test sent: all but the start and end
// marks the host takes for itself.
std::vector<uint8_t> hostEcho(const std::vector<uint8_t> &sent)
{
    EXPECT_GE(sent.size(), 4u);
    return {sent.begin() + 2, sent.end() - 2};
}

TEST(SerialLoopTest, TheStreamCarriesMarksDateAndEveryByteValue)
{
    LoopRig rig;
    SerialLoopTest test = rig.make();
    test.Begin();
    const std::string start = "\xFF"
                              "C\xFF"
                              "ESerial Test [START]*************:\n";
    ASSERT_GE(rig.sent.size(), start.size());
    EXPECT_EQ(std::string(rig.sent.begin(), rig.sent.begin() + std::ptrdiff_t(start.size())), start);
    const std::string end = "\nSerial Test [END]*************\xFF"
                            "e\n";
    EXPECT_EQ(std::string(rig.sent.end() - std::ptrdiff_t(end.size()), rig.sent.end()), end);
    EXPECT_EQ(test.expected(), hostEcho(rig.sent));
    EXPECT_EQ(rig.sent.size(), start.size() + 24 + 255 + end.size());
    EXPECT_TRUE(test.serialRunning());
    EXPECT_EQ(rig.timersSet, 1);
}

// One row: what comes back, the user's answers, and what must follow.
struct LoopCase {
    const char *name;
    int corruptAt; // -1: the echo is whole; else this byte of the echo differs
    bool echo;     // false: nothing comes back, the period runs out
    std::deque<int> answers;
    std::string report;
    std::vector<int> commands;
    bool emulationStarts;
};

TEST(SerialLoopTest, ReportsAndWhatFollowsFromTheEcho)
{
    // Byte 17 (XON) of the ramp sits after the 36 echoed bytes of the start and 24 of the date.
    constexpr int kXonInEcho = 36 + 24 + 17;
    const LoopCase cases[] = {
        {"whole echo, go on", -1, true, {msgbox::kIdYes}, "Test SUCCESSFULL\nGo on?", {}, true},
        {"whole echo, stop", -1, true, {msgbox::kIdNo}, "Test SUCCESSFULL\nGo on?", {cmd::kDisconnect}, false},
        {"changed at XON", kXonInEcho, true, {}, "Test FAILED\nFlow\nThe first difference is at byte 77.",
         {cmd::kDisconnect}, false},
        {"changed at a letter", 5, true, {}, "Test FAILED\nThe first difference is at byte 5.", {cmd::kDisconnect},
         false},
        {"no echo", -1, false, {}, "Test FAILED\nThe first difference is at byte 0.", {cmd::kDisconnect}, false},
    };
    for (const LoopCase &c : cases) {
        SCOPED_TRACE(c.name);
        LoopRig rig;
        rig.answers = c.answers;
        SerialLoopTest test = rig.make();
        test.Begin();
        if (c.echo) {
            std::vector<uint8_t> echo = hostEcho(rig.sent);
            if (c.corruptAt >= 0)
                echo[size_t(c.corruptAt)] ^= 0x40;
            // In two pieces, the second one longer than what is still expected.
            const size_t half = echo.size() / 2;
            rig.sent.clear();
            test.OnReceive(std::span(echo).first(half));
            EXPECT_TRUE(test.serialRunning());
            echo.push_back('x');
            test.OnReceive(std::span(echo).subspan(half));
        } else {
            rig.sent.clear();
            test.PeriodElapsed();
        }
        EXPECT_FALSE(test.serialRunning());
        ASSERT_EQ(rig.boxes.size(), 1u);
        EXPECT_EQ(rig.boxes[0], c.report);
        EXPECT_EQ(rig.commands, c.commands);
        EXPECT_EQ(test.emulationRunning(), c.emulationStarts);
        if (c.emulationStarts)
            EXPECT_EQ(std::string(rig.sent.begin(), rig.sent.end()), "\xFFS80,24;");
        else
            EXPECT_TRUE(rig.sent.empty());
    }
}

TEST(SerialLoopTest, EmulationPeriodAsksToDropTheLineOnceThenDisconnects)
{
    LoopRig rig;
    rig.answers = {msgbox::kIdYes, msgbox::kIdYes};
    SerialLoopTest test = rig.make();
    test.Begin();
    test.OnReceive(hostEcho(rig.sent));
    ASSERT_TRUE(test.emulationRunning());
    rig.now += 10500;
    EXPECT_EQ(test.emulationElapsed(), 10500u);

    test.PeriodElapsed();
    EXPECT_EQ(rig.drops, 1);
    EXPECT_TRUE(rig.commands.empty());
    ASSERT_EQ(rig.boxes.size(), 2u);
    EXPECT_EQ(rig.boxes[1], "Drop?");

    // The question is not asked again: the session closes.
    test.PeriodElapsed();
    EXPECT_EQ(rig.drops, 1);
    ASSERT_EQ(rig.boxes.size(), 3u);
    EXPECT_EQ(rig.boxes[2], "Over");
    EXPECT_EQ(rig.commands, std::vector<int>{cmd::kDisconnect});

    test.Stop();
    EXPECT_FALSE(test.emulationRunning());
}

// --- the menu in the frame --------------------------------------------------------------------

class DiagnosticsMenu : public ::testing::Test {
protected:
    void start(std::vector<std::string> args)
    {
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        args.insert(args.begin(), {"orvexws", "/TIMEOUT=1"});
        ASSERT_TRUE(app.InitInstance(args)) << "start-up failed";
        frame = app.mainFrame();
        ASSERT_NE(frame, nullptr);
    }
    QMenu *topMenu(const QString &title) const
    {
        for (QAction *a : frame->menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
    void command(int id) { platform::sendMessage(frame->id(), wm::WM_COMMAND, id); }
    // Sets the check box of the advanced features' row with this label on the table page.
    static void tick(CAdvFeatures &sheet, int page, unsigned label, bool on)
    {
        sheet.SetActivePage(page);
        CGenTogOpt *front = dialogtest::frontTab<CGenTogOpt>(sheet);
        ASSERT_NE(front, nullptr);
        const QList<QTreeWidgetItem *> found = front->item<QTreeWidget>(1199)->findItems(
            QString::fromUtf8(platform::resources::text(label).data()), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << label;
        found.front()->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    bool diagnosticsShown() const
    {
        const QMenu *menu = topMenu("&Diagnostics");
        return menu && menu->menuAction()->isVisible();
    }

    COrvexwsApp app;
    CMainFrame *frame = nullptr;
};

TEST_F(DiagnosticsMenu, AbsentOutsideTheDiagnosticMode)
{
    start({});
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_EQ(frame->GetMenuId(), kMainMenu);
    EXPECT_EQ(topMenu("&Diagnostics"), nullptr);
    EXPECT_FALSE(frame->OnDebugCommand(0));
}

TEST_F(DiagnosticsMenu, ShownWithDebugAndItsCommandsAnswer)
{
    start({"/DEBUG"});
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_EQ(frame->GetMenuId(), kDiagnosticMenu);
    QMenu *menu = topMenu("&Diagnostics");
    ASSERT_NE(menu, nullptr);
    // The menu comes after Help, so the window menu keeps its place.
    EXPECT_EQ(frame->menuBar()->actions().value(kWindowMenuPosition)->text(), "&Window");
    // It is part of the allowed-item records like every other item.
    EXPECT_EQ(frame->IsItemAllowed(-1, "&diagnostics"), 1);
    menu->popup(frame->mapToGlobal(QPoint(0, 0)));
    dialogtest::saveGrab(*menu, "diagnostics_menu");
    menu->hide();

    // The ids without an action are handled and change nothing.
    for (int id : {diag::kNothing3, diag::kNothing4, diag::kNothing1, diag::kNothing2})
        EXPECT_TRUE(frame->OnDebugCommand(id)) << id;
    // Without a serial line the line's own tests are greyed and the port test, which opens one,
    // is offered.
    frame->UpdateSessionMenu();
    auto enabled = [&](int id) {
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->data().toInt() == id)
                return a->isEnabled();
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    EXPECT_FALSE(enabled(diag::kSerialRead));
    EXPECT_FALSE(enabled(diag::kSerialStats));
    EXPECT_TRUE(enabled(diag::kComPortTest));
    // Without a session the loop-back test does not start: it does not even ask.
    static int startQuestions;
    startQuestions = 0;
    const LibraryBoxHandler boxes = SetLibraryBoxHandler([](const std::string &, unsigned, unsigned) {
        ++startQuestions;
        return msgbox::kIdCancel;
    });
    command(diag::kSerialTest);
    SetLibraryBoxHandler(boxes);
    EXPECT_EQ(startQuestions, 0);

    // The trace dialog sets the switches it shows, and the menu item gets its check mark.
    theDebug.m_bUdpDbg = 0;
    dialogtest::whenModalOpens([](QWidget *w) {
        auto *dialog = dynamic_cast<CTraceDlg *>(w);
        ASSERT_NE(dialog, nullptr);
        QCheckBox *udp = nullptr;
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            if (box->text() == "Service packets (UDP)")
                udp = box;
        ASSERT_NE(udp, nullptr);
        udp->setChecked(true);
        dialogtest::saveGrab(*dialog, "trace_switches");
        dialog->accept();
    });
    command(diag::kTraceSwitches);
    EXPECT_EQ(theDebug.m_bUdpDbg, 1u);
    for (QAction *a : menu->actions())
        if (a->data().toInt() == diag::kTraceSwitches) {
            EXPECT_TRUE(a->isChecked());
        }
    theDebug.m_bUdpDbg = 0;

    bool opened = false;
    dialogtest::whenDialogOpens<CAdvFeatures>([&](CAdvFeatures &sheet) {
        opened = true;
        dialogtest::saveGrab(sheet, "advanced_features_from_diagnostics");
        sheet.reject();
    });
    command(diag::kAdvFeatures);
    EXPECT_TRUE(opened);

    // The image-saving test converts the printer test's picture beside the program.
    const std::filesystem::path folder = platform::paths::userDataDir();
    command(diag::kImageSaveTest);
    for (const char *name : {"SaveAsTest.jpg", "SaveAsTest_00000018.jpg"}) {
        const std::string kind = orvextest::run("identify -format %m " + (folder / name).string() + " 2>&1");
        EXPECT_EQ(kind, "JPEG") << name;
    }
}

// What the advanced features set holds over the command line's switches: socket traces start at
// once, a socket library chosen on the page is the one the settings keep, and a switch the
// command line forced and the page cleared is kept as the page sets it next.
TEST_F(DiagnosticsMenu, AdvancedFeaturesTakeEffectAndOutlastTheCommandLine)
{
    start({"/DEBUG", "/WS2_32", "/EXTRA_INFO"});
    if (IsSkipped() || HasFatalFailure())
        return;
    session::wsock().SetTraceOn(false);
    dialogtest::whenDialogOpens<CAdvFeatures>([&](CAdvFeatures &sheet) {
        tick(sheet, 1, 1224, true);  // Sockets_DBG
        tick(sheet, 1, 1206, false); // ExtraInfo, forced by the command line
        tick(sheet, 2, 1268, true);  // Use_WinSock32_DLL, against "/WS2_32"
        dialogtest::clickSheetButton(sheet, IDOK);
    });
    command(diag::kAdvFeatures);
    EXPECT_TRUE(session::wsock().IsTraceOn());
    dialogtest::whenDialogOpens<CAdvFeatures>([&](CAdvFeatures &sheet) {
        tick(sheet, 1, 1206, true);
        dialogtest::clickSheetButton(sheet, IDOK);
    });
    command(diag::kAdvFeatures);
    app.m_model.SaveDebugSettings();
    EXPECT_TRUE(app.m_settings.ReadFrameInfoYesNo("Use_WinSock32_DLL", false));
    EXPECT_TRUE(app.m_settings.ReadDebugYesNo("ExtraInfo", false, nullptr, false));
    session::wsock().SetTraceOn(false);
}

// The menu page lists the frame's menus as a tree: each item under its menu by its own text
// without "&", a text with dots or an accelerator included.
TEST_F(DiagnosticsMenu, TheMenuPageNamesEachItemUnderItsMenu)
{
    start({"/DEBUG"});
    if (IsSkipped() || HasFatalFailure())
        return;
    QStringList menus;
    std::map<QString, QStringList> children;
    dialogtest::whenDialogOpens<CAdvFeatures>([&](CAdvFeatures &sheet) {
        sheet.SetActivePage(3);
        CGenTogOpt *front = dialogtest::frontTab<CGenTogOpt>(sheet);
        ASSERT_NE(front, nullptr);
        const QTreeWidget *tree = front->item<QTreeWidget>(1199);
        ASSERT_NE(tree, nullptr);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *menu = tree->topLevelItem(i);
            menus << menu->text(0);
            for (int j = 0; j < menu->childCount(); ++j)
                children[menu->text(0)] << menu->child(j)->text(0);
        }
        sheet.reject();
    });
    command(diag::kAdvFeatures);
    // The Window menu's items are the instances of the moment: the menu alone is listed.
    EXPECT_EQ(menus.join(", ").toStdString(), "Diagnostics, Edit, File, Help, Options, Session, View, Window");
    for (const char *item : {"Exit", "Open Profile...\tCtrl+O", "Print Setup...", "New Profile\tCtrl+N"})
        EXPECT_TRUE(children["File"].contains(item))
            << item << " in " << children["File"].join(", ").toStdString();
    EXPECT_TRUE(children["Diagnostics"].contains("Advanced Features..."))
        << children["Diagnostics"].join(", ").toStdString();
}

// The diagnostics menu follows the diagnostic mode at once: the advanced features' "Debug"
// switch cleared takes it away when the sheet is confirmed, not when it is cancelled, and the
// mode switched on again brings it back.
TEST_F(DiagnosticsMenu, FollowsTheDebugSwitchAtOnce)
{
    start({});
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_FALSE(diagnosticsShown());
    app.m_model.m_wDebug = 3;
    frame->ReloadMenu();
    ASSERT_TRUE(diagnosticsShown());
    // The menu comes after Help, so the window menu keeps its place.
    EXPECT_EQ(frame->menuBar()->actions().value(kWindowMenuPosition)->text(), "&Window");
    const auto clearDebug = [&](bool confirm) {
        dialogtest::whenDialogOpens<CAdvFeatures>([&](CAdvFeatures &sheet) {
            tick(sheet, 1, 1209, false); // Debug
            if (confirm)
                dialogtest::clickSheetButton(sheet, IDOK);
            else
                sheet.reject();
        });
        command(diag::kAdvFeatures);
    };
    clearDebug(false);
    EXPECT_EQ(app.m_model.m_wDebug, 3);
    EXPECT_TRUE(diagnosticsShown());
    clearDebug(true);
    EXPECT_EQ(app.m_model.m_wDebug, 0);
    EXPECT_EQ(frame->GetMenuId(), kMainMenu);
    EXPECT_FALSE(diagnosticsShown());
    app.m_model.m_wDebug = 3;
    frame->ReloadMenu();
    EXPECT_TRUE(diagnosticsShown());
}

// The session wire writes into the program's trace file while the trace switch is on, and
// formats nothing while it is off.
TEST(ProgramTraces, TheSessionWiresLinesGoToTheTraceFileUnderItsSwitch)
{
    COrvexwsApp app;
    const std::filesystem::path file =
        std::filesystem::path(ORVEXWS_TEST_ROOT) / ("wire_trace_" + std::to_string(::getpid()) + ".trz");
    std::filesystem::remove(file);
    const std::string oldFile = std::exchange(theDebug.m_pszFile[1], file.string());
    session::trace("\nWIRE-OFF");
    EXPECT_FALSE(session::isTracing());
    theDebug.setOption(opt::kEnableTrz, true);
    EXPECT_TRUE(session::isTracing());
    session::trace("\nWIRE-ON %d", 7);
    theDebug.setOption(opt::kEnableTrz, false);
    theDebug.m_pszFile[1] = oldFile;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("WIRE-ON 7"), std::string::npos) << text;
    EXPECT_EQ(text.find("WIRE-OFF"), std::string::npos) << text;
    std::filesystem::remove(file);
}

} // namespace
} // namespace app::ui
