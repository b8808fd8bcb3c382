// The whole program over a COM port: orvexws on a profile whose host is COM1, COM1 mapped to one
// end of a socat pty pair, the other end playing the demo host's terminal stream. The host's
// screen reaches the terminal, typed keys reach the host as PC scan codes, a hang-up ends the
// session, and a request of the packet protocol travels in the terminal's frames.
#include "SerialFixture.h"

#include "app/frame/CAboutDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameBackground.h"
#include "app/base/FrameSession.h"
#include "app/wiring/TerminalSession.h"
#include "terminal/ui/COrvexwsView.h"

#include "DemoTerminal.h"
#include "DialogDriver.h"
#include "app/base/FrameIds.h"
#include "app/diagnostics/SerialLoopTest.h"
#include "app/peripherals/SerialSessionLine.h"
#include "serial/PortSettings.h"
#include "support/RegStore.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"
#include "platform/paths.h"
#include "transfer/CZmodem.h"
#include "transfer/ui/CZMinterface.h"
#include "transfer/ui/ReceiveOfferDlg.h"
#include "platform/messagequeue.h"
#include "RwmHostFrames.h"
#include "SerialSessionHost.h"
#include "StringTables.h"
#include "platform/messagepump.h"
#include "session/CPacket.h"
#include "session/PacketCommands.h"
#include "session/SessionRequests.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace serial::test {
namespace {

using namespace std::chrono_literals;
using demohost::StationFrame;
using demohost::StationFrameReader;

// Make codes of scan code set 1, the PC keyboard's, for what the test types.
char typedOf(uint8_t scan)
{
    static constexpr std::string_view kRow1 = "qwertyuiop", kRow2 = "asdfghjkl", kRow3 = "zxcvbnm";
    if (scan >= 0x10 && scan < 0x10 + kRow1.size())
        return kRow1[scan - 0x10];
    if (scan >= 0x1E && scan < 0x1E + kRow2.size())
        return kRow2[scan - 0x1E];
    if (scan >= 0x2C && scan < 0x2C + kRow3.size())
        return kRow3[scan - 0x2C];
    if (scan >= 0x02 && scan <= 0x0B)
        return "1234567890"[scan - 0x02];
    switch (scan) {
    case 0x1C: return '\r';
    case 0x39: return ' ';
    case 0x0E: return '\b';
    default: return 0; // breaks and keys the demo does not take
    }
}

// The host's loop-back program, written from the test stream's description: 0xFF 'C' starts
// it, and from there every byte comes back until the 'e' of 0xFF 'e' ends it (the 'e' and what
// follows stay with the host). dropAt leaves the echoed byte of that number out.
class LoopbackProgram {
public:
    explicit LoopbackProgram(long dropAt = -1) : m_dropAt(dropAt) {}
    std::string Feed(std::string_view in)
    {
        std::string out;
        for (const char c : in) {
            const bool afterEscape = m_escape;
            m_escape = uint8_t(c) == 0xFF;
            if (!m_looping) {
                m_looping = afterEscape && c == 'C';
                if (m_looping)
                    m_escape = false;
                continue;
            }
            if (afterEscape && c == 'e') {
                m_looping = m_escape = false;
                continue;
            }
            if (m_echoed++ != m_dropAt)
                out += c;
        }
        return out;
    }

private:
    long m_dropAt;
    long m_echoed = 0;
    bool m_looping = false, m_escape = false;
};

class SerialSessionTest : public ::testing::Test {
protected:
    // What the host end received, as it arrived, and the demo terminal's answers sent back.
    void serveHost()
    {
        if (hungUp || peerProgram > 0)
            return;
        char buf[256];
        pollfd p{pair.peer(), POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(pair.peer(), buf, sizeof buf);
            if (n <= 0)
                return;
            if (loopback) {
                pair.peerWrite(loopback->Feed(std::string_view(buf, size_t(n))));
                continue;
            }
            takeKeys(serveRequests(std::string_view(buf, size_t(n))));
        }
    }
    // The session's requests come in frames among the keys; START is answered.
    std::string serveRequests(std::string_view bytes)
    {
        std::string answers;
        const std::string keys = sessionHost.Receive(bytes, answers);
        if (!answers.empty())
            pair.peerWrite(answers);
        return keys;
    }
    void takeKeys(const std::string &keys)
    {
        std::string typed;
        for (const char k : keys) {
            received += k;
            if (const char c = typedOf(uint8_t(k)))
                typed += c;
        }
        if (const std::string answer = demo.Receive(typed); !answer.empty())
            pair.peerWrite(answer);
    }
    // The host end is no event of the loop: it is served between short pumps.
    bool pumpFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            serveHost();
            if (platform::pumpUntil(done, 10ms) == platform::WaitResult::Done)
                return true;
        }
        return done();
    }
    std::string screenText() const
    {
        const auto &buffer = view->buffer();
        std::string text;
        for (uint16_t row = 0; row < buffer.rows(); ++row) {
            for (uint16_t col = 0; col < buffer.cols(); ++col)
                text += char(buffer.GetCell(col, row) & 0xFF);
            text += '\n';
        }
        return text;
    }
    void type(Qt::Key key, quint32 scan, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scan, 0, 0, text);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scan, 0, 0, text);
        QApplication::sendEvent(view, &release);
    }
    // Lower-case letters and Enter, as X11 key events bring them (native scan codes are the
    // PC's plus 8).
    void typeLine(std::string_view letters)
    {
        static constexpr uint8_t kMakeCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        view->setFocus();
        for (const char c : letters)
            type(Qt::Key(Qt::Key_A + (c - 'a')), kMakeCodes[c - 'a'] + 8u, QString(QChar(c)));
        type(Qt::Key_Return, 0x1C + 8, "\r");
    }

    // The program on a profile whose host is COM1, as the connect dialog saves it, connected.
    void startProgram()
    {
        app.m_settings.WriteProfileStringEx(ComSection(1), "Device", pair.ours(), {});
        app.m_settings.WriteProfileStringEx(ComSection(1), "Baud", "57600", {});
        app::ui::InstallTerminalSession(app);
        if (const std::string clash = app::ui::stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        // Cases run at once: each writes a profile of its own.
        const std::filesystem::path profile = std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_serial_session" /
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() /
                                              "COM1.QPF";
        std::filesystem::create_directories(profile.parent_path());
        // Time for two of the line's 4-second tries of a request.
        std::ofstream(profile) << "[Host]\r\nCOM=1\r\n[Preferences]\r\nNewTimeOut=8\r\n";
        bool initialised = false;
        connectServed([&] {
            initialised = app.InitInstance({"orvexws", "/TIMEOUT=1", profile.string()});
            frame = app.mainFrame();
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (initialised && !frame->IsConnected() && std::chrono::steady_clock::now() < deadline)
                platform::pumpUntil([&] { return frame->IsConnected(); }, 10ms);
        });
        ASSERT_TRUE(initialised);
        ASSERT_TRUE(frame->IsConnected()) << "not connected" << GetMsgBox_Traces();
        EXPECT_TRUE(sessionHost.started()) << "the host session is asked for with START";
        view = dynamic_cast<terminal::ui::COrvexwsView *>(frame->background()->view());
        ASSERT_NE(view, nullptr);
    }
    // The same, the user logged in (File Transfer waits for the host's account report), and the
    // session's host asked once for its folders, as the session's first File Transfer asks it:
    // this host lists none, so every File Transfer goes over the line.
    void startProgramWithoutFileService()
    {
        startProgram();
        if (IsSkipped() || HasFatalFailure())
            return;
        pair.peerWrite(demo.Greeting());
        ASSERT_TRUE(pumpFor([&] { return screenText().find("login:") != std::string::npos; })) << screenText();
        typeLine("alice");
        ASSERT_TRUE(pumpFor([&] { return screenText().find("Password:") != std::string::npos; })) << screenText();
        typeLine("secret");
        ASSERT_TRUE(pumpFor([&] { return !frame->session()->HostLogin().empty(); })) << screenText();
        ASSERT_EQ(frame->session()->HostServesListings(), std::optional<bool>(false));
        // The request's frames are read off the line before a host program reads it.
        pumpFor([] { return false; }, 300ms);
        sessionHost.TakeRequests();
    }
    // A connection asks for the host session (START) and waits for the answer inside the
    // program's own loop: the host end answers on a thread of its own meanwhile.
    void connectServed(const std::function<void()> &connect)
    {
        std::atomic<bool> up{false};
        std::string early;
        std::thread starter([&] {
            while (!up) {
                pollfd p{pair.peer(), POLLIN, 0};
                char buf[256];
                if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN))
                    if (const ssize_t n = ::read(pair.peer(), buf, sizeof buf); n > 0)
                        early += serveRequests(std::string_view(buf, size_t(n)));
            }
        });
        connect();
        up = true;
        starter.join();
        takeKeys(early);
    }
    // lrzsz's sz or rz on the host end (it reads the end itself), started in `folder`; the
    // exit status once it has ended.
    void runOnPeer(std::vector<std::string> args, const std::filesystem::path &folder)
    {
        const int peer = ::open(pair.peerPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(peer, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, peer, 0);
        posix_spawn_file_actions_adddup2(&actions, peer, 1);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        args.insert(args.begin(), {"timeout", "60"});
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&peerProgram, "timeout", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(peer);
    }
    // The peer program has ended; its exit status is then in peerStatus.
    bool peerEnded()
    {
        int status = 0;
        if (peerProgram <= 0 || ::waitpid(peerProgram, &status, WNOHANG) != peerProgram)
            return peerProgram <= 0;
        peerProgram = -1;
        peerStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    // A transfer on the line shows its progress window while it runs.
    static bool transferWindowOpen()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<transfer::CZMinterface *>(w) && w->isVisible())
                return true;
        return false;
    }

    SocatPair pair;
    pid_t peerProgram = -1;
    int peerStatus = -1;
    std::optional<LoopbackProgram> loopback; // the host runs its loop-back program, not the demo
    demohost::DemoTerminal demo{"SERIALHOST", "alice", "secret"};
    demohost::SerialSessionHost sessionHost{"ORVEX 3.10 SERIALHOST", 4};
    std::string received;
    bool hungUp = false;
    app::ui::COrvexwsApp app;
    app::ui::CMainFrame *frame = nullptr;
    terminal::ui::COrvexwsView *view = nullptr;
};

