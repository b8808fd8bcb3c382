// The whole program against the cycle test host, headless: start-up with a profile to the
// connected state, typed keys reaching the host as scan codes, the host's answer on the
// screen, and the close that ends the session first.
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameBackground.h"
#include "app/ui/FrameSession.h"
#include "app/ui/TerminalSession.h"

#include "CycleTestHost.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "StringTables.h"
#include "session/crypt/password_scrambler.h"
#include "terminal/ui/COrvexwsView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

std::string screenText(const terminal::ui::COrvexwsView &view)
{
    const auto &buffer = view.buffer();
    std::string text;
    for (uint16_t row = 0; row < buffer.rows(); ++row) {
        for (uint16_t col = 0; col < buffer.cols(); ++col)
            text += char(buffer.GetCell(col, row) & 0xFF);
        text += '\n';
    }
    return text;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<sessiontest::CycleTestHost>(sessiontest::CycleTestHost::Options{});
        ASSERT_TRUE(host->started()) << host->startError();
        host->addAccount("ALICE", "secret");
        profileFile = std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_app_ui" / "CYCLE.QPF";
        std::filesystem::create_directories(profileFile.parent_path());
        std::ofstream out(profileFile);
        out << "[Host]\r\nSERVER=CYCLEHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host->port()
            << "\r\n[Preferences]\r\nACCOUNT=ALICE\r\nPASSWORD="
            << session::crypt::PasswordScrambler().ScramblePassword("secret") << "\r\nNewTimeOut=2\r\n";
    }

    void start()
    {
        app.m_settings.WriteProfileIntEx("IP Ports", "NDWM_QWS_Port", host->port());
        InstallTerminalSession(app);
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1", profileFile.string()}));
        frame = app.mainFrame();
        view = dynamic_cast<terminal::ui::COrvexwsView *>(frame->background()->view());
        ASSERT_NE(view, nullptr);
    }
    // Pumps as the application's loop does, re-arming the emulation socket between rounds.
    bool pumpFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = 5s)
    {
        return platform::pumpUntil(
                   [&] {
                       if (app.rearmEmulationSocket)
                           app.rearmEmulationSocket();
                       return done();
                   },
                   timeout) == platform::WaitResult::Done;
    }

    std::unique_ptr<sessiontest::CycleTestHost> host;
    std::filesystem::path profileFile;
    COrvexwsApp app;
    CMainFrame *frame = nullptr;
    terminal::ui::COrvexwsView *view = nullptr;
};

TEST_F(SessionTest, StartsConnectedKeysReachTheHostAndItsAnswerIsOnTheScreen)
{
    start();
    if (IsSkipped())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screenText(*view).find("READY") != std::string::npos; }))
        << screenText(*view);
    EXPECT_EQ(frame->paneText(pane::kState).rfind("Connected to CYCLEHOST", 0), 0u) << frame->paneText(pane::kState);

    view->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, 0x28, 0x64, 0, "d");
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, 0x28, 0x64, 0, "d");
    QApplication::sendEvent(view, &release);
    // 'd' is make code 0x20 on the PC keyboard (break codes only when the host asks for them).
    const auto received = [&] {
        std::string all;
        for (const auto &s : host->sessions())
            all += s.received;
        return all;
    };
    ASSERT_TRUE(pumpFor([&] { return received().find('\x20') != std::string::npos; }, 3s))
        << "the host received: " << ::testing::PrintToString(received());
    EXPECT_TRUE(pumpFor([&] { return screenText(*view).find("ECHO:") != std::string::npos; }))
        << screenText(*view);

    view->paintPending();
    platform::pumpUntil([] { return false; }, 300ms);
    const std::filesystem::path grabs = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(grabs);
    EXPECT_TRUE(frame->grab().save(QString::fromStdString((grabs / "orvexws_session.png").string())));

    // A close requested by another instance ends the session without asking, then the program.
    platform::postMessage(frame->id(), wm::WM_CLOSEREQUEST);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { platform::postQuitMessage(99); });
    guard.start(8000);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(frame->IsConnected());
}

} // namespace
} // namespace app::ui
