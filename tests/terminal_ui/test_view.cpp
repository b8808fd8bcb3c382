// The terminal view: a stream through the engine to the screen and its keyboard back to a
// host socket on 127.0.0.1, selection and copy to the clipboard, resizing, the hold queue and
// the status line.
#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScreen>
#include <QThreadPool>
#include <functional>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "UiTestSupport.h"
#include "session/CQWSWSock.h"
#include "session/SessionShell.h"
#include "terminal/EmuClass.h"
#include "terminal/ScreenSelection.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/ForwardingPeripherals.h"
#include "terminal/EmuCommands.h"
#include "terminal/ui/SessionKeyboardHost.h"

using namespace terminal;
using namespace terminal::ui;

namespace {

std::string rowText(const CScreenBuf &b, int row, int from, int count)
{
    std::string s;
    for (int c = from; c < from + count; ++c)
        s.push_back(char(b.GetCellOr(kBlankCell, uint16_t(c), uint16_t(row))));
    return s;
}

void play(EmuClass &engine, COrvexwsView &view, std::string_view bytes)
{
    engine.Emulate({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()}, &view);
    view.FlushOutput(true);
}

// A connected pair on 127.0.0.1: the host's end and ours, both closed at the end.
class LoopbackHost {
public:
    LoopbackHost()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        host = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LoopbackHost()
    {
        ::close(client);
        ::close(host);
    }
    // What arrived at the host within the time.
    std::vector<uint8_t> received(size_t want, int timeoutMs = 2000)
    {
        std::vector<uint8_t> got;
        pollfd p{host, POLLIN, 0};
        while (got.size() < want && ::poll(&p, 1, timeoutMs) > 0) {
            uint8_t buf[256];
            const ssize_t n = ::recv(host, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
    int client = -1, host = -1;
};

class ConnectedShell : public session::SessionShell {
public:
    explicit ConnectedShell(int socket) : m_socket(socket) {}
    bool IsConnected() const override { return true; }
    int emulationSocket() const override { return m_socket; }

private:
    int m_socket;
};

void sendKey(QWidget &w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent event(type, key, mods);
    QApplication::sendEvent(&w, &event);
}

// The session wire's host with the program's other answers left plain.
class WireHost : public SessionKeyboardHost {
public:
    uint16_t charPacing() const override { return 0; }
    bool useAltNumTyping() const override { return false; }
    bool oddKeyboard() const override { return false; }
    bool numLockFixUpOff() const override { return false; }
    bool numLockOn() const override { return true; }
    void setNumLock(bool) override {}
    bool lightsByte(uint8_t &) const override { return false; }
    void updateLights() override {}
    void kbdLayoutTick() override {}
    bool askStopPaste() override { return false; }
    void pasteRunning(bool) override {}
    void pasteLineHook() override {}
    PrintOffSettings printOffSettings() const override { return {}; }
    bool specialKeyToHost(terminal::ui::SpecialKey) const override { return false; }
    bool takeAccelerator(uint8_t) override { return false; }
};

TEST(TerminalView, StreamInKeyboardOutOverTheHostSocket)
{
    uitest::ensureApplication();
    LoopbackHost link;
    ConnectedShell shell(link.client);
    session::setSessionShell(&shell);
    ASSERT_TRUE(session::wsock().Setup());
    ASSERT_TRUE(session::wsock().QWS_WSAStartup());

    WireHost host;
    COrvexwsView view(host);
    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    view.SetEmulator(&engine);
    play(engine, view, "Login:\r\n\xDA\xC4\xBF");
    EXPECT_EQ(rowText(view.buffer(), 0, 0, 6), "Login:");
    EXPECT_EQ(rowText(view.buffer(), 1, 0, 3), "\xDA\xC4\xBF");

    sendKey(view, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    sendKey(view, QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    sendKey(view, QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier);
    sendKey(view, QEvent::KeyRelease, Qt::Key_Shift);
    sendKey(view, QEvent::KeyPress, Qt::Key_Right);
    sendKey(view, QEvent::KeyRelease, Qt::Key_Right);
    sendKey(view, QEvent::KeyPress, Qt::Key_Return);
    const std::vector<uint8_t> expected{0x2A, 0x1E, 0xAA, 0xE0, 0x4D, 0xE0, 0xCD, 0x1C};
    EXPECT_EQ(link.received(expected.size()), expected);

    view.SetEmulator(nullptr);
    session::setSessionShell(nullptr);
}

TEST(TerminalView, SelectionCopiesToTheClipboard)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    const uint8_t ab[] = {'a', 'b', ' ', ' ', ' '};
    view.buffer().WriteChars(0, 0, 0x1F00, ab);
    view.buffer().WriteChars(0, 1, 0x1F00, ab);
    view.StartSelection();
    EXPECT_TRUE(ScreenSelection::process().ownedBy(&view));
    // Shift+arrows span the selection from the top-left cell.
    for (int i = 0; i < 4; ++i)
        sendKey(view, QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    sendKey(view, QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    sendKey(view, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "ab\r\nab\r\n");
    EXPECT_FALSE(ScreenSelection::process().selectMode());
    EXPECT_TRUE(host.sent.empty()); // the selection keys never reached the host
}

TEST(TerminalView, AModifierPressedAloneKeepsTheSelectionForTheKeyItGoesWith)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    const uint8_t ab[] = {'a', 'b'};
    view.buffer().WriteChars(0, 0, 0x1F00, ab);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> modifiers[] = {{Qt::Key_Control, Qt::ControlModifier},
                                                                   {Qt::Key_Alt, Qt::AltModifier},
                                                                   {Qt::Key_AltGr, Qt::GroupSwitchModifier},
                                                                   {Qt::Key_Meta, Qt::MetaModifier}};
    for (const auto &[key, held] : modifiers) {
        view.SelectAll();
        sendKey(view, QEvent::KeyPress, key, held);
        EXPECT_TRUE(ScreenSelection::process().exists()) << "key " << key;
        sendKey(view, QEvent::KeyRelease, key);
    }
    view.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(2).toStdString(), "ab");
    sendKey(view, QEvent::KeyPress, Qt::Key_X);
    view.SelectAll();
    sendKey(view, QEvent::KeyPress, Qt::Key_X);
    EXPECT_FALSE(ScreenSelection::process().exists()) << "any other key still ends the selection";
}

TEST(TerminalView, NewOutputEndsSelectionMode)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    view.SelectAll();
    EXPECT_TRUE(ScreenSelection::process().selectMode());
    view.PutChar('x');
    view.FlushOutput(false);
    EXPECT_FALSE(ScreenSelection::process().selectMode());
}

TEST(TerminalView, ResizeKeepsTheStatusLineLastAndRefusesBadSizes)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    view.buffer().PutCell(0, uint16_t(view.buffer().rows() - 1), 0x1F53); // 'S' on the status line
    view.buffer().PutCell(0, 0, 0x1F41);
    ASSERT_TRUE(view.ResizeScreen(100, 30, true));
    EXPECT_EQ(view.buffer().cols(), 100);
    EXPECT_EQ(view.buffer().rows(), 31);
    EXPECT_EQ(view.GetScreenSize().rows, 30); // the status line is not part of the screen
    EXPECT_EQ(view.buffer().GetCell(0, 30), 0x1F53);
    EXPECT_EQ(view.buffer().GetCell(0, 0), 0x1F41);
    const QSize window = view.size();
    EXPECT_EQ(window, QSize(100 * view.cellSize().width(), 31 * view.cellSize().height()));

    EXPECT_FALSE(view.ResizeScreen(0, 30, true));
    EXPECT_EQ(view.size(), window);
    EXPECT_EQ(view.buffer().cols(), 100);
    EXPECT_EQ(view.GetScreenSize().cols, 100);
}

TEST(TerminalView, HeldCommandsRunAfterTheHoldEnds)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    view.commandTable()[PRT_ON].held = true;
    int ran = 0;
    static int *counter;
    counter = &ran;
    view.commandTable()[PRT_ON].withData = nullptr;
    view.commandTable()[PRT_ON].plain = [](CWSWnd &) { ++*counter; };
    view.HoldEmulation(1);
    auto printOn = [] {
        EmuMessage m;
        m.message = WM_CAR_EMULATE;
        m.wParam = PRT_ON;
        m.data = std::make_unique<EmuData>();
        return m;
    };
    EmuMessage held = printOn();
    view.OnEmulationMessage(held);
    EXPECT_EQ(ran, 0);
    view.HoldEmulation(-5); // never below 0
    EXPECT_EQ(ran, 1) << "the held command ran once";
    EmuMessage next = printOn();
    view.OnEmulationMessage(next);
    EXPECT_EQ(ran, 2) << "no hold is left: the next runs at once";
}

// The colour commands read the program's general flags through the view: with bit 0x40 they
// pick the attribute whose colours match, without it they recolour the attributes.
TEST(TerminalView, ColourCommandFollowsTheProgramsGeneralFlags)
{
    uitest::ensureApplication();
    for (bool byMap : {true, false}) {
        uitest::RecordingHost host;
        if (byMap)
            host.flags |= kGenFlagColorByAttrMap;
        COrvexwsView view(host);
        EmuHost emuHost;
        EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
        view.SetEmulator(&engine);
        view.ResetScreen(0); // white on blue, reverse white on red
        play(engine, view, "\x1b\x03\x07\x04\x07\x01");
        if (byMap) {
            EXPECT_EQ(view.attrState(), CWSWnd::kAttrReverse) << "the entry white on red";
            EXPECT_EQ(view.attrMap()[0], 0x1F) << "the map stays";
        } else {
            EXPECT_EQ(view.attrState(), 0);
            EXPECT_EQ(view.attrMap()[0], 0x4F) << "white on red is the normal pair now";
            EXPECT_EQ(view.attrMap()[CWSWnd::kAttrReverse], 0x1F);
        }
        view.SetEmulator(nullptr);
    }
}

TEST(TerminalView, StatusLineAndScrolling)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    const uint16_t last = uint16_t(view.buffer().rows() - 1);
    view.StatusLineOn();
    const uint8_t st[] = {'S', 'T'};
    view.PutText(st);
    // A line feed moves the screen's cursor and leaves the status-line text going on.
    view.PutChar('\n');
    view.PutText(st);
    view.FlushOutput(false);
    view.StatusLineOff();
    EXPECT_EQ(rowText(view.buffer(), last, 0, 4), "STST");
    EXPECT_EQ(view.GetCursorPos().row, 1);
    // Line feeds on the last usable row scroll the screen above the status line.
    view.CWSWnd::SetCursorPos(0, uint16_t(last - 1));
    const uint8_t x[] = {'x'};
    view.PutText(x);
    view.PutChar('\r');
    view.PutChar('\n');
    view.FlushOutput(false);
    EXPECT_EQ(char(view.buffer().GetCell(0, uint16_t(last - 2))), 'x');
    EXPECT_EQ(rowText(view.buffer(), last, 0, 2), "ST");
    EXPECT_EQ(view.GetCursorPos().row, last - 1);
}

// Colours the host sets on the status line end with it: the screen goes on in its own.
TEST(TerminalView, TheStatusLinesColoursEndWithIt)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    view.SetEmulator(&engine);
    view.ResetScreen(0);
    const std::array<uint8_t, 16> screen = view.attrMap();
    view.StatusLineOn();
    play(engine, view, "\x1b\x03\x07\x04\x07\x01"); // white on red
    EXPECT_EQ(view.attrMap()[0], 0x4F);
    view.StatusLineOff();
    EXPECT_EQ(view.attrMap(), screen);
    view.SetEmulator(nullptr);
}