// The serial loop-back test against the host's loop-back program on the other end of the line:
// the whole echo passes; one byte left out fails and tells where the echo went wrong.
TEST_F(SerialSessionTest, TheLoopBackTestPassesOnAWholeEchoAndTellsWhereAShortOneDiffers)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        long dropAt;
        std::string report;
    } cases[] = {
        {-1, "Serial loop-back test SUCCESSFULL"},
        // The 101st echoed byte is left out: the 100th still matches.
        {100, "Serial loop-back test FAILED\nThe first difference is at byte 100."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dropAt);
        loopback.emplace(c.dropAt);
        // "/SERIAL_TEST" posts the command; the frame's start question is answered OK.
        platform::postMessage(frame->id(), app::ui::wm::WM_COMMAND, app::ui::cmd::kSerialTest);
        // A short echo waits for the period's end (10 s).
        EXPECT_TRUE(pumpFor([&] { return GetMsgBox_Traces().find(c.report) != std::string::npos; }, 20s))
            << GetMsgBox_Traces();
        // The session ends after the report (the emulation test is not taken up): connect again.
        pumpFor([&] { return !frame->IsConnected(); });
        if (!frame->IsConnected()) {
            loopback.reset(); // the host's shell answers the next session's START
            connectServed([&] { EXPECT_TRUE(frame->session()->Connect()); });
        }
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); }));
    }
}

