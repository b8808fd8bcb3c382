// Every command of the main frame's menu, tool bars and keys, taken from the frame's resource
// tables, sent to the whole program connected to the cycle test host and to one without a
// connection: none answers with the "not available" notice, and each enabled one does
// something a user sees (a dialog, a message, a bar, the caption, the selection, the
// clipboard, the font, a new instance, the connection). Also: every menu's mnemonics are
// unique, and the keys the menus show are the items' shortcuts.
#include "app/frame/CMainFrame.h"
#include "FrameBars.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameResources.h"
#include "app/base/FrameSession.h"
#include "app/frame/ScriptPlayback.h"
#include "app/peripherals/SerialSessionLine.h"
#include "app/wiring/TerminalSession.h"
#include "serial/modem/ModemList.h"
#include "serial/modem/ui/CModemsDlg.h"

#include "DialogDriver.h"
#include "ProgramSession.h"
#include "StringTables.h"
#include "shell/QWSMessageBox.h"
#include "platform/messagequeue.h"
#include "session/profile/CProfile.h"
#include "support/LibraryBoxes.h"
#include "terminal/CScript.h"
#include "terminal/ScreenSelection.h"
#include "terminal/ui/COrvexwsView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

int g_boxes = 0;
int countedYes(const std::string &, unsigned, unsigned)
{
    ++g_boxes;
    return msgbox::kIdYes;
}

// The ids of the frame's commands as its resource tables name them.
std::set<int> frameCommands()
{
    std::set<int> ids;
    for (const MenuLine &line : kMenu10000)
        if (line.id > 0)
            ids.insert(line.id);
    for (int id : kToolBarIdleButtons)
        if (id > 0)
            ids.insert(id);
    for (int id : kToolBarConnectedButtons)
        if (id > 0)
            ids.insert(id);
    for (const CommandKey &key : kTerminalKeys)
        ids.insert(key.id);
    return ids;
}

// Commands of the serial lines, the modem and the designer have roads of their own, and so has
// Print Screen (on a machine without a printer it has nothing to show here); the commands that
// end the session or the program are sent last.
const std::set<int> kElsewhere = {cmd::kModem, cmd::kDialEntry, cmd::kSerialTest, cmd::kDesigner, cmd::kPrintScreen};
const std::set<int> kLast = {cmd::kExit, cmd::kCloseAll, cmd::kDisconnect, cmd::kProfileClose};

// What a user sees of the frame.
struct Seen {
    bool menuBar, toolBar, statusBar, fullScreen, viewFrame, connected, selectMode, selection, changed, whatsThis;
    std::string title, clipboard, message;
    int fontHeight;
    uint16_t saveChoice;
    std::vector<bool> checks;
    bool operator==(const Seen &) const = default;
};