// With "Enable Blink ON", blinking text blinks while the session is connected (its cells change
// within a second) and shows steadily once the timer is off.
TEST(TerminalView, BlinkingTextBlinksWhileTheTimerRuns)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    host.flags |= kGenEnableBlink;
    COrvexwsView view(host);
    view.resize(400, 300);
    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    view.SetEmulator(&engine);
    view.ResetScreen(0);
    play(engine, view, "\x1d" "BLINK"); // blink on, then text
    const QImage steady = view.grab().toImage();
    const auto changes = [&](const QImage &from) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (view.grab().toImage() != from)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(changes(steady)) << "no timer, no blink";
    view.EnableBlinkTimer(true);
    EXPECT_TRUE(changes(steady)) << "the blinking cells were hidden";
    view.EnableBlinkTimer(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.grab().toImage(), steady) << "the text shows again";
    view.SetEmulator(nullptr);
}

TEST(TerminalView, ScreenGrab)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    play(engine, view, "\x1B+  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n  \xBA Hello!   \xBA\r\n"
                       "  \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\r\n"
                       "  caf\x82 \xE0\xE1\xE3 \x9B\x9C\x9D \xB0\xB1\xB2\xDB \xDA\xC4\xC2\xC4\xBF");
    EXPECT_EQ(rowText(view.buffer(), 0, 0, 16), "  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB  ");
    EXPECT_EQ(rowText(view.buffer(), 1, 2, 3), "\xBA H");
    view.show();
    const QImage grab = view.grab().toImage();
    EXPECT_EQ(grab.size(), view.size());
    uitest::saveGrab(grab, "terminal_view");
}

