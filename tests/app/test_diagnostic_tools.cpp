// The diagnostics menu's tools in the running program against the demo host: every command of
// the menu does its work (none says it is not there), and what the tools show or change: the
// socket test's text, the text sub-window, the picture window over the terminal view, the
// serial statistics and their dialog, the remote GUI's window dump.
#include "app/frame/CMainFrame.h"
#include "print/image/ui/CImgWnd.h"
#include "app/diagnostics/DiagnosticTools.h"
#include "app/frame/FrameResources.h"
#include "app/base/FrameSession.h"
#include "app/peripherals/SerialSessionLine.h"
#include "shell/ui/CBmpDlg.h"
#include "shell/ui/CFileDlg.h"
#include "shell/ui/CGenInput.h"
#include "terminal/ui/CWSWndEx.h"
#include "transfer/NetTestTools.h"
#include "transfer/ui/CCOMStatsDlg.h"

#include "DemoTerminal.h"
#include "DialogDriver.h"
#include "ProgramSession.h"
#include "platform/messagequeue.h"
#include "remotegui/RemoteGuiConnection.h"
#include "session/crypt/CSimpleEncript.h"
#include "support/MsgBoxes.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app::ui {
namespace {

class DiagnosticTools_ : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        // The trace files open in an editor that does nothing.
        setenv("VISUAL", "true", 1);
        options.greeting = [this](int16_t) { return terminal.Greeting(); };
        startHost(options);
        if (HasFatalFailure())
            return;
        // The COM port test must find no port of this machine.
        StoreSettingsLocation(app.m_settings)
            .write("COM4 Info", "Device", (std::filesystem::path(ORVEXWS_TEST_ROOT) / "no-port").string());
        // A profile of its own: the cases run at once, each with its own host.
        startProgram(writeProfile("test_app_dialogs",
                                  std::string("DIAG_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()),
                     {"/DEBUG"});
        if (IsSkipped() || HasFatalFailure())
            return;
        // Generous: on a loaded machine the program's start and login take more than seconds.
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected() && screenText().find("DEMOHOST") != std::string::npos; },
                            std::chrono::seconds(30)))
            << screenText();
    }
    void command(int id) { platform::sendMessage(frame->id(), wm::WM_COMMAND, id); }

    demohost::DemoTerminal terminal{"DEMOHOST", "DEMO", "demo"};
    sessiontest::CycleTestHost::Options options;
};

// Every dialog a tool opens is closed at once, so each command runs to its end.
class ModalCloser {
public:
    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// Answers the tools' questions as a user would: each message box by the first rule whose text
// it contains and whose button it has, file dialogs with the file, input dialogs as they come.
class Answerer {
public:
    using Rule = std::pair<std::string, QMessageBox::StandardButton>;
    Answerer(std::vector<Rule> rules, std::string file) : m_rules(std::move(rules)), m_file(std::move(file))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start(10);
    }
    std::vector<std::string> asked;

private:
    void step()
    {
        QWidget *w = QApplication::activeModalWidget();
        // A mark on the widget itself: a later dialog may be made at the same address.
        if (!w || !w->isVisible() || w->property("answered").toBool())
            return;
        w->setProperty("answered", true);
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            const std::string text = box->text().toStdString();
            asked.push_back(text);
            for (const auto &[part, button] : m_rules)
                if (QAbstractButton *answer = box->button(button); answer && text.find(part) != std::string::npos)
                    return answer->click();
            ADD_FAILURE() << "an unexpected question: " << text;
            box->reject();
        } else if (auto *files = dynamic_cast<CFileDlg *>(w)) {
            app::ui::dialogtest::acceptFileName(*files, m_file);
        } else if (auto *input = dynamic_cast<CGenInput *>(w)) {
            app::ui::dialogtest::clickButton(*input, IDOK);
        }
    }
    std::vector<Rule> m_rules;
    std::string m_file;
    QTimer m_timer;
};

