// The whole program with link encryption configured, against the cycle test host whose link
// ciphers are OpenSSL's: the application's encryption settings, mode word and link objects
// carry the session: the host's encrypted greeting reaches the screen decrypted, and what the
// application sends for the other subsystems reaches the host decrypted.
#include "app/ui/CMainFrame.h"
#include "app/ui/COrvexwsApp.h"
#include "app/ui/FrameBackground.h"
#include "app/ui/TerminalSession.h"

#include "CycleTestHost.h"
#include "StringTables.h"
#include "platform/messagepump.h"
#include "session/crypt/password_scrambler.h"
#include "terminal/ui/COrvexwsView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

// One row of settings and the cipher number that the host must report for it.
struct LinkCase {
    const char *name;
    const char *encryption; // "Encriptation"
    const char *algorithm;  // "Encryption Algorithm"
    uint16_t expected;      // what the host's link runs
};

class EncryptedSession : public ::testing::TestWithParam<LinkCase> {};

// The settings, the profile and the terminal session are all in place before InitInstance runs,
// because it reads them and starts the connection. After that nothing happens unless messages are
// pumped, so each wait goes through pumpFor.
TEST_P(EncryptedSession, TheConfiguredAlgorithmCarriesTheProgramsSession)
{
    const LinkCase c = GetParam();
    sessiontest::CycleTestHost::Options options;
    // The host offers several ciphers, so the number it ends up with comes from the program's
    // setting and not from a lack of choice.
    options.encryption.algorithms = {2, 3, 4};
    sessiontest::CycleTestHost host(options);
    ASSERT_TRUE(host.started()) << host.startError();
    host.addAccount("ALICE", "secret");
    // Cases run at once: each writes a profile of its own.
    const std::filesystem::path profile = std::filesystem::path(ORVEXWS_TEST_ROOT) / "test_app_services" /
                                          ("CRYPT" + std::to_string(host.port()) + ".QPF");
    std::filesystem::create_directories(profile.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the program opens it. The password is written scrambled, as the profile keeps it; the
    // host's account has the plain one. The port in the name keeps parallel cases apart.
    std::ofstream(profile) << "[Host]\r\nSERVER=CYCLEHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host.port()
                           << "\r\n[Preferences]\r\nACCOUNT=ALICE\r\nPASSWORD="
                           << session::crypt::PasswordScrambler().ScramblePassword("secret") << "\r\nNewTimeOut=2\r\n";

    COrvexwsApp app;
    app.m_settings.WriteProfileIntEx("IP Ports", "NDWM_QWS_Port", host.port());
    app.m_settings.WriteProfileStringEx("General Cfg", "Encriptation", c.encryption, "");
    app.m_settings.WriteProfileStringEx("General Cfg", "Encryption Algorithm", c.algorithm, "");
    InstallTerminalSession(app);
    if (const std::string clash = stringTableClash(); !clash.empty())
        GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
    ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1", profile.string()}));
    CMainFrame *frame = app.mainFrame();
    auto *view = dynamic_cast<terminal::ui::COrvexwsView *>(frame->background()->view());
    ASSERT_NE(view, nullptr);
    // Each round calls the application's rearm hook, when one is set, before testing the
    // condition. The result is false on a timeout.
    auto pumpFor = [&](const std::function<bool()> &done, std::chrono::milliseconds timeout) {
        return platform::pumpUntil(
                   [&] {
                       if (app.rearmEmulationSocket)
                           app.rearmEmulationSocket();
                       return done();
                   },
                   timeout) == platform::WaitResult::Done;
    };
    auto screen = [&] {
        // The low byte of a cell is taken as its character, and the rows are joined without line
        // breaks.
        std::string text;
        const auto &buffer = view->buffer();
        for (uint16_t row = 0; row < buffer.rows(); ++row)
            for (uint16_t col = 0; col < buffer.cols(); ++col)
                text += char(buffer.GetCell(col, row) & 0xFF);
        return text;
    };
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); }, 8s)) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screen().find("READY") != std::string::npos; }, 5s));
    // This is a copy of the host's state at one moment, so the later wait asks the host again
    // instead of looking at it.
    const std::vector<sessiontest::CycleTestHost::Session> sessions = host.sessions();
    ASSERT_EQ(sessions.size(), 1u) << "state: " << frame->paneText(pane::kState) << ", host commands: "
                                   << ::testing::PrintToString(host.commands());
    EXPECT_EQ(sessions[0].encryption, c.expected);
    EXPECT_TRUE(host.linkErrors().empty());

    // What the other subsystems send through the application goes over the same link.
    const std::string typed = "dir\r";
    // The return value counts the plain bytes handed over, 4 for "dir" and the carriage return,
    // whatever the cipher makes of them.
    EXPECT_EQ(app.EmulationSend(reinterpret_cast<const uint8_t *>(typed.data()), typed.size()), long(typed.size()));
    // Sending returns before the host has read anything, hence the wait. The text is searched for
    // because the host may have received other bytes before it.
    EXPECT_TRUE(pumpFor(
        [&] {
            const auto now = host.sessions();
            return now.size() == 1 && now[0].received.find(typed) != std::string::npos;
        },
        3s))
        << "the host received: " << ::testing::PrintToString(host.sessions()[0].received);
    EXPECT_TRUE(host.linkErrors().empty());
}

// The Plain row names AES-256 and still expects 0, so the switch decides before the algorithm
// does. The names become parts of test names, where GoogleTest takes letters and digits, hence
// TripleDes and not 3DES.
INSTANTIATE_TEST_SUITE_P(Settings, EncryptedSession,
                         ::testing::Values(LinkCase{"Plain", "No", "AES-256", 0}, LinkCase{"Aes256", "Yes", "AES-256", 4},
                                           LinkCase{"TripleDes", "Yes", "3DES", 3}),
                         [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace app::ui