// The view draws into its window only the cells a change asked for, over what the window kept
// of the frames before: after every kind of change the window must show what a whole repaint
// of the screen draws, caret and margins included.
TEST(TerminalView, TheWindowShowsAfterEachChangeWhatAWholeRepaintDraws)
{
    uitest::ensureApplication();
    // Qt's raster engine fills large areas on its thread pool (the history's scroll bar here):
    // idle threads end at once, so the test's exit does not wait for them.
    QThreadPool::globalInstance()->setExpiryTimeout(1);
    uitest::RecordingHost host;
    COrvexwsView view(host);
    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    view.SetEmulator(&engine);
    view.SetHistoryLines(100);
    view.resize(view.size() + QSize(5, 7)); // margins right of and below the cells
    view.show();
    view.activateWindow();
    view.setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.hasFocus()) << "the caret is drawn only in a focused view";
    QWidget cover(&view);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::magenta));
    cover.setGeometry(30, 20, 90, 50);
    const struct {
        const char *change;
        std::function<void()> run;
    } changes[] = {
        {"a page of text", [&] {
             std::string page = "\x1B+";
             for (int row = 0; row < 12; ++row)
                 page += "line " + std::to_string(row) + " of the page \xB0\xB1\xC4\xC4\xBF\r\n";
             play(engine, view, page);
         }},
        {"a word where the cursor was addressed", [&] { play(engine, view, "\x1B=\x25\x30WORD"); }},
        {"reverse text", [&] { play(engine, view, "\x1BG4INVERSE\x1BG0 plain"); }},
        {"the caret off", [&] { play(engine, view, "\x1B`0"); }},
        {"the caret on as a line", [&] { play(engine, view, "\x1B`3"); }},
        {"all selected", [&] { view.SelectAll(); }},
        {"the selection cleared", [&] { view.CancelSelection(true); }},
        {"a child window shown over the screen", [&] { cover.show(); }},
        {"the child window gone", [&] { cover.hide(); }},
        {"the screen cleared", [&] { play(engine, view, "\x1B+cleared"); }},
        {"looking back into the history", [&] { view.ScrollBack(5); }},
        {"the host writing while looking back", [&] { play(engine, view, " more"); }},
        {"back to the live screen", [&] { view.ReturnToLive(); }},
    };
    for (const auto &c : changes) {
        c.run();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
        const QImage whole = view.grab().toImage();
        ASSERT_EQ(shown.size(), whole.size()) << c.change;
        int differing = 0; // pixel by pixel: the two pictures' formats may differ
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0) << "after " << c.change << ": " << uitest::saveGrab(shown, "view_partial_paint")
                                << " against " << uitest::saveGrab(whole, "view_whole_paint");
    }
    view.SetEmulator(nullptr);
}

} // namespace

