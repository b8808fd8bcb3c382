// The whole program against the cycle test host, headless: a link the host drops while the
// session runs is taken up again (the same host session), and a disconnect whose STOP the host
// answers by closing ends the session without a reconnection.
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameSession.h"
#include "app/ui/TerminalSession.h"

#include "CycleTestHost.h"
#include "StringTables.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "session/crypt/password_scrambler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

constexpr int16_t kStop = 102, kConnect = 104, kReconnect = 506;

class FrameLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        host = std::make_unique<sessiontest::CycleTestHost>(sessiontest::CycleTestHost::Options{});
        ASSERT_TRUE(host->started()) << host->startError();
        host->addAccount("ALICE", "secret");
        // Cases run at once: each has a profile of its own.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path profile =
            std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_app_frame" / ("LINK_" + name + ".QPF");
        std::filesystem::create_directories(profile.parent_path());
        std::ofstream(profile) << "[Host]\r\nSERVER=CYCLEHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host->port()
                               << "\r\n[Preferences]\r\nACCOUNT=ALICE\r\nPASSWORD="
                               << session::crypt::PasswordScrambler().ScramblePassword("secret")
                               << "\r\nNewTimeOut=2\r\n";
        app.m_settings.WriteProfileIntEx("IP Ports", "NDWM_QWS_Port", host->port());
        InstallTerminalSession(app);
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1", profile.string()}));
        frame = app.mainFrame();
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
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
    COrvexwsApp app;
    CMainFrame *frame = nullptr;
};

TEST_F(FrameLinkTest, ALinkTheHostDropsIsTakenUpAgain)
{
    const auto before = host->sessions();
    ASSERT_EQ(before.size(), 1u);
    host->resetLinks();
    ASSERT_TRUE(pumpFor([&] { return host->count(kConnect) + host->count(kReconnect) >= 1 && frame->IsConnected(); }))
        << "the program did not connect again";
    const auto after = host->sessions();
    ASSERT_EQ(after.size(), 1u) << "no second host session";
    EXPECT_EQ(after[0].process, before[0].process);
    EXPECT_TRUE(pumpFor([&] { return host->sessions()[0].attached; }));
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

} // namespace
} // namespace app::ui