// Another start of the program on this profile hands it the session to open again (its open
// request): the line's host is asked for its session as at the start, and the disconnect then
// stops that session.
TEST_F(SerialSessionTest, AnotherInstancesOpenRequestAsksTheLinesHostForItsSession)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    const auto requestsSoFar = [&] {
        std::vector<std::string> requests = sessionHost.TakeRequests();
        std::erase(requests, "LIGHT"); // the keyboard lights go to the host as they are
        return requests;
    };
    ASSERT_TRUE(frame->session()->FinishConnection());
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); })) << "still connected";
    EXPECT_EQ(requestsSoFar(), (std::vector<std::string>{"START", "STOP"}));
    connectServed([&] { platform::sendMessage(frame->id(), app::ui::wm::WM_OPENPROFILE, 1); });
    ASSERT_TRUE(frame->IsConnected()) << GetMsgBox_Traces();
    EXPECT_EQ(requestsSoFar(), std::vector<std::string>{"START"});
    ASSERT_TRUE(frame->session()->FinishConnection());
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); })) << "still connected";
    EXPECT_EQ(requestsSoFar(), std::vector<std::string>{"STOP"});
}

TEST_F(SerialSessionTest, APacketExchangeTravelsInTheTerminalsFramesOverTheLine)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The host end: the request comes as an answer frame with code 101, the answer goes back as
    // command 1000 behind a CFG frame; every frame of the host is acknowledged.
    std::atomic<bool> stop{false}, acknowledged{false};
    std::vector<StationFrame> seen;
    const int peer = pair.peer();
    std::thread host([&] {
        StationFrameReader reader;
        while (!stop) {
            pollfd p{peer, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(peer, buf, sizeof buf);
            if (n <= 0)
                continue;
            reader.feed(std::string(buf, size_t(n)));
            while (std::optional<StationFrame> f = reader.next()) {
                seen.push_back(*f);
                if (f->code == 101 && f->checkOk)
                    pair.peerWrite(demohost::SerialSessionHost::AnswerFrames(
                        demohost::SerialSessionHost::StartAnswer(5, "ORVEX 3.10 SERIALHOST")));
                else if (f->code == 6)
                    acknowledged = true;
            }
        }
    });
    session::PacketProfile values = *frame->session()->PacketValues();
    values.timeOut = session::kUseTableTimeOut;
    session::CPacketStart start(&values, 0, 0);
    const bool answered = start.Do();
    // The acknowledgement of the answer's frame follows it at once.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!acknowledged && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    stop = true;
    host.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(start.startAnswer().process, 5);
    EXPECT_EQ(start.startAnswer().systemText, "ORVEX 3.10 SERIALHOST");
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, 101);
    EXPECT_TRUE(seen[0].checkOk);
    // The request itself: START's header and record, whatever the stuffing made of it.
    ASSERT_EQ(seen[0].data.size(), session::CPacket::kHeaderSize + session::CPacketStart::kRequestSize);
    EXPECT_EQ(uint8_t(seen[0].data[0]), session::cmd::START & 0xFF);
    EXPECT_TRUE(std::any_of(seen.begin() + 1, seen.end(), [](const StationFrame &f) { return f.code == 6; }))
        << "the host's frame is acknowledged";
    EXPECT_TRUE(frame->IsConnected());
}