namespace {

TEST(TerminalView, AutoFitFollowsTheWindowSize)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    LogFont lf;
    lf.face = "Courier New";
    lf.height = -14;
    view.ApplyFont(lf, true);
    view.show(); // a hidden window hears of its size only when shown
    view.resize(80 * 12, 25 * 24);
    EXPECT_EQ(view.cellSize(), QSize(12, 24));
    EXPECT_LE(CFontMapper::MeasureFont(view.renderer().GetLogFont(), 0).width, 12);
    view.resize(80 * 8, 25 * 16);
    EXPECT_EQ(view.cellSize(), QSize(8, 16));
}

// A hidden view's size is not the one it will show: its font is fitted when it is shown, or when
// its picture is composed while hidden (a copy of its screen), each time to the size it has then.
TEST(TerminalView, AHiddenViewFitsItsFontWhenShownOrComposed)
{
    uitest::ensureApplication();
    LogFont lf;
    lf.face = "Courier New";
    lf.height = -14;
    for (const bool shown : {true, false}) {
        uitest::RecordingHost host;
        COrvexwsView view(host);
        view.resize(80 * 7, 25 * 15);
        const QSize before = view.cellSize();
        view.ApplyFont(lf, true);
        view.resize(80 * 12, 25 * 24);
        EXPECT_EQ(view.cellSize(), before) << "nothing is fitted while hidden";
        if (shown)
            view.show();
        else
            EXPECT_EQ(view.grab().size(), view.size());
        EXPECT_EQ(view.cellSize(), QSize(12, 24)) << (shown ? "shown" : "composed");
    }
}

