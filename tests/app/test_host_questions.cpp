// The questions a host program raises, answered with the keys a user who was typing into the
// terminal would send: nothing the user typed in the first half second answers one, and what
// Return, Space or Escape answers is no. Only a deliberate choice of the allow button says yes.
#include "app/peripherals/ProgramMedia.h"
#include "app/peripherals/ProgramVideo.h"
#include "platform/paths.h"
#include "print/video/ui/VideoPeripherals.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/ui/HostQuestion.h"
#include "shell/ui/WebAddressQuestion.h"
#include "support/MsgBoxes.h"
#include "terminal/ExecRules.h"
#include "terminal/ExtFunctionTable.h"
#include "terminal/ui/HostRequestDialogs.h"
#include "transfer/ui/ReceiveOfferDlg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "TestVideoSource.h"
#include "VideoPayloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void pressAndRelease(int key)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeModalWidget();
        if (!focus)
            return;
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(focus, &event);
    }
}

struct Keys {
    const char *name;
    std::vector<int> early; // the moment the question is up
    std::vector<int> late;  // once the hold is over
    bool allowed;
};

// Sends the keys to the question that comes up while ask runs; whether the early ones left it
// open goes to heldOpen.
bool answerWith(const Keys &keys, const std::function<bool()> &ask, bool &heldOpen)
{
    heldOpen = false;
    QTimer user;
    QWidget *seen = nullptr;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || box == seen)
            return;
        seen = box;
        for (int key : keys.early)
            pressAndRelease(key);
        heldOpen = QApplication::activeModalWidget() == box && box->isVisible();
        QTimer::singleShot(app::ui::kHostQuestionKeyHold + 150ms, box, [&keys] {
            for (int key : keys.late)
                pressAndRelease(key);
        });
        // Keys that answered nothing must not leave the test waiting for ever.
        QTimer::singleShot(app::ui::kHostQuestionKeyHold + 2s, box, [box] { box->close(); });
    });
    user.start(5);
    return ask();
}

// Stands for the desktop's browser: the addresses opened reach it (through Qt's handler of the
// scheme, since a test's screen has no desktop to hand them to).
class FakeBrowser {
public:
    FakeBrowser()
    {
        QObject::connect(&m_receiver, &QTextBrowser::sourceChanged, [this](const QUrl &url) { m_opened.push_back(url); });
        QDesktopServices::setUrlHandler("https", &m_receiver, "setSource");
    }
    ~FakeBrowser() { QDesktopServices::unsetUrlHandler("https"); }
    bool opened() { return !std::exchange(m_opened, {}).empty(); }

private:
    QTextBrowser m_receiver;
    std::vector<QUrl> m_opened;
};

TEST(HostQuestions, OnlyTheAllowButtonChosenAfterTheHoldSaysYes)
{
    FakeBrowser browser;
    struct Request {
        const char *name;
        std::function<bool()> ask; // true when what the host asked for happens
    };
    app::ui::ProgramCaptureHost camera([](const fs::path &, const std::string &) { return false; });
    app::COrvexwsAppCore core;
    app::ui::ProgramMediaShell sound(core, [] { return nullptr; }, [] { return nullptr; });
    const Request requests[] = {
        {"a help page's look-alike address",
         [&browser] {
             app::ui::AskToOpenWebAddress("https://xn--pple-43d.com/login");
             return browser.opened();
         }},
        {"the camera",
         [&camera] {
             const bool allowed = camera.AllowCamera();
             camera.Forget();
             return allowed;
         }},
        {"a video recording", [&camera] { return camera.ConfirmRecording(10); }},
        {"the microphone", [&sound] { return sound.mayRecordForHost("DEMO/VOICE.WAV"); }},
        {"a program",
         [] {
             return terminal::ui::AskHostRun(nullptr,
                                             terminal::ExecRequest{"DEMOHOST", {"/usr/bin/report", "x"}, "", "open"});
         }},
        {"a settings import", [] { return terminal::ui::AskSettingsExchange(nullptr, true, "/tmp/x.reg", false); }},
    };
    const Keys keys[] = {
        {"Return", {}, {Qt::Key_Return}, false},
        {"Escape", {}, {Qt::Key_Escape}, false},
        {"Space", {}, {Qt::Key_Space}, false},
        {"Return typed ahead, then Escape", {Qt::Key_Return}, {Qt::Key_Escape}, false},
        {"Tab and Space typed ahead, then Escape", {Qt::Key_Tab, Qt::Key_Space}, {Qt::Key_Escape}, false},
        {"Tab to the allow button, then Space", {}, {Qt::Key_Tab, Qt::Key_Space}, true},
        {"Escape typed ahead, then Tab and Space", {Qt::Key_Escape}, {Qt::Key_Tab, Qt::Key_Space}, true},
    };
    for (const Request &request : requests)
        for (const Keys &k : keys) {
            bool heldOpen = false;
            EXPECT_EQ(answerWith(k, request.ask, heldOpen), k.allowed) << request.name << ": " << k.name;
            if (!k.early.empty()) {
                EXPECT_TRUE(heldOpen) << request.name << ": " << k.name << " answered the question at once";
            }
        }
}

