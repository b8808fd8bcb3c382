// The whole program against the cycle test host, headless: a link the host drops while the
// session runs is taken up again (the same host session) as the Reconnection setting says,
// after saying so, and a disconnect whose STOP the host answers by closing ends the session
// without a reconnection. After the user says close, the link's end brings no reconnection
// and no question, and SIGTERM ends the program while a question waits for an answer.
#include "app/base/FrameSession.h"
#include "FrameBars.h"

#include "ModalDriver.h"
#include "ProgramSession.h"

#include "shell/ShellStrings.h"
#include "app/frame/FrameStrings.h"
#include "platform/messagequeue.h"
#include "platform/namedlock.h"
#include "platform/resources.h"
#include "shell/TerminationSignals.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <csignal>

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

constexpr int16_t kStop = 102, kConnect = 104, kLight = 105, kReconnect = 506;

std::vector<std::string> g_boxes;
std::deque<int> g_answers;

// The frame whose status bar the boxes are shown over, and what its state pane said then.
CMainFrame *g_frame = nullptr;
std::vector<std::string> g_statesAtBoxes;

int scriptedBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    g_statesAtBoxes.push_back(g_frame ? framebars::paneText(*g_frame, pane::kState) : std::string());
    if (g_answers.empty())
        return msgbox::kIdOk;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

class FrameLinkTest : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        startHost();
        if (HasFatalFailure())
            return;
        startProgram(writeProfile("test_app_frame", std::string("LINK_") +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
        g_boxes.clear();
        g_answers.clear();
        g_statesAtBoxes.clear();
        g_frame = frame;
        m_oldBox = SetLibraryBoxHandler(scriptedBox);
    }
    void TearDown() override
    {
        SetLibraryBoxHandler(m_oldBox);
        g_frame = nullptr;
    }
    // Boxes shown as the program shows them, for a person to answer.
    void showRealBoxes() { SetLibraryBoxHandler(m_oldBox); }
    // Runs the program's loop until it ends; 99 when it did not within the time (a box still
    // open then is closed, so that the loop can end).
    int runToTheEnd()
    {
        QTimer guard;
        guard.setSingleShot(true);
        bool late = false;
        QObject::connect(&guard, &QTimer::timeout, [&late] {
            late = true;
            platform::postQuitMessage(99);
            if (QWidget *open = QApplication::activeModalWidget())
                open->close();
        });
        guard.start(15000);
        const int code = app.Run();
        return late ? 99 : code;
    }
    // The dropped link's text with the host's name.
    std::string text(unsigned id) const
    {
        return fillText(platform::resources::text(id), {frame->session()->HostName()});
    }

private:
    LibraryBoxHandler m_oldBox = nullptr;
};

TEST_F(FrameLinkTest, ALinkTheHostDropsIsTakenUpAgain)
{
    app.m_model.m_byReconnect = 0; // automatic
    const auto before = host->sessions();
    ASSERT_EQ(before.size(), 1u);
    host->resetLinks();
    ASSERT_TRUE(pumpFor([&] { return host->count(kConnect) + host->count(kReconnect) >= 1 && frame->IsConnected(); }))
        << "the program did not connect again";
    const auto after = host->sessions();
    ASSERT_EQ(after.size(), 1u) << "no second host session";
    EXPECT_EQ(after[0].process, before[0].process);
    EXPECT_TRUE(pumpFor([&] { return host->sessions()[0].attached; }));
    EXPECT_TRUE(g_boxes.empty()) << "no question, the status bar says it";
    // The session taken up again hears of the keyboard's lights (a fresh one had them at its start).
    EXPECT_TRUE(pumpFor([&] { return host->count(kLight) >= 1; })) << "no LIGHT request";
}

TEST_F(FrameLinkTest, ADroppedLinkIsToldAndTheAnswerToTheQuestionIsFollowed)
{
    for (const int answer : {msgbox::kIdYes, msgbox::kIdNo}) {
        g_boxes.clear();
        g_answers = {answer};
        const size_t connects = host->count(kConnect) + host->count(kReconnect);
        host->resetLinks();
        ASSERT_TRUE(pumpFor([&] { return !g_boxes.empty(); })) << "nothing was said";
        EXPECT_EQ(g_boxes[0], text(ids::kAskReconnectLink));
        EXPECT_EQ(g_statesAtBoxes[0].rfind(text(ids::kNotConnected), 0), 0u)
            << "the status bar said " << g_statesAtBoxes[0] << " over the question";
        g_statesAtBoxes.clear();
        if (answer == msgbox::kIdYes) {
            EXPECT_TRUE(pumpFor([&] { return frame->IsConnected() && host->count(kConnect) + host->count(kReconnect) > connects; }));
            continue;
        }
        // After "no", no attempt and no further question.
        EXPECT_TRUE(pumpFor([&] { return !frame->IsConnected(); }));
        platform::pumpUntil([] { return false; }, 300ms);
        EXPECT_EQ(host->count(kConnect) + host->count(kReconnect), connects);
        EXPECT_EQ(g_boxes.size(), 1u);
    }
}