// The boxes shown, each answered with its default button.
std::vector<std::string> g_boxes;
int g_boxAnswer = 0; // 0: each box's default answer
int recordBox(const std::string &text, unsigned type, unsigned)
{
    g_boxes.push_back(text);
    return g_boxAnswer ? g_boxAnswer : DefaultMsgAnswer(type);
}

std::string fileText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string payloadOf(size_t size, unsigned seed)
{
    std::string payload(size, '\0');
    std::mt19937 rng(seed);
    for (char &c : payload)
        c = char(rng()); // every byte value, ZMODEM's escapes included
    return payload;
}

class SerialSessionBoxes : public SerialSessionTest {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        m_old = SetLibraryBoxHandler(recordBox);
    }
    void TearDown() override { SetLibraryBoxHandler(m_old); }
    std::string title() const { return frame->windowTitle().toStdString(); }
    // The user takes every file the host's batch offers.
    void receiveEveryOffer()
    {
        QObject::connect(&m_offers, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *offer = dynamic_cast<transfer::ReceiveOfferDlg *>(w); offer && offer->isVisible())
                    for (QPushButton *button : offer->findChildren<QPushButton *>())
                        if (button->text() == "&Receive")
                            button->click();
        });
        m_offers.start(20);
    }

private:
    LibraryBoxHandler m_old = nullptr;
    QTimer m_offers;
};

TEST_F(SerialSessionBoxes, TheDemoHostRunsOverCom1AndAHangUpEndsTheSession)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    pair.peerWrite(demo.Greeting());
    ASSERT_TRUE(pumpFor([&] { return screenText().find("login:") != std::string::npos; })) << screenText();

    view->setFocus();
    // Native scan codes of X11 are the PC's plus 8.
    type(Qt::Key_A, 0x26, "a");
    type(Qt::Key_L, 0x2E, "l");
    type(Qt::Key_Return, 0x24, "\r");
    ASSERT_TRUE(pumpFor([&] { return screenText().find("Password:") != std::string::npos; }))
        << "the host received " << ::testing::PrintToString(received) << "\n" << screenText();
    EXPECT_NE(received.find("\x1e\x26"), std::string::npos) << "a and l as make codes: " << ::testing::PrintToString(received);
    EXPECT_NE(screenText().find("al"), std::string::npos);

    const std::filesystem::path grabs = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(grabs);
    EXPECT_TRUE(frame->grab().save(QString::fromStdString((grabs / "orvexws_serial_session.png").string())));

    // The program takes the line up again after the hang-up; its far end is gone, so the port
    // cannot be opened, and the user gives up when asked.
    g_boxAnswer = msgbox::kIdCancel;
    pair.hangUp();
    hungUp = true;
    EXPECT_TRUE(pumpFor([&] { return !frame->IsConnected(); })) << "still connected after the hang-up";
    g_boxAnswer = 0;
}

