// The questions a host program raises, answered with the keys a user who was typing into the
// terminal would send: nothing the user typed in the first half second answers one, and what
// Return, Space or Escape answers is no. Only a deliberate choice of the allow button says yes.
#include "app/peripherals/ProgramMedia.h"
#include "app/peripherals/ProgramVideo.h"
#include "shell/COrvexwsAppCore.h"
#include "shell/ui/HostQuestion.h"
#include "shell/ui/WebAddressQuestion.h"
#include "support/MsgBoxes.h"
#include "terminal/ExecRules.h"
#include "terminal/ui/HostRequestDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWidget>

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

// An unattended station's boxes close after the box time-out: a host's question then refuses.
TEST(HostQuestions, TheBoxTimeOutRefuses)
{
    SetMsgBoxTimer(1);
    EXPECT_FALSE(terminal::ui::AskHostRun(nullptr, terminal::ExecRequest{"DEMOHOST", {"/usr/bin/report"}, "", "open"}));
    SetMsgBoxTimer(0);
}

} // namespace
