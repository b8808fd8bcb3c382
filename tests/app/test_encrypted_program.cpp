// The whole program headless over an encrypted link to the cycle test host, whose ciphers are
// OpenSSL's, for each link algorithm: typed keys reach the host decrypted as scan codes, the
// host's encrypted answer is on the screen, and the link object the application holds goes
// with a disconnect and comes anew with the next connection or a link taken up again; the
// diagnostics' split test cuts its two frames where the user says.
#include "app/diagnostics/DiagnosticTools.h"

#include "DialogDriver.h"
#include "ProgramSession.h"

#include "platform/messagequeue.h"
#include "session/crypt/CSimpleEncript.h"
#include "connection/ui/CServDlg.h"
#include "shell/ui/CGenInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

struct Algorithm {
    const char *setting; // "Encryption Algorithm"
    uint16_t id;
};
constexpr Algorithm kAlgorithms[] = {{"QWS_XE", 1}, {"DES", 2}, {"3DES", 3}, {"AES-256", 4}};
void PrintTo(const Algorithm &a, std::ostream *os) { *os << a.setting; }

constexpr size_t kLongAnswer = 25000;

class EncryptedProgram : public ::testing::TestWithParam<Algorithm>, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        sessiontest::CycleTestHost::Options options;
        options.encryption.algorithms = {1, 2, 3, 4};
        // 'b' (make code 0x30) asks for an answer longer than one read of the frame takes.
        options.reply = [](int16_t, const std::string &got) {
            return got.find('\x30') != std::string::npos ? std::string(kLongAnswer, 'x').append("\r\nTAIL!")
                                                          : "ECHO:" + got;
        };
        startHost(options);
        if (HasFatalFailure())
            return;
        app.m_settings.WriteProfileStringEx("General Cfg", "Encriptation", "Yes", "");
        app.m_settings.WriteProfileStringEx("General Cfg", "Encryption Algorithm", GetParam().setting, "");
        startProgram(writeProfile("test_app_frame", "ENCR_" + std::to_string(host->port())));
    }

    size_t onScreen(const std::string &word) const
    {
        const std::string text = screenText();
        size_t count = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++count;
        return count;
    }

    std::string received() const
    {
        const auto sessions = host->sessions();
        return sessions.empty() ? std::string() : sessions.front().received;
    }

    // A letter key as the X server reports it: its key code and key symbol.
    void typeKey(Qt::Key key, quint32 keyCode, quint32 keySym, const QString &text)
    {
        view->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyCode, keySym, 0, text);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, keyCode, keySym, 0, text);
        QApplication::sendEvent(view, &release);
    }

    // One encrypted round: the link runs the configured algorithm, a typed 'd' reaches the
    // host as its make code 0x20, and the host's echo is on the screen.
    void typeAndSeeTheEcho()
    {
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); }, 8s)) << "not connected";
        const session::crypt::CSimpleEncript *link = app.GetEncryptObj();
        ASSERT_NE(link, nullptr) << "the application holds the emulation link's object";
        EXPECT_TRUE(link->IsEncrypting());
        EXPECT_EQ(link->algorithm(), GetParam().id);
        ASSERT_EQ(host->sessions().size(), 1u);
        EXPECT_EQ(host->sessions()[0].encryption, GetParam().id);
        const size_t echoes = onScreen("ECHO:");
        typeKey(Qt::Key_D, 0x28, 0x64, "d");
        EXPECT_TRUE(pumpFor([&] { return received().find('\x20') != std::string::npos; }, 3s))
            << "the host received: " << ::testing::PrintToString(received());
        EXPECT_TRUE(pumpFor([&] { return onScreen("ECHO:") > echoes; }, 3s)) << "no echo on the screen";
        EXPECT_TRUE(host->linkErrors().empty()) << host->linkErrors().front();
    }

    void disconnect()
    {
        platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kDisconnect);
        ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); }));
        EXPECT_EQ(app.GetEncryptObj(), nullptr) << "the link's object goes with its connection";
    }
};

TEST_P(EncryptedProgram, KeysAndAnswersCrossTheLinkAcrossTwoConnections)
{
    ASSERT_TRUE(pumpFor([&] { return onScreen("READY") > 0; }, 8s)) << "no greeting on the screen";
    typeAndSeeTheEcho();
    disconnect();

    // The next connection negotiates a link object of its own; keys never reach the old one.
    // The connect dialog offers the profile's server; OK takes it.
    app::ui::dialogtest::whenDialogOpens<connection::ui::CConnectDialog>(
        [](connection::ui::CConnectDialog &d) { app::ui::dialogtest::clickButton(d, app::ui::IDOK); });
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kConnect);
    typeAndSeeTheEcho();
    disconnect();
}

// A link the host drops is taken up again over a newly negotiated link object, which then
// carries the same host session's keys.
TEST_P(EncryptedProgram, ALinkTheHostDropsIsTakenUpEncrypted)
{
    ASSERT_TRUE(pumpFor([&] { return onScreen("READY") > 0; }, 8s)) << "no greeting on the screen";
    typeAndSeeTheEcho();
    const int16_t process = host->sessions().at(0).process;
    const std::string before = received();
    host->resetLinks();
    ASSERT_TRUE(pumpFor([&] {
        const auto sessions = host->sessions();
        return sessions.size() == 1 && sessions[0].attached && frame->IsConnected();
    }, 8s)) << "the program did not take the link up again";
    EXPECT_EQ(host->sessions().at(0).process, process);
    typeAndSeeTheEcho();
    EXPECT_GT(received().size(), before.size());
    disconnect();
}