TEST_F(FrameLinkTest, WithReconnectionOffADroppedLinkEndsTheSessionWithAWord)
{
    app.m_model.m_byReconnect = 2;
    host->resetLinks();
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected() && !g_boxes.empty(); }));
    EXPECT_EQ(g_boxes[0], text(ids::kLinkDropped));
    platform::pumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(host->count(kConnect) + host->count(kReconnect), 0u);
}

TEST_F(FrameLinkTest, ADisconnectTheHostAnswersByClosingEndsWithoutReconnecting)
{
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kDisconnect);
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); }));
    EXPECT_EQ(host->count(kStop), 1u);
    platform::pumpUntil([] { return false; }, 300ms);
    EXPECT_FALSE(frame->IsConnected());
    EXPECT_EQ(host->count(kConnect) + host->count(kReconnect), 0u);
}

TEST_F(FrameLinkTest, ADisconnectWaitsWhileAnotherInstanceDisconnectsAndGivesTheLockBackAtTheEnd)
{
    // Another instance is disconnecting: it holds the lock all instances share for that.
    platform::NamedLock otherInstance("QWS_DISCONNECTING_SEMA");
    ASSERT_TRUE(otherInstance.tryLock());
    size_t stopsWhileHeld = 99;
    QTimer::singleShot(300, [&] {
        stopsWhileHeld = host->count(kStop);
        otherInstance.unlock();
    });
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kDisconnect);
    // The close wait runs under the lock, and the program knows it holds it.
    ASSERT_TRUE(frame->IsConnected());
    EXPECT_TRUE(app.m_activity.IsActivity(app::activity::kDisconnecting));
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); }));
    EXPECT_EQ(stopsWhileHeld, 0u) << "the STOP went out while the other instance held the lock";
    EXPECT_EQ(host->count(kStop), 1u);
    EXPECT_FALSE(app.m_activity.IsActivity(app::activity::kDisconnecting));
    EXPECT_TRUE(otherInstance.tryLock()) << "the session's end gave the lock back";
}

TEST_F(FrameLinkTest, AfterTheUserSaysCloseTheLinksEndBringsNoReconnectionAndNoQuestion)
{
    app.m_model.m_byReconnect = 1; // ask
    g_answers = {msgbox::kIdYes};
    // Once the session's STOP is out, the host drops every link as well.
    QTimer dropAfterStop;
    QObject::connect(&dropAfterStop, &QTimer::timeout, [&] {
        if (host->count(kStop) == 1) {
            dropAfterStop.stop();
            host->resetLinks();
        }
    });
    dropAfterStop.start(10);
    frame->close();
    EXPECT_EQ(runToTheEnd(), 0);
    ASSERT_FALSE(g_boxes.empty()) << "the close asked nothing";
    EXPECT_EQ(g_boxes[0], platform::resources::text(ids::kAskEndSession));
    EXPECT_EQ(g_boxes.size(), 1u) << g_boxes.back();
    EXPECT_EQ(host->count(kStop), 1u);
    EXPECT_FALSE(frame->IsConnected());
    EXPECT_EQ(host->count(kConnect) + host->count(kReconnect), 0u);
}

TEST_F(FrameLinkTest, SigtermEndsTheProgramWhileAQuestionWaits)
{
    app.m_model.m_byReconnect = 1; // ask
    // The real box, and no time-out that would answer it: only the signal may end the wait.
    showRealBoxes();
    SetMsgBoxTimer(0);
    app::TerminationSignals termination([this] { app.OnTerminationRequest(); });
    QString asked;
    dialogtest::whenModalOpens([&](QWidget *question) {
        if (auto *box = qobject_cast<QMessageBox *>(question))
            asked = box->text();
        ::raise(SIGTERM);
    }, 20000);
    host->resetLinks();
    EXPECT_EQ(runToTheEnd(), 0);
    EXPECT_EQ(asked.toStdString(), text(ids::kAskReconnectLink));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(frame->IsConnected());
    EXPECT_EQ(host->count(kConnect) + host->count(kReconnect), 0u) << "the open question was not answered yes";
}

} // namespace
} // namespace app::ui