// A line's session names the port, its device and settings in the caption.
TEST_F(SerialSessionBoxes, TheWindowNamesTheLine)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string line = "COM1 " + pair.ours() + " 57600 8N1";
    EXPECT_EQ(title().rfind(line + " - ORVEX Work Station", 0), 0u) << title();
    // The About box names the line where a network session shows the program's address.
    std::string addresses;
    app::ui::dialogtest::whenDialogOpens<app::ui::CAboutDlg>([&](app::ui::CAboutDlg &d) {
        addresses = d.GetDlgItemText(app::ui::CAboutDlg::kAddresses);
        app::ui::dialogtest::clickButton(d, app::ui::IDOK);
    });
    platform::sendMessage(frame->id(), app::ui::wm::WM_COMMAND, app::ui::cmd::kAbout);
    EXPECT_EQ(addresses.rfind("COM1:57600,", 0), 0u) << addresses;
}

// A request the host never answers (it reads the frames as keys) leaves the terminal as it was:
// what the host sends afterwards is on the screen.
TEST_F(SerialSessionBoxes, AnUnansweredRequestLeavesTheTerminalShowingTheHost)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    pair.peerWrite(demo.Greeting());
    ASSERT_TRUE(pumpFor([&] { return screenText().find("login:") != std::string::npos; })) << screenText();
    session::PacketProfile values = *frame->session()->PacketValues();
    session::CPacketStart start(&values, 0, 0);
    EXPECT_FALSE(start.Do());
    pair.peerWrite("\r\nthe host goes on");
    EXPECT_TRUE(pumpFor([&] { return screenText().find("the host goes on") != std::string::npos; })) << screenText();
}

// File Transfer on a line whose host lists no folders, with the packet transfer chosen: the
// host cannot serve the transfer dialog's requests, so nothing but the one listing request goes
// on the line; each click says why once, and the terminal shows what the host sends next.
TEST_F(SerialSessionBoxes, FileTransferOnALineWithoutFileServiceWritesNothingAndSaysWhyOncePerClick)
{
    startProgramWithoutFileService();
    if (IsSkipped() || HasFatalFailure())
        return;
    app.m_model.m_ftx.ftxCmd = "UDP";
    received.clear();
    g_boxes.clear();
    for (int click = 0; click < 2; ++click)
        platform::postMessage(frame->id(), app::ui::wm::WM_COMMAND, app::ui::cmd::kSendFile);
    ASSERT_TRUE(pumpFor([&] { return g_boxes.size() >= 2; })) << g_boxes.size() << " boxes";
    // Whatever the clicks wrote would reach the host within this.
    pumpFor([] { return false; }, 500ms);
    EXPECT_EQ(received, "") << "written to the line";
    ASSERT_EQ(g_boxes.size(), 2u);
    for (const std::string &box : g_boxes)
        EXPECT_NE(box.find("no file service"), std::string::npos) << box;
    pair.peerWrite("\r\nthe host goes on");
    EXPECT_TRUE(pumpFor([&] { return screenText().find("the host goes on") != std::string::npos; })) << screenText();
}