class FrameCommands : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        m_oldBox = SetLibraryBoxHandler(countedYes);
        // Every modal dialog the commands open is noted and closed, as a user would cancel it.
        QObject::connect(&m_closer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            ++m_dialogs;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_closer.start(20);
    }
    void TearDown() override
    {
        platform::MessageQueue::instance().setFilter({});
        SetLibraryBoxHandler(m_oldBox);
    }

    void startConnected()
    {
        startHost();
        if (HasFatalFailure())
            return;
        startProgram(writeProfile("test_app_ui", "CMD_" + std::string(testName())));
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
        hook();
    }
    void startIdle()
    {
        InstallTerminalSession(app);
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"}));
        frame = app.mainFrame();
        view = frame->terminalView();
        ASSERT_NE(view, nullptr);
        hook();
    }
    static const char *testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    void hook()
    {
        // The program's message filter, as its message loop (Run) installs it: close requests
        // mark the exit under way.
        platform::MessageQueue::instance().setFilter([this](const platform::Message &m) { return app.FilterMessage(m); });
        frame->launchProgram = [this](const std::vector<std::string> &argv) {
            m_launched.push_back(argv);
            return 4242;
        };
        QGuiApplication::clipboard()->setText("pasted");
    }

    QAction *action(int id) const
    {
        for (QAction *a : frame->findChildren<QAction *>())
            if (a->data().toInt() == id && !a->menu())
                return a;
        return nullptr;
    }
    Seen seen() const
    {
        Seen s{};
        s.menuBar = frame->menuBar()->isVisible();
        s.toolBar = frame->toolBar()->isVisible();
        s.statusBar = frame->statusBar()->isVisible();
        s.fullScreen = frame->IsFullScreen();
        s.viewFrame = app.m_model.m_bViewFrame;
        s.connected = frame->IsConnected();
        s.changed = frame->session() && frame->session()->IsChanged();
        s.whatsThis = QWhatsThis::inWhatsThisMode();
        const terminal::ScreenSelection &selection = terminal::ScreenSelection::process();
        s.selectMode = selection.selectMode();
        s.selection = selection.exists();
        s.title = frame->windowTitle().toStdString();
        s.clipboard = QGuiApplication::clipboard()->text().toStdString();
        s.message = framebars::paneText(*frame, pane::kMessage);
        s.fontHeight = view->profileFont().height;
        s.saveChoice = app.m_model.m_wSaveOnExit;
        for (int id : frameCommands())
            if (QAction *a = action(id))
                s.checks.push_back(a->isChecked());
        return s;
    }
    // The state a command needs to show what it does.
    void prepare(int id)
    {
        switch (id) {
        case cmd::kCopy:
        case cmd::kEditClear:
            view->SelectAll();
            break;
        case cmd::kSelectAll:
        case cmd::kMarkText:
            view->CancelSelection(true);
            break;
        case cmd::kSaveAsk:
        case cmd::kSave:
            send(cmd::kNoSave);
            break;
        case cmd::kNoSave:
            send(cmd::kSave);
            break;
        case cmd::kPaste:
            QGuiApplication::clipboard()->setText("pasted");
            break;
        case cmd::kProfileClose:
            // Its reset brings the tool bar back.
            if (frame->toolBar()->isVisible())
                send(cmd::kToolBar);
            break;
        default:
            break;
        }
    }
    void send(int id) { platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(id)); }

    // Sends the command and waits until it shows something; false when nothing showed.
    bool sendAndSee(int id)
    {
        const Seen before = seen();
        const int boxes = g_boxes, dialogs = m_dialogs;
        const size_t launched = m_launched.size();
        send(id);
        return pumpFor(
            [&] { return g_boxes != boxes || m_dialogs != dialogs || m_launched.size() != launched || seen() != before; },
            3s);
    }

    // The commands that end the session and the program come last.
    void sendEveryCommand(std::initializer_list<int> last)
    {
        std::vector<int> order;
        for (int id : frameCommands())
            if (!kElsewhere.count(id) && !kLast.count(id))
                order.push_back(id);
        order.insert(order.end(), last);
        int sent = 0;
        for (int id : order) {
            QAction *item = action(id);
            ASSERT_NE(item, nullptr) << id;
            // What the command needs first, then an idle pass brings its item up to date.
            prepare(id);
            frame->UpdatePanes();
            if (!item->isEnabled())
                continue;
            EXPECT_TRUE(sendAndSee(id)) << "command " << id << " (" << item->text().toStdString()
                                        << ") changed nothing";
            QWhatsThis::leaveWhatsThisMode();
            EXPECT_EQ(GetMsgBox_Traces().find("not available"), std::string::npos)
                << "command " << id << ": " << GetMsgBox_Traces();
            ++sent;
            if (!frame->isVisible())
                break; // Exit or Close All Instances ended it
        }
        EXPECT_GT(sent, 20);
        EXPECT_FALSE(frame->isVisible()) << "the program did not end; activity " << std::hex
                                         << app.m_activity.IsActivity(0xFFFFFFFFu) << std::dec << " connected "
                                         << frame->IsConnected() << " busy "
                                         << (frame->session() && frame->session()->IsBusy());
    }

    QTimer m_closer;
    int m_dialogs = 0;
    std::vector<std::vector<std::string>> m_launched;
    LibraryBoxHandler m_oldBox = nullptr;
};