// A new view's own font is installed only once the view is shown or its picture composed (a
// profile's font nearly always replaces it before); then a view still at the size of its cells
// takes the font's, and one its owner sized keeps that size.
TEST(TerminalView, ANewViewInstallsItsFirstFontWhenShownOrComposed)
{
    uitest::ensureApplication();
    LogFont first;
    first.face = "Courier New";
    first.height = -14;
    const FontMeasure cell = CFontMapper::MeasureFont(first, 0);
    for (const bool shown : {true, false})
        for (const bool sized : {false, true}) {
            const std::string what = std::string(shown ? "shown" : "composed") + (sized ? ", sized" : "");
            uitest::RecordingHost host;
            COrvexwsView view(host);
            if (sized)
                view.resize(400, 300);
            EXPECT_TRUE(view.renderer().GetLogFont().face.empty()) << what << ": no font while hidden";
            if (shown)
                view.show();
            else
                view.grab();
            EXPECT_EQ(view.renderer().GetLogFont(), first) << what;
            EXPECT_EQ(view.cellSize(), QSize(cell.width, cell.height)) << what;
            EXPECT_EQ(view.size(), sized ? QSize(400, 300) : QSize(80 * cell.width, 25 * cell.height)) << what;
        }
}

TEST(TerminalView, PasteTypesOneCharacterPerTurnAndSkipsTheLineFeed)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    QGuiApplication::clipboard()->setText("A\r\nB");
    view.EditPaste(0);
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0x2A, 0x1E, 0xAA})); // only the first character yet
    for (int i = 0; i < 10 && host.pasting; ++i)
        QCoreApplication::processEvents();
    const std::vector<uint8_t> typed{0x2A, 0x1E, 0xAA, 0x1D, 0x32, 0x9D, 0x2A, 0x30, 0xAA};
    EXPECT_EQ(host.sent, typed);
    EXPECT_FALSE(host.pasting);
    EXPECT_EQ(host.delays, (std::vector<uint32_t>{10})); // after the carriage return
    EXPECT_EQ(host.pasteLineHooks, 1);                  // and its line's hook
    EXPECT_FALSE(host.pasteShown);
}