// File Transfer on a line whose host answered START but serves no file requests: the host is
// asked once for its folders, and without an answer the transfer goes over the line; the
// next File Transfer of the session does not ask again. A cancelled selection is no transfer
// (what the host's interactive transfer request answers depends on it).
TEST_F(SerialSessionBoxes, FileTransferOnALineWhoseHostListsNoFoldersGoesOverTheLine)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    app.SetExtOption(app::ext::kZmodemDisabled, false);
    sessionHost.TakeRequests();
    int chosen = 0;
    frame->chooseOverLine = [&](const transfer::ZmodemSelection &) {
        ++chosen;
        return std::optional<std::pair<bool, transfer::ZmodemSelection>>();
    };
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(frame->RunSendDlg()) << "the selection was cancelled";
    EXPECT_EQ(chosen, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s) << "one short question";
    pumpFor([] { return false; }, 300ms);
    std::vector<std::string> requests = sessionHost.TakeRequests();
    std::erase(requests, "LIGHT");
    EXPECT_EQ(requests, std::vector<std::string>{"request 411"}) << "one listing asked for";
    EXPECT_FALSE(frame->RunSendDlg());
    EXPECT_EQ(chosen, 2);
    pumpFor([] { return false; }, 300ms);
    requests = sessionHost.TakeRequests();
    std::erase(requests, "LIGHT");
    EXPECT_TRUE(requests.empty()) << ::testing::PrintToString(requests);
}

// A host program's sz on the line: its first header in the line's stream starts the receive,
// the file is offered, lands whole in the transfer folder, and the terminal has the line back.
TEST_F(SerialSessionBoxes, AHostsSzOnTheLineIsReceivedIntoTheTransferFolder)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::filesystem::path hostFolder = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "host";
    std::filesystem::create_directories(hostFolder);
    const std::string payload = payloadOf(40 * 1024, 70);
    std::ofstream(hostFolder / "PAYLOAD.BIN", std::ios::binary) << payload;
    receiveEveryOffer();
    runOnPeer({"sz", "-q", "PAYLOAD.BIN"}, hostFolder);
    if (HasFatalFailure())
        return;
    const std::filesystem::path arrived = platform::paths::userDataDir() / "Transfer" / "PAYLOAD.BIN";
    // The receive runs inside the events it pumps: the test sees its end.
    ASSERT_TRUE(pumpFor([&] { return peerEnded() && !transferWindowOpen(); }, 60s)) << "sz still runs";
    EXPECT_EQ(peerStatus, 0);
    EXPECT_TRUE(fileText(arrived) == payload) << fileText(arrived).size() << " of " << payload.size() << " bytes";
    pair.peerWrite("\r\n$ after sz");
    EXPECT_TRUE(pumpFor([&] { return screenText().find("$ after sz") != std::string::npos; })) << screenText();
}

// The host's YMODEM batch command ("rb" CR) on the line, then its sender, which says nothing
// until asked: the command starts the receive, each file of the batch is offered, and both land
// whole (cut to the length block 0 gives) in the transfer folder.
TEST_F(SerialSessionBoxes, AHostsYmodemBatchCommandReceivesTheBatchIntoTheTransferFolder)
{
    startProgram();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::filesystem::path hostFolder = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "host";
    std::filesystem::create_directories(hostFolder);
    const std::map<std::string, std::string> batch{{"FIRST.BIN", payloadOf(5000, 72)}, {"SECOND.BIN", payloadOf(700, 73)}};
    for (const auto &[name, payload] : batch)
        std::ofstream(hostFolder / name, std::ios::binary) << payload;
    pair.peerWrite(demo.Greeting());
    ASSERT_TRUE(pumpFor([&] { return screenText().find("login:") != std::string::npos; })) << screenText();
    receiveEveryOffer();
    pair.peerWrite("rb\r");
    // The command alone starts the receive: the sender says nothing until it is asked.
    runOnPeer({"sb", "-q", "FIRST.BIN", "SECOND.BIN"}, hostFolder);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return peerEnded() && !transferWindowOpen(); }, 60s)) << "sb still runs";
    EXPECT_EQ(peerStatus, 0);
    for (const auto &[name, payload] : batch) {
        const std::string arrived = fileText(platform::paths::userDataDir() / "Transfer" / name);
        EXPECT_TRUE(arrived == payload) << name << ": " << arrived.size() << " of " << payload.size() << " bytes";
    }
    pair.peerWrite("\r\n$ after sb");
    EXPECT_TRUE(pumpFor([&] { return screenText().find("$ after sb") != std::string::npos; })) << screenText();
}