// Copy needs a selection, Paste text on the clipboard and no selection mode; they, Mark Text and
// Select All need a connected session that is not pasting; an idle pass follows the selection.
TEST_F(FrameCommands, TheEditItemsFollowTheSelectionTheClipboardAndThePaste)
{
    startConnected();
    if (IsSkipped() || HasFatalFailure())
        return;
    QGuiApplication::clipboard()->setText("pasted");
    struct Case {
        const char *what;
        std::function<void()> make;
        bool copy, paste, markOrSelectAll;
    };
    const Case cases[] = {
        {"nothing selected", [&] { view->CancelSelection(true); }, false, true, true},
        {"marked with the mouse",
         [&] { terminal::ScreenSelection::process().mark(view, {0, 0}, {5, 0}, false); }, true, true, true},
        {"an empty clipboard", [&] { QGuiApplication::clipboard()->clear(); }, true, false, true},
        {"text again", [&] { QGuiApplication::clipboard()->setText("pasted"); }, true, true, true},
        {"all selected in selection mode", [&] { view->SelectAll(); }, true, false, true},
        {"the selection cancelled", [&] { view->CancelSelection(true); }, false, true, true},
        {"pasting", [&] { frame->SetPasting(true); }, false, false, false},
        {"pasted", [&] { frame->SetPasting(false); }, false, true, true},
    };
    for (const Case &c : cases) {
        c.make();
        QApplication::processEvents();
        frame->UpdatePanes();
        EXPECT_EQ(action(cmd::kCopy)->isEnabled(), c.copy) << c.what;
        EXPECT_EQ(action(cmd::kPaste)->isEnabled(), c.paste) << c.what;
        EXPECT_EQ(action(cmd::kMarkText)->isEnabled(), c.markOrSelectAll) << c.what;
        EXPECT_EQ(action(cmd::kSelectAll)->isEnabled(), c.markOrSelectAll) << c.what;
    }
    // A greyed item's keys go nowhere: with nothing selected Ctrl+Shift+C copies nothing and
    // does not reach the host as Ctrl+C.
    view->CancelSelection(true);
    frame->UpdatePanes();
    ASSERT_FALSE(action(cmd::kCopy)->isEnabled());
    // The keys, then an X to know when the host has read what they sent: neither C's nor
    // Insert's make code is among it (their modifiers and releases go to the view as ever).
    const size_t from = hostReceived().size();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_X);
    constexpr char kXMake = 0x2D, kCMake = 0x2E;
    ASSERT_TRUE(pumpFor([&] { return hostReceived().find(kXMake, from) != std::string::npos; }));
    const std::string sent = hostReceived().substr(from);
    EXPECT_EQ(sent.find(kCMake), std::string::npos) << "C";
    EXPECT_EQ(sent.find("\xE0\x52"), std::string::npos) << "Insert";
    frame->session()->FinishConnection();
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); }));
    EXPECT_FALSE(action(cmd::kCopy)->isEnabled());
    EXPECT_FALSE(action(cmd::kPaste)->isEnabled());
}

TEST_F(FrameCommands, EveryCommandOfTheConnectedProgramDoesItsJob)
{
    startConnected();
    if (IsSkipped() || HasFatalFailure())
        return;
    sendEveryCommand({cmd::kDisconnect, cmd::kProfileClose, cmd::kExit});
}

TEST_F(FrameCommands, EveryCommandOfTheProgramWithoutAConnectionDoesItsJob)
{
    startIdle();
    if (IsSkipped() || HasFatalFailure())
        return;
    sendEveryCommand({cmd::kProfileClose, cmd::kCloseAll});
}

TEST_F(FrameCommands, AProfileOpenedInTheWindowGivesTheViewItsOptions)
{
    startHost();
    startIdle();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The window's own new profile lets the font follow the window; the opened one does not.
    ASSERT_TRUE(view->fontFollowsWindow());
    const std::filesystem::path profile = writeProfile("test_app_ui", "CMD_" + std::string(testName()));
    std::ofstream(profile, std::ios::app) << "[Display]\r\nFONTADJ=OFF\r\n";
    frame->askProfileToOpen = [&] { return std::optional<std::string>(profile.string()); };
    send(cmd::kProfileOpen);
    EXPECT_TRUE(m_launched.empty()) << "the profile went to another instance";
    EXPECT_TRUE(pumpFor([&] { return !view->fontFollowsWindow(); })) << "the view kept the old profile's options";
}