// A sender of the file test, from the protocol: it connects once the receiver listens, sends
// the size (32 bits, least significant byte first) and the bytes, and reads until the
// receiver closes.
std::thread sendTestFile(const std::string &data)
{
    return std::thread([data] {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(transfer::kFileTestPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int s = -1;
        while (std::chrono::steady_clock::now() < end) {
            s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0)
                break;
            ::close(s);
            s = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (s < 0)
            return;
        const uint32_t size = uint32_t(data.size());
        const std::string stream = std::string{char(size), char(size >> 8), char(size >> 16), char(size >> 24)} + data;
        for (size_t sent = 0; sent < stream.size();) {
            const ssize_t n = ::send(s, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        char drain[64];
        while (::recv(s, drain, sizeof drain, 0) > 0) {
        }
        ::close(s);
    });
}

// As the receiver binds it: a connection of an earlier run still closing does not count.
bool fileTestPortIsFree()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(transfer::kFileTestPort);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(s, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0;
    ::close(s);
    return free;
}

TEST_F(DiagnosticTools_, TheReceiveTestWritesTheFileUnlessTheDebugModeIsToldNot)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    if (!fileTestPortIsFree())
        GTEST_SKIP() << "the file test's port " << transfer::kFileTestPort << " is taken on 127.0.0.1";
    const std::filesystem::path target = std::filesystem::path(ORVEXWS_TEST_ROOT) / "diag_rx_test.bin";
    const std::string data(70000, 'w');
    struct Case {
        const char *name;
        bool debug;
        QMessageBox::StandardButton answer; // to the disk question
        bool asked, written;
    } cases[] = {
        {"debug mode, written", true, QMessageBox::Yes, true, true},
        {"debug mode, not written", true, QMessageBox::No, true, false},
        {"not asked outside the debug mode", false, QMessageBox::No, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(target);
        app.SetOption(0x40000, c.debug);
        Answerer answerer({{transfer::kWriteToDiskQuestion, c.answer},
                           {"Visualizar histograma", QMessageBox::No},
                           {"target file", QMessageBox::Ok},
                           {"", QMessageBox::Yes}, // to receive, from this sender
                           {"", QMessageBox::Ok}}, // the result
                          target.string());
        std::thread sender = sendTestFile(data);
        frame->diagnostics().ReceiveFileTest();
        sender.join();
        const auto question = std::find(answerer.asked.begin(), answerer.asked.end(), transfer::kWriteToDiskQuestion);
        EXPECT_EQ(question != answerer.asked.end(), c.asked);
        ASSERT_TRUE(std::filesystem::exists(target));
        EXPECT_EQ(std::filesystem::file_size(target), c.written ? data.size() : 0u);
        // Every question was answered before the test ended: the result came last.
        ASSERT_FALSE(answerer.asked.empty());
        EXPECT_NE(answerer.asked.back().find("70000/70000"), std::string::npos) << answerer.asked.back();
    }
}

TEST_F(DiagnosticTools_, EveryCommandOfTheMenuIsThere)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ModalCloser closer;
    for (const MenuLine &line : kDiagnosticsMenu) {
        if (line.id <= 0)
            continue;
        SCOPED_TRACE(line.text);
        command(line.id);
        // The box trace keeps its latest part: the notice would be at its end.
        const std::string boxes = GetMsgBox_Traces();
        EXPECT_EQ(boxes.find("not available"), std::string::npos) << line.id << ": " << boxes;
    }
}

TEST_F(DiagnosticTools_, SocketTestTellsWhatWaits)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The box is read and closed as soon as it shows, not left to close itself.
    std::string shown;
    dialogtest::whenModalOpens(
        [&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                shown = box->text().toStdString();
                box->button(QMessageBox::Ok)->click();
            }
        },
        60000);
    const std::string text = frame->diagnostics().SocketTest();
    const int socket = frame->session()->EmulationSocket();
    EXPECT_EQ(text, "ioctlsocket(" + std::to_string(socket) + ")OK(dwErr=0): bytes=0");
    EXPECT_EQ(shown, text);
}

TEST_F(DiagnosticTools_, TextSubWindowShowsItsTextAndIsKept)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The test's text window is a window of its own.
    auto textWindows = [] {
        std::vector<terminal::ui::CWSWndEx *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = dynamic_cast<terminal::ui::CWSWndEx *>(w))
                found.push_back(window);
        return found;
    };
    command(diag::kTextWindowTest);
    ASSERT_EQ(textWindows().size(), 1u);
    terminal::ui::CWSWndEx *window = textWindows().front();
    EXPECT_TRUE(window->isVisible());
    // Green text was written on the window's black.
    const QImage picture = window->picture();
    bool green = false;
    for (int y = 0; y < picture.height() && !green; ++y)
        for (int x = 0; x < picture.width() && !green; ++x)
            green = qGreen(picture.pixel(x, y)) > 100 && qRed(picture.pixel(x, y)) < 100;
    EXPECT_TRUE(green);
    command(diag::kTextWindowTest);
    EXPECT_EQ(textWindows(), std::vector{window});
}