// File Transfer on a line whose host lists no folders, with ZMODEM the transfer protocol: the
// chosen file goes with ZMODEM to the host's rz, after the host's receive command typed as keys.
TEST_F(SerialSessionBoxes, FileTransferOnALineWithoutFileServiceSendsTheChosenFileWithZmodem)
{
    startProgramWithoutFileService();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::filesystem::path root = std::getenv("XDG_DATA_HOME"), hostFolder = root / "host";
    std::filesystem::create_directories(hostFolder);
    const std::string payload = payloadOf(30 * 1024, 71);
    std::ofstream(root / "outgoing.bin", std::ios::binary) << payload;
    std::string offeredFolder;
    g_boxes.clear();
    app.SetExtOption(app::ext::kZmodemDisabled, false);
    frame->chooseOverLine = [&](const transfer::ZmodemSelection &initial) {
        offeredFolder = initial.pcFolder;
        transfer::ZmodemSelection chosen = initial;
        chosen.files = {(root / "outgoing.bin").string()};
        return std::optional(std::pair{false, chosen});
    };
    runOnPeer({"rz", "-q"}, hostFolder);
    if (HasFatalFailure())
        return;
    platform::postMessage(frame->id(), app::ui::wm::WM_COMMAND, app::ui::cmd::kSendFile);
    ASSERT_TRUE(pumpFor([&] { return peerEnded() && !transferWindowOpen(); }, 60s)) << "rz still runs";
    EXPECT_EQ(peerStatus, 0);
    EXPECT_EQ(offeredFolder, (platform::paths::userDataDir() / "Transfer").string());
    EXPECT_TRUE(fileText(hostFolder / "outgoing.bin") == payload) << fileText(hostFolder / "outgoing.bin").size();
    EXPECT_TRUE(g_boxes.empty()) << ::testing::PrintToString(g_boxes);
}

// With ZMODEM switched off among the debugging features, File Transfer on a line whose host
// lists no folders asks to switch it on: No leaves it off and nothing goes, Yes switches it on
// and goes on to the choice, and the settings hold the answer at once (a program killed next
// starts with ZMODEM on).
TEST_F(SerialSessionBoxes, FileTransferOnALineWithZmodemSwitchedOffAsksToSwitchItOn)
{
    startProgramWithoutFileService();
    if (IsSkipped() || HasFatalFailure())
        return;
    constexpr const char *kKey = "ZMODEM Disabled";
    // As the next start reads the switch: the debugging section first, where it once lived.
    const auto storedOff = [&] {
        bool found = false;
        const bool off = app.m_settings.ReadDebugYesNo(kKey, true, &found, false);
        return found ? off : app.m_settings.ReadFrameInfoYesNo(kKey, true);
    };
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        app.SetExtOption(app::ext::kZmodemDisabled, true);
        app.m_settings.WriteProfileStringEx("Debug", kKey, "Yes", app.m_settings.m_strCfgIniWritePath);
        g_boxes.clear();
        g_boxAnswer = yes ? msgbox::kIdYes : msgbox::kIdNo;
        bool chosen = false;
        frame->chooseOverLine = [&](const transfer::ZmodemSelection &) {
            chosen = true;
            return std::optional<std::pair<bool, transfer::ZmodemSelection>>();
        };
        platform::postMessage(frame->id(), app::ui::wm::WM_COMMAND, app::ui::cmd::kSendFile);
        ASSERT_TRUE(pumpFor([&] { return !g_boxes.empty(); }));
        pumpFor([&] { return chosen; }, yes ? 5s : 300ms);
        g_boxAnswer = 0;
        EXPECT_NE(g_boxes.front().find("Switch ZMODEM on"), std::string::npos) << g_boxes.front();
        EXPECT_EQ(chosen, yes);
        EXPECT_EQ(app.IsExtOptionOn(app::ext::kZmodemDisabled), !yes);
        EXPECT_EQ(storedOff(), !yes);
    }
}