TEST_F(FrameCommands, WithoutAConnectionAMaximiseOrARestoreStartsTheScreenAfresh)
{
    startIdle();
    if (IsSkipped() || HasFatalFailure())
        return;
    frame->show();
    const std::string old = "old";
    auto leaveText = [&] {
        view->buffer().WriteChars(0, 0, 0x0F00, {reinterpret_cast<const uint8_t *>(old.data()), old.size()});
    };
    auto blank = [&] { return uint8_t(view->buffer().GetCell(0, 0)) == ' '; };
    leaveText();
    frame->showMaximized();
    EXPECT_TRUE(pumpFor(blank)) << "a maximise kept the old screen";
    leaveText();
    frame->showNormal();
    EXPECT_TRUE(pumpFor(blank)) << "a restore kept the old screen";
}

TEST_F(FrameCommands, TheKeysTheMenusShowAndTheTerminalKeysAreShortcuts)
{
    startIdle();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::map<int, std::vector<std::string>> expected = {
        {cmd::kProfileNew, {"Ctrl+N"}},
        {cmd::kProfileOpen, {"Ctrl+O"}},
        {cmd::kProfileSave, {"Ctrl+S"}},
        {cmd::kCopy, {"Ctrl+Ins", "Ctrl+Shift+C"}},
        {cmd::kPaste, {"Shift+Ins", "Ctrl+Shift+V"}},
        {cmd::kContextHelp, {"Shift+F1"}},
        {cmd::kFontUp, {"Ctrl++", "Ctrl+="}},
        {cmd::kFontDown, {"Ctrl+-"}},
        {cmd::kFullScreen, {"F11"}},
    };
    for (const auto &[id, keys] : expected) {
        std::vector<std::string> shown;
        for (const QKeySequence &key : action(id)->shortcuts())
            shown.push_back(key.toString(QKeySequence::PortableText).toStdString());
        EXPECT_EQ(shown, keys) << id;
    }
    // A profile that passes the terminal keys to the host keeps only the menus' keys.
    frame->session()->Profile()->m_bTerminalKeysToHost = 1;
    platform::sendMessage(frame->id(), wm::WM_PROFILECHANGE, 16);
    EXPECT_EQ(action(cmd::kCopy)->shortcuts().size(), 1);
}

// With the font following the window, Larger Font would be fitted away again: the step is
// taken from the font shown, the fit goes off, and the status bar says so.
TEST_F(FrameCommands, AFontStepShowsEvenWhileTheFontFollowsTheWindow)
{
    startHost();
    if (HasFatalFailure())
        return;
    const std::filesystem::path profile = writeProfile("test_app_ui", "CMD_" + std::string(testName()));
    std::ofstream(profile, std::ios::app) << "[Display]\r\nFONTADJ=ON\r\n";
    startProgram(profile);
    if (IsSkipped() || HasFatalFailure())
        return;
    frame->show();
    ASSERT_TRUE(pumpFor([&] { return view->fontFollowsWindow() && view->shownFont().height != 0; }))
        << "the font never followed the window";
    const int before = std::abs(view->shownFont().height);
    send(cmd::kFontUp);
    EXPECT_FALSE(view->fontFollowsWindow());
    EXPECT_EQ(std::abs(view->shownFont().height), before + 1);
    EXPECT_EQ(std::abs(frame->session()->Profile()->m_lfFont.height), before + 1) << "the profile keeps what is shown";
    EXPECT_NE(framebars::paneText(*frame, pane::kMessage).find("no longer follows"), std::string::npos)
        << framebars::paneText(*frame, pane::kMessage);
}

struct FontStepCase {
    bool fitted; // the font followed the window before the first step
    bool larger;
};

void PrintTo(const FontStepCase &c, std::ostream *os)
{
    *os << (c.fitted ? "fitted, " : "set, ") << (c.larger ? "larger" : "smaller");
}