TEST(TerminalView, PastedLinuxLinesTypeEnterAndTheTextCopiedWhenThePasteBegan)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    QGuiApplication::clipboard()->setText("A\nB");
    view.EditPaste(0);
    QGuiApplication::clipboard()->setText("xyz"); // copied while the paste runs
    for (int i = 0; i < 10 && host.pasting; ++i)
        QCoreApplication::processEvents();
    const std::vector<uint8_t> typed{0x2A, 0x1E, 0xAA, 0x1D, 0x32, 0x9D, 0x2A, 0x30, 0xAA};
    EXPECT_EQ(host.sent, typed);
    EXPECT_EQ(host.pasteLineHooks, 1);
}

class SerialHost : public uitest::RecordingHost {
public:
    bool serialLine() const override { return true; }
};

TEST(TerminalView, MutedSerialTerminalDropsOutput)
{
    uitest::ensureApplication();
    SerialHost host;
    COrvexwsView view(host);
    view.MuteTerminal(true, false);
    view.PutChar('x');
    view.FlushOutput(false);
    EXPECT_EQ(char(view.buffer().GetCell(0, 0)), ' ');
    view.MuteTerminal(false, false);
    view.PutChar('y');
    view.FlushOutput(false);
    EXPECT_EQ(char(view.buffer().GetCell(0, 0)), 'y');
}

} // namespace

namespace {

class LevelHost : public uitest::RecordingHost {
public:
    int hostLevel() const override { return 3; }
};

TEST(TerminalView, ActivationReportsOnceWithBreakAndTheLevelKey)
{
    uitest::ensureApplication();
    LevelHost host;
    COrvexwsView view(host);
    view.ReportActiveSession();
    view.ReportActiveSession(); // reported already until the frame clears the flag
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x3D, 0xBD}));
    EXPECT_EQ(host.lightsUpdates, 1);
    host.sent.clear();
    view.SendBreakFKey(11);
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x57, 0xD7}));
    // While Shift is held the report waits: the host would read it between Shift's make and
    // the letter typed with it.
    sendKey(view, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    host.sent.clear();
    view.RequestHostReport();
    EXPECT_TRUE(host.sent.empty());
    sendKey(view, QEvent::KeyRelease, Qt::Key_Shift);
    host.sent.clear();
    view.RequestHostReport();
    view.RequestHostReport(); // at most every 3 s
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x43, 0xC3}));
}

// The end of a host session the link could not bring back: what the view still captured for
// the printer ends, the session's windows (pictures, video) are told to close, and the screen
// is blank again.
class SessionWindows final : public ForwardingPeripherals {
public:
    SessionWindows() : ForwardingPeripherals(end()) {}
    void WritePrintData(std::span<const uint8_t> bytes) override { printed += bytes.size(); }
    void CloseSessionWindows() override { ++closed; }
    size_t printed = 0;
    int closed = 0;

private:
    static HostPeripherals &end()
    {
        static ChainEnd chainEnd;
        return chainEnd;
    }
};

TEST(TerminalView, AGivenUpSessionEndsItsCaptureAndClosesItsWindows)
{
    uitest::ensureApplication();
    uitest::RecordingHost host;
    COrvexwsView view(host);
    SessionWindows windows;
    view.SetPeripherals(&windows);
    EmuData block{};
    view.commandTable()[PRT_ON].withData(view, block);
    view.PutChar('p');
    view.FlushOutput(false);
    EXPECT_EQ(windows.printed, 1u) << "captured for the printer";
    view.EndHostSession();
    EXPECT_EQ(windows.closed, 1);
    view.PutChar('s');
    view.FlushOutput(false);
    EXPECT_EQ(windows.printed, 1u) << "the capture ended";
    EXPECT_EQ(char(view.buffer().GetCell(0, 0)), 's') << "the screen shows the host again";
    view.SetPeripherals(nullptr);
}