// File Transfer on a line whose host lists no folders, receiving: the selection names the host
// file and the PC folder of the user's choice, with replace on; the file arrives there over the
// old one, and the choice stays the application's.
TEST_F(SerialSessionBoxes, FileTransferOnALineWithoutFileServiceReceivesIntoTheChosenFolder)
{
    startProgramWithoutFileService();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::filesystem::path root = std::getenv("XDG_DATA_HOME"), hostFolder = root / "host", chosen = root / "chosen";
    std::filesystem::create_directories(hostFolder);
    std::filesystem::create_directories(chosen);
    const std::string payload = payloadOf(20 * 1024, 72);
    std::ofstream(hostFolder / "incoming.bin", std::ios::binary) << payload;
    std::ofstream(chosen / "incoming.bin", std::ios::binary) << "old";
    g_boxes.clear();
    app.SetExtOption(app::ext::kZmodemDisabled, false);
    receiveEveryOffer();
    bool asked = false;
    frame->chooseOverLine = [&](const transfer::ZmodemSelection &initial) {
        asked = true;
        transfer::ZmodemSelection selection = initial;
        selection.hostNames = "incoming.bin";
        selection.hostFolder = "/DATA:A";
        selection.pcFolder = chosen.string();
        selection.replace = true;
        selection.conversion = 2;
        // The host's sender starts as its command arrives.
        runOnPeer({"sz", "-q", "incoming.bin"}, hostFolder);
        return std::optional(std::pair{true, selection});
    };
    platform::postMessage(frame->id(), app::ui::wm::WM_COMMAND, app::ui::cmd::kSendFile);
    ASSERT_TRUE(pumpFor([&] { return asked && peerEnded() && !transferWindowOpen(); }, 60s)) << "sz still runs";
    EXPECT_EQ(peerStatus, 0);
    EXPECT_TRUE(fileText(chosen / "incoming.bin") == payload) << fileText(chosen / "incoming.bin").size();
    EXPECT_FALSE(std::filesystem::exists(platform::paths::userDataDir() / "Transfer" / "incoming.bin"));
    EXPECT_TRUE(g_boxes.empty()) << ::testing::PrintToString(g_boxes);
    // The next File Transfer offers the choice made.
    std::optional<transfer::ZmodemSelection> offered;
    frame->chooseOverLine = [&](const transfer::ZmodemSelection &initial) {
        offered = initial;
        return std::optional<std::pair<bool, transfer::ZmodemSelection>>();
    };
    platform::postMessage(frame->id(), app::ui::wm::WM_COMMAND, app::ui::cmd::kSendFile);
    ASSERT_TRUE(pumpFor([&] { return offered.has_value(); }));
    EXPECT_TRUE(offered->replace);
    EXPECT_EQ(offered->pcFolder, chosen.string());
    EXPECT_EQ(offered->conversion, 2);
    // The choice is in the settings already: what the next window and the next run load.
    auto &ftx = app.m_model.m_ftx;
    ftx = {};
    const auto &hooks = app.m_model.hooks;
    app.m_model.LoadFtx(hooks.sessionProfileHasFile && hooks.sessionProfileHasFile() ? hooks.sessionProfileFile()
                                                                                     : app.m_settings.m_strCfgIniWritePath);
    EXPECT_EQ(ftx.dosWd, chosen.string());
    EXPECT_EQ(ftx.orvexWd, "/DATA:A");
    EXPECT_EQ(ftx.targetOpt, 1) << "replace";
    EXPECT_EQ(ftx.translation, 2);
    EXPECT_EQ(ftx.zmProtocol, 6) << "ZMODEM";
}

// The server lists' COM ports: 1 up to the count to explore, each probed; the session's own
// port counts as usable, a disabled one is listed unusable until its status is reset, one that
// does not open is left out.
TEST_F(SerialSessionBoxes, TheServerListsOfferTheComPortsTheProbeFinds)
{
    std::string key;
    FormSection(key, "General Cfg", ".Default");
    auto explore = [&](uint32_t count) {
        ASSERT_TRUE(SetRegistryEntry(key, "Serial COMs To Explore", &count, sizeof count, REG_DWORD));
    };
    explore(3);
    auto &store = app.m_settings;
    store.WriteProfileStringEx(ComSection(1), "Device", pair.ours(), {});
    store.WriteProfileStringEx(ComSection(2), "Device", "/nonexistent/tty", {});
    store.WriteProfileStringEx(ComSection(3), "Device", pair.ours(), {});
    store.WriteProfileStringEx(ComSection(3), "Status", "Disabled", {});
    store.WriteProfileStringEx(ComSection(4), "Device", pair.ours(), {});
    using Offers = std::vector<std::pair<unsigned, bool>>;
    EXPECT_EQ(app::ui::OfferedComPorts(store, 0), (Offers{{1, true}, {3, false}}));
    EXPECT_EQ(app::ui::OfferedComPorts(store, 2), (Offers{{1, true}, {2, true}, {3, false}}));
    app::ui::ResetComPort(store, 3);
    EXPECT_EQ(app::ui::OfferedComPorts(store, 0), (Offers{{1, true}, {3, true}}));
    explore(0);
    EXPECT_TRUE(app::ui::OfferedComPorts(store, 0).empty());
}

} // namespace
} // namespace serial::test