class FontSteps : public FrameCommands, public ::testing::WithParamInterface<FontStepCase> {
protected:
    // One step as the tool bar sends it, until the view shows the font the profile now keeps.
    void takeStep(bool larger)
    {
        send(larger ? cmd::kFontUp : cmd::kFontDown);
        const session::profile::LogFont &kept = frame->session()->Profile()->m_lfFont;
        EXPECT_TRUE(pumpFor([&] {
            return view->profileFont().height == kept.height && view->profileFont().width == kept.width;
        })) << "the view never showed the profile's font";
    }
};

// Larger and Smaller Font give the font shown one size up or down in its own shape: the cell's
// width follows its height in proportion, step after step, and the steps back give each size's
// cell again, whether the font followed the window or was set at a width of its own.
TEST_P(FontSteps, KeepTheShapeOfTheFontShown)
{
    const FontStepCase &c = GetParam();
    startHost();
    if (HasFatalFailure())
        return;
    const std::filesystem::path profile = writeProfile("test_app_ui", "CMD_" + std::string(testName()));
    // Fitted, the profile's own font is narrow beside the fitted one, as the display's font is.
    const char *display = c.fitted ? "FONTADJ=ON\r\nFONT=-12 8 0 Liberation Mono\r\n"
                                   : "FONTADJ=OFF\r\nFONT=-30 15 0 Liberation Mono\r\n";
    std::ofstream(profile, std::ios::app) << "[Display]\r\n" << display;
    startProgram(profile);
    if (IsSkipped() || HasFatalFailure())
        return;
    frame->resize(1280, 1024);
    frame->show();
    ASSERT_TRUE(pumpFor([&] { return view->fontFollowsWindow() == c.fitted && view->shownFont().height != 0; }));
    const std::string face = view->shownFont().face;
    const QSize first = view->cellSize();
    const auto describe = [&](const QSize &cell) {
        std::ostringstream text;
        text << cell.width() << "x" << cell.height() << " from " << first.width() << "x" << first.height();
        return text.str();
    };
    constexpr int kSteps = 4;
    std::vector<QSize> cells;
    for (int step = 1; step <= kSteps; ++step) {
        takeStep(c.larger);
        const QSize cell = view->cellSize();
        const QSize before = cells.empty() ? first : cells.back();
        EXPECT_TRUE(c.larger ? cell.height() > before.height() : cell.height() < before.height()) << describe(cell);
        EXPECT_NEAR(cell.width(), first.width() * double(cell.height()) / first.height(), 1.0)
            << "step " << step << ": " << describe(cell);
        EXPECT_EQ(view->shownFont().face, face);
        cells.push_back(cell);
    }
    EXPECT_FALSE(view->fontFollowsWindow());
    for (int step = kSteps - 1; step >= 1; --step) {
        takeStep(!c.larger);
        EXPECT_EQ(view->cellSize(), cells[size_t(step - 1)]) << "back to step " << step;
    }
}

const FontStepCase kFontStepCases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
INSTANTIATE_TEST_SUITE_P(Cases, FontSteps, ::testing::ValuesIn(kFontStepCases),
                         [](const ::testing::TestParamInfo<FontStepCase> &p) {
                             return std::string(p.param.fitted ? "Fitted" : "Set") + (p.param.larger ? "Larger" : "Smaller");
                         });