// A frame the host asks for: the camera question answered with a Return leaves no frame file and
// sends the host nothing; the user's Allow gives the host its frame.
TEST(HostQuestions, AFrameReachesTheHostOnlyAfterAllow)
{
    const fs::path folder = platform::paths::userDataDir() / "Capture";
    const Keys keys[] = {
        {"Return", {}, {Qt::Key_Return}, false},
        {"Return typed ahead, then Escape", {Qt::Key_Return}, {Qt::Key_Escape}, false},
        {"Tab to the allow button, then Space", {}, {Qt::Key_Tab, Qt::Key_Space}, true},
    };
    for (const Keys &k : keys) {
        fs::remove_all(folder);
        std::vector<fs::path> sent;
        app::ui::ProgramCaptureHost host([&sent](const fs::path &local, const std::string &) {
            sent.push_back(local);
            return true;
        });
        QWidget view;
        terminal::ui::ChainEnd rest;
        video::ui::VideoPeripherals camera({[] { return std::make_unique<video::TestVideoSource>(); },
                                            [] { return std::vector<std::string>{"Test video source"}; }, host, folder,
                                            [&view] { return &view; }, [] { return QSize(8, 16); },
                                            [](const std::vector<std::string> &) {}, [](bool) {}},
                                           rest);
        bool heldOpen = false;
        const bool opened = answerWith(
            k, [&camera] { return camera.Video(terminal::VideoWnd, videotest::videoWnd(1, 2, 2, 20, 8, 0), {}); },
            heldOpen);
        EXPECT_EQ(opened, k.allowed) << k.name;
        EXPECT_EQ(camera.Video(terminal::VideoCapture, videotest::videoCapture(1, 0, 0, "PIC.BMP"), {}), k.allowed)
            << k.name;
        ASSERT_EQ(sent.size(), k.allowed ? 1u : 0u) << k.name;
        if (k.allowed) {
            EXPECT_TRUE(fs::is_regular_file(sent[0])) << "the frame the host got";
        } else {
            EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << k.name << ": a frame file was written";
        }
    }
}

// The question before a file the host sends over the session's line (ZMODEM) takes no key at
// first either: a Return typed ahead neither skips nor takes the file.
TEST(HostQuestions, AFileOfferedByTheHostTakesNoKeyAtFirst)
{
    const transfer::IncomingOffer offer{"report.txt", "/home/user/Downloads", 1234, 0, true};
    bool heldOpen = false;
    transfer::OfferAnswer answer = transfer::OfferAnswer::Accept;
    answerWith({"Return typed ahead, then Escape", {Qt::Key_Return}, {Qt::Key_Escape}, false},
               [&offer, &answer] {
                   transfer::ReceiveOfferDlg dialog(offer);
                   dialog.exec();
                   answer = dialog.answer();
                   return false;
               },
               heldOpen);
    EXPECT_TRUE(heldOpen) << "a Return typed ahead answered the offer";
    EXPECT_EQ(answer, transfer::OfferAnswer::Cancel) << "Escape once it takes keys";
}

// An unattended station's boxes close after the box time-out: a host's question then refuses.
TEST(HostQuestions, TheBoxTimeOutRefuses)
{
    SetMsgBoxTimer(1);
    EXPECT_FALSE(terminal::ui::AskHostRun(nullptr, terminal::ExecRequest{"DEMOHOST", {"/usr/bin/report"}, "", "open"}));
    SetMsgBoxTimer(0);
}

} // namespace