// The frame's read takes less than the host's answer decrypts to: what the link object keeps
// must reach the screen although the socket has nothing more to read.
TEST_P(EncryptedProgram, AnAnswerLongerThanOneReadReachesTheScreenWhole)
{
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected() && onScreen("READY") > 0; }, 8s)) << "not connected";
    typeKey(Qt::Key_B, 0x38, 0x62, "b");
    EXPECT_TRUE(pumpFor([&] { return onScreen("TAIL!") > 0; }, 5s)) << "the answer's end is not on the screen";
    EXPECT_TRUE(host->linkErrors().empty()) << host->linkErrors().front();
    disconnect();
}

// What the other subsystems send through the application goes over the same link.
TEST_P(EncryptedProgram, WhatTheApplicationSendsForOthersCrossesTheLink)
{
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected() && onScreen("READY") > 0; }, 8s)) << "not connected";
    const std::string typed = "dir\r";
    EXPECT_EQ(app.EmulationSend(reinterpret_cast<const uint8_t *>(typed.data()), typed.size()), long(typed.size()));
    EXPECT_TRUE(pumpFor([&] { return received().find(typed) != std::string::npos; }, 3s))
        << "the host received: " << ::testing::PrintToString(received());
    EXPECT_TRUE(host->linkErrors().empty()) << host->linkErrors().front();
    disconnect();
}

// The diagnostics' split test sends two encrypted key lines as one stream cut where the user
// says: the host receives the first part, and the rest only once the user goes on.
TEST_P(EncryptedProgram, TheSplitTestCutsTheTwoFramesWhereTheUserSays)
{
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected() && onScreen("READY") > 0; }, 8s)) << "not connected";
    const std::string first("\x23\x12\x26\x26\x18\x1C", 6), second("\x30\x15\x12\x1C", 4);
    // What the host decrypted and how many bytes came over the link since `from`.
    struct Seen {
        std::string received;
        size_t wire = 0;
    };
    auto now = [&] {
        const auto sessions = host->sessions();
        return sessions.empty() ? Seen{} : Seen{sessions.front().received, sessions.front().wireBytes};
    };
    auto since = [&](const Seen &from) {
        const Seen n = now();
        return Seen{n.received.substr(from.received.size()), n.wire - from.wire};
    };
    struct Run {
        bool boxShown = false;
        Seen atTheBox, total;
    };
    // Runs the test with the cut k, the user answering at once; while "Any key to
    // continue..." is up, the host is watched until `arrived` holds.
    auto run = [&](int k, const std::function<bool(const Seen &)> &arrived) {
        const Seen from = now();
        Run result;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w->property("answered").toBool())
                return;
            w->setProperty("answered", true);
            if (auto *input = dynamic_cast<app::ui::CGenInput *>(w)) {
                input->SetDlgItemText(app::ui::CGenInput::kValue, std::to_string(k));
                app::ui::dialogtest::clickButton(*input, app::ui::IDOK);
            } else if (auto *box = qobject_cast<QMessageBox *>(w); box && box->text() == "Any key to continue...") {
                host->waitFor([&] { return arrived(since(from)); }, 10s);
                result.boxShown = true;
                result.atTheBox = since(from);
                box->button(QMessageBox::Ok)->click();
            }
        });
        user.start(10);
        EXPECT_TRUE(frame->diagnostics().EncryptSplitTest());
        EXPECT_TRUE(host->waitFor([&] { return since(from).received == first + second; }, 10s))
            << "the host received: " << ::testing::PrintToString(since(from).received);
        result.total = since(from);
        return result;
    };

    // Cut after the first frame: the host holds it whole and nothing of the second.
    const Run atFrame = run(0, [&](const Seen &seen) { return seen.received == first; });
    ASSERT_TRUE(atFrame.boxShown);
    EXPECT_EQ(atFrame.atTheBox.received, first);
    const size_t firstFrame = atFrame.atTheBox.wire, bothFrames = atFrame.total.wire;
    ASSERT_GT(firstFrame, 3u);
    ASSERT_GT(bothFrames, firstFrame + 3);
    // A cut past the end sends all at once.
    EXPECT_FALSE(run(30000, [](const Seen &) { return true; }).boxShown) << "nothing was left to send";

    // Inside the second frame the host has the first whole; inside the first, only a part of
    // it (a stream cipher gives up what its bytes so far decrypt to).
    struct Case {
        int k;
        bool firstWhole; // while the box is up
    } cases[] = {{3, true}, {-2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.k);
        const size_t cut = firstFrame + size_t(c.k);
        const Run r = run(c.k, [&](const Seen &seen) { return seen.wire == cut; });
        EXPECT_TRUE(r.boxShown);
        EXPECT_EQ(r.atTheBox.wire, cut);
        const std::string &got = r.atTheBox.received;
        if (c.firstWhole)
            EXPECT_EQ(got, first);
        else
            EXPECT_TRUE(got.size() < first.size() && first.compare(0, got.size(), got) == 0)
                << ::testing::PrintToString(got);
        EXPECT_EQ(r.total.wire, bothFrames);
    }
    EXPECT_TRUE(host->linkErrors().empty()) << host->linkErrors().front();
    disconnect();
}

INSTANTIATE_TEST_SUITE_P(Algorithms, EncryptedProgram, ::testing::ValuesIn(kAlgorithms),
                         [](const ::testing::TestParamInfo<Algorithm> &param) {
                             std::string name = param.param.setting;
                             name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }),
                                        name.end());
                             return name;
                         });

} // namespace
} // namespace app::ui