class LinkHost : public uitest::RecordingHost {
public:
    bool serialLine() const override { return serial; }
    bool serial = false;
};

// On a serial line the Break+F report keeps 100 ms from the line's last send, so the host reads
// it apart; a network link sends it at once.
TEST(TerminalView, TheBreakReportIsPacedOnASerialLineOnly)
{
    uitest::ensureApplication();
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial line" : "network");
        LinkHost host;
        host.serial = serial;
        COrvexwsView view(host);
        view.rwmp().MarkSendTime();
        const auto before = std::chrono::steady_clock::now();
        view.SendBreakFKey(9);
        const auto waited = std::chrono::steady_clock::now() - before;
        EXPECT_EQ(host.sent.size(), 8u);
        if (serial)
            EXPECT_GE(waited, std::chrono::milliseconds(90));
        else
            EXPECT_LT(waited, std::chrono::milliseconds(90));
    }
}

} // namespace

namespace {

class ProfileHost : public uitest::RecordingHost {
public:
    ViewProfile view;
    const ViewProfile *profile() const override { return &view; }
};

// The activation report looks at the font too: a cell that no longer fits the window (the
// window could not follow a new screen size) gets the profile's font fitted again.
TEST(TerminalView, AnActivationRefitsAFontThatNoLongerFillsTheWindow)
{
    uitest::ensureApplication();
    ProfileHost host;
    host.view.font.face = "Courier New";
    host.view.font.height = -14;
    host.view.fontAdjust = true;
    COrvexwsView view(host);
    view.ApplyFont(host.view.font, true);
    view.show();
    view.setFixedSize(80 * 12, 25 * 24);
    ASSERT_EQ(view.cellSize(), QSize(12, 24));
    ASSERT_TRUE(view.ResizeScreen(40, 12, true));
    ASSERT_EQ(view.cellSize(), QSize(12, 24)) << "the window kept its size, the font its cell";
    view.ReportActiveSession();
    EXPECT_EQ(view.cellSize(), QSize(80 * 12 / 40, 25 * 24 / 13));
}

TEST(TerminalView, ProfileChanges)
{
    uitest::ensureApplication();
    ProfileHost host;
    COrvexwsView view(host);
    EmuHost emuHost;
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost);
    view.SetEmulator(&engine);

    host.view.cols = 100;
    host.view.rows = 30;
    view.OnProfileChange(8);
    EXPECT_EQ(view.GetScreenSize().cols, 100);
    EXPECT_EQ(view.GetScreenSize().rows, 30);

    host.view.hideModeDisplay = true;
    view.OnProfileChange(9);
    EXPECT_EQ(engine.mode(), kModeRaw);
    play(engine, view, "\x0C");
    EXPECT_EQ(view.buffer().GetCell(0, 0) & 0xFF, 0x0C); // shown, not run
    host.view.hideModeDisplay = false;
    view.OnProfileChange(9);
    EXPECT_EQ(engine.mode(), kModeNormal);

    host.view.blockMode = true;
    view.OnProfileChange(16);
    EXPECT_TRUE(COrvexwsView::blockMode());
    host.view.blockMode = false;
    view.OnProfileChange(16);
    view.SetEmulator(nullptr);
}

} // namespace

namespace {

class CancellingHost : public uitest::RecordingHost {
public:
    int asked = 0;
    bool askStopPaste() override
    {
        ++asked;
        return true;
    }
};

TEST(TerminalView, EscapeStopsAPasteAfterAsking)
{
    uitest::ensureApplication();
    CancellingHost host;
    COrvexwsView view(host);
    QGuiApplication::clipboard()->setText("abcdef");
    view.EditPaste(0);
    view.keyboard().OnChar(0x1B); // ESC while pasting
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(host.asked, 1);
    EXPECT_FALSE(host.pasting);
    EXPECT_EQ(host.sent, (std::vector<uint8_t>{0x1E})); // only the first character went
}

} // namespace