TEST_F(FrameCommands, ARecordedScriptHoldsWhatWasSentAndPlaysItBackToTheHost)
{
    startConnected();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::filesystem::path script = std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_app_ui" / "recorded.qws";
    ScriptPlayback &scripts = app.scripts();
    ASSERT_TRUE(scripts.StartRecording(script));
    // The host reports the account and program the keys are typed into: account 'A' (65).
    host->sendToProgram(host->sessions().at(0).process, "\x1b-IAJONES XX,PAYROLL\r");
    const session::profile::CProfile &profile = *frame->session()->Profile();
    ASSERT_TRUE(pumpFor([&] { return profile.m_strHostProgram == "PAYROLL"; }));
    const std::string typed = "LIST\r";
    ASSERT_GT(app.EmulationSend(reinterpret_cast<const uint8_t *>(typed.data()), typed.size()), 0);
    scripts.Stop();
    EXPECT_FALSE(scripts.IsRecording());
    EXPECT_EQ(std::filesystem::status(script).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "what was typed stays its owner's";

    // The file: a send record (type 1) with the bytes, after the pauses before it.
    std::ifstream in(script, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    const size_t at = file.find(typed);
    ASSERT_NE(at, std::string::npos) << "the send is in the file";
    ASSERT_GE(at, terminal::ScriptRecordHeader::kSize);
    EXPECT_EQ(file[at - terminal::ScriptRecordHeader::kSize], char(terminal::scriptSend));
    // Before it the account record, so that a play types only into that account and program.
    const auto header = terminal::ScriptRecordHeader{terminal::scriptAccount, terminal::ScriptAccount::kSize, 0}.ToBytes();
    const std::vector<uint8_t> data = terminal::ScriptAccount{65, "JONES", "PAYROLL"}.ToBytes();
    std::string record(header.begin(), header.end());
    record.append(data.begin(), data.end());
    const size_t accountAt = file.find(record);
    ASSERT_NE(accountAt, std::string::npos) << "the host's account report is in the file";
    EXPECT_LT(accountAt, at);

    auto hostReceived = [&] {
        std::string all;
        for (const auto &s : host->sessions())
            all += s.received;
        return all;
    };
    ASSERT_TRUE(pumpFor([&] { return hostReceived().find(typed) != std::string::npos; })) << "the typed send reached the host";
    const size_t before = hostReceived().size();
    scripts.Play(script);
    ASSERT_TRUE(pumpFor([&] { return hostReceived().size() >= before + typed.size() && !scripts.IsPlaying(); }));
    EXPECT_EQ(hostReceived().substr(before), typed);
}

TEST_F(FrameCommands, TheModemsCommandEditsTheUsersModemListForTheDialDialog)
{
    startIdle();
    if (IsSkipped() || HasFatalFailure())
        return;
    m_closer.stop();
    using serial::modem::ui::CModemsDlg;
    StoreSettingsLocation settings(app.m_settings);
    const size_t before = serial::modem::LoadModemList(settings).size();
    bool opened = false;
    dialogtest::whenDialogOpens<CModemsDlg>([&](CModemsDlg &d) {
        opened = true;
        app::ui::dialogtest::clickButton(d, CModemsDlg::kAdd);
        d.SetDlgItemText(CModemsDlg::kName, "Office line");
        d.SetDlgItemText(CModemsDlg::kDevice, "/dev/ttyS7");
        app::ui::dialogtest::clickButton(d, IDOK);
    });
    ASSERT_NE(action(cmd::kModemList), nullptr);
    EXPECT_TRUE(action(cmd::kModemList)->isEnabled());
    send(cmd::kModemList);
    ASSERT_TRUE(opened);
    const auto modems = serial::modem::LoadModemList(settings);
    ASSERT_EQ(modems.size(), before + 1);
    EXPECT_EQ(modems.back().name, "Office line");
    EXPECT_EQ(modems.back().tty, "/dev/ttyS7");
}

TEST(FrameMenus, EveryMenuHasUniqueMnemonics)
{
    // The items of one menu (or the menu bar), each menu named by its path.
    std::map<std::string, std::vector<std::string_view>> menus;
    for (std::span<const MenuLine> table : {std::span<const MenuLine>(kMenu10000), std::span<const MenuLine>(kDiagnosticsMenu)}) {
        std::vector<std::string> path;
        for (const MenuLine &line : table) {
            path.resize(size_t(line.depth));
            std::string menu;
            for (const std::string &part : path)
                menu += part + ".";
            if (!line.text.empty() && line.text != kWindowListPlaceholder)
                menus[menu].push_back(line.text);
            path.emplace_back(line.text);
        }
    }
    for (const auto &[menu, items] : menus) {
        std::map<char, std::string_view> taken;
        for (std::string_view text : items) {
            const size_t mark = text.find('&');
            ASSERT_NE(mark, std::string_view::npos) << menu << text << " has no mnemonic";
            const char letter = char(std::tolower(static_cast<unsigned char>(text[mark + 1])));
            EXPECT_FALSE(taken.count(letter)) << menu << ": \"" << text << "\" and \"" << taken[letter] << "\"";
            taken.emplace(letter, text);
        }
    }
}

} // namespace
} // namespace app::ui