TEST_F(DiagnosticTools_, PictureTestOpensTheFileOverTheTerminal)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::filesystem::path file = std::filesystem::path(ORVEXWS_TEST_ROOT) / "diag_picture.bmp";
    QImage source(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(x, y, qRgb(x * 6, y * 8, 200));
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "BMP"));
    dialogtest::whenDialogOpens<CBmpDlg>([&](CBmpDlg &d) {
        d.SetDlgItemText(CBmpDlg::kFile, file.string());
        d.SetDlgItemText(CBmpDlg::kNumbers[0], "10");
        d.SetDlgItemText(CBmpDlg::kNumbers[1], "20");
        d.SetDlgItemText(CBmpDlg::kNumbers[2], "40");
        d.SetDlgItemText(CBmpDlg::kNumbers[3], "30");
        app::ui::dialogtest::clickButton(d, 1);
    });
    command(diag::kPictureTest);
    // The picture windows open over the terminal view.
    auto pictureWindows = [&] {
        std::vector<print::ui::CImgWnd *> found;
        for (QWidget *w : view->findChildren<QWidget *>())
            if (auto *window = dynamic_cast<print::ui::CImgWnd *>(w))
                found.push_back(window);
        return found;
    };
    ASSERT_EQ(pictureWindows().size(), 1u);
    print::ui::CImgWnd *window = pictureWindows().front();
    EXPECT_EQ(window->parentWidget(), static_cast<QWidget *>(view));
    // The picture's client area starts at the position given, inside the window's border.
    const QPoint client = window->contentsRect().topLeft();
    EXPECT_EQ(window->mapTo(view, client), QPoint(10, 20));
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint at : {QPoint(0, 0), QPoint(39, 0), QPoint(20, 15), QPoint(39, 29)})
        EXPECT_EQ(shown.pixel(client + at), source.pixel(at)) << at.x() << "," << at.y();
    // The dialog is kept with its values for the next run.
    std::string fileShown;
    dialogtest::whenDialogOpens<CBmpDlg>([&](CBmpDlg &d) {
        fileShown = d.GetDlgItemText(CBmpDlg::kFile);
        app::ui::dialogtest::clickButton(d, 2);
    });
    command(diag::kPictureTest);
    EXPECT_EQ(fileShown, file.string());
    EXPECT_EQ(pictureWindows().size(), 1u) << "a cancelled run opens no window";
}

TEST_F(DiagnosticTools_, WindowDumpShowsTheRemoteGuiWindowsOrSaysThereIsNone)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    ModalCloser closer;
    command(diag::kDwmDump);
    EXPECT_NE(GetMsgBox_Traces().find("There is no remote-GUI session."), std::string::npos) << GetMsgBox_Traces();
    int dwm[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, dwm), 0);
    ASSERT_TRUE(frame->remoteGui().TakeConnection(dwm[0], nullptr));
    ASSERT_NE(frame->remoteGui().live(), nullptr);
    const std::string dump = frame->remoteGui().live()->DumpWindows();
    ASSERT_NE(dump.find("[ix=0]"), std::string::npos) << dump;
    command(diag::kDwmDump);
    EXPECT_NE(GetMsgBox_Traces().find(dump), std::string::npos) << GetMsgBox_Traces();
    frame->remoteGui().ConnectionClosed();
    ::close(dwm[0]);
    ::close(dwm[1]);
}

TEST(SerialStatisticsDialog, ShowsTheFiguresOfTheRecordAndClearsThemAfterAsking)
{
    transfer::SerialBlockStats stats;
    // Level 0: three good blocks of 100 bytes, one failed one of 300 (which raises the level).
    for (int i = 0; i < 3; ++i)
        stats.RecordResult(true, 100);
    stats.RecordFailure(300, 0);
    stats.RecordResult(true, 300);
    std::vector<std::string> asked;
    bool answer = false;
    transfer::ui::CCOMStatsDlg dialog(stats, [&](const std::string &q) {
        asked.push_back(q);
        return answer;
    });
    auto text = [&](int id) { return dialog.findChild<QLabel *>(QString::number(id))->text().toStdString(); };
    using D = transfer::ui::CCOMStatsDlg;
    EXPECT_EQ(text(D::kFirstCell + 6 * 0 + 0), "3/0\n[100 %]");
    EXPECT_EQ(text(D::kFirstCell + 6 * 2 + 0), "0/1\n[0 %]");
    EXPECT_EQ(text(D::kFirstCell + 6 * 2 + 1), "1/0\n[100 %]");
    EXPECT_EQ(text(D::kTotals), "5 (4/1) [80 %]");
    EXPECT_EQ(text(D::kRecommended), "2027/0");
    auto *clear = dialog.findChild<QPushButton *>(QString::number(D::kClear));
    clear->click();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(text(D::kTotals), "5 (4/1) [80 %]");
    answer = true;
    clear->click();
    EXPECT_EQ(text(D::kTotals), "0 (0/0) [0 %]");
    // The limits are taken on OK.
    dialog.findChild<QSpinBox *>(QString::number(D::kLimit1))->setValue(3);
    dialog.findChild<QSpinBox *>(QString::number(D::kLimit2))->setValue(40);
    dialog.accept();
    EXPECT_EQ(stats.limit1, 3);
    EXPECT_EQ(stats.limit2, 40);
}

} // namespace
} // namespace app::ui
