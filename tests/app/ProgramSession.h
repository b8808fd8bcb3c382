// The whole program headless against the cycle test host: the host with account ALICE, a
// profile of the case's own for it, the application started on that profile, a pump that
// re-arms the emulation socket as the application's loop does, and the screen read back.
#pragma once

#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/frame/FrameBackground.h"
#include "app/wiring/TerminalSession.h"

#include "CycleTestHost.h"
#include "StringTables.h"
#include "platform/messagepump.h"
#include "session/crypt/password_scrambler.h"
#include "terminal/ui/COrvexwsView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app::ui::programtest {

class ProgramSession {
public:
    void startHost(const sessiontest::CycleTestHost::Options &options = {})
    {
        host = std::make_unique<sessiontest::CycleTestHost>(options);
        ASSERT_TRUE(host->started()) << host->startError();
        host->addAccount("ALICE", "secret");
    }

    // Writes the profile <case folder>/<target>/<name>.QPF for the host. Cases run at once, and
    // a profile another case rewrote would name that case's host: each case keeps its own in
    // its own folder (the data folder the test launcher gives it).
    std::filesystem::path writeProfile(const std::string &target, const std::string &name) const
    {
        const std::filesystem::path profile = profilePath(target, name);
        std::ofstream(profile) << "[Host]\r\nSERVER=CYCLEHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host->port()
                               << "\r\n[Preferences]\r\nACCOUNT=ALICE\r\nPASSWORD="
                               << session::crypt::PasswordScrambler().ScramblePassword("secret")
                               << "\r\nNewTimeOut=30\r\n";
        return profile;
    }

    // <case folder>/<target>/<name>.QPF, its folder made.
    static std::filesystem::path profilePath(const std::string &target, const std::string &name)
    {
        const char *caseFolder = std::getenv("XDG_DATA_HOME");
        const std::filesystem::path profile =
            std::filesystem::path(caseFolder ? caseFolder : ORVEXWS_TEST_ROOT) / target / (name + ".QPF");
        std::filesystem::create_directories(profile.parent_path());
        return profile;
    }
    // The running case's name, for a profile of its own.
    static std::string caseName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The application started on the profile with the host as its Q-Windows server; a clash
    // of the string tables, which stops the program's start, skips the case.
    void startProgram(const std::filesystem::path &profile, const std::vector<std::string> &switches = {})
    {
        app.m_settings.WriteProfileIntEx("IP Ports", "NDWM_QWS_Port", host->port());
        // Not asked at the start whether the Q-Windows server is preferred: the cases answer
        // no questions they do not ask for.
        app.m_settings.WriteFrameInfoYesNo("Q-Windows Preferred", false);
        InstallTerminalSession(app);
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        std::vector<std::string> args{"orvexws", "/TIMEOUT=1"};
        args.insert(args.end(), switches.begin(), switches.end());
        args.push_back(profile.string());
        ASSERT_TRUE(app.InitInstance(args));
        frame = app.mainFrame();
        view = dynamic_cast<terminal::ui::COrvexwsView *>(frame->background()->view());
        ASSERT_NE(view, nullptr);
    }

    // The host with its file service over <root>/host, and the program connected to it on a
    // profile of the case's own among the test program's (target).
    void startWithHostFiles(const std::filesystem::path &root, const std::string &target)
    {
        std::filesystem::remove_all(root);
        files = std::make_shared<sessiontest::HostFileStore>(root / "host");
        sessiontest::CycleTestHost::Options options;
        options.files = files;
        startHost(options);
        if (::testing::Test::HasFatalFailure())
            return;
        startProgram(writeProfile(target, "FILES_" + caseName()));
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    }
    // Puts a file where the host keeps that host name.
    void writeHostFile(const std::string &hostName, const std::string &bytes) const
    {
        const std::filesystem::path file = files->pathOf(hostName);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // Pumps as the application's loop does, re-arming the emulation socket between rounds.
    bool pumpFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        return platform::pumpUntil(
                   [&] {
                       if (app.rearmEmulationSocket)
                           app.rearmEmulationSocket();
                       return done();
                   },
                   timeout) == platform::WaitResult::Done;
    }

    // Every byte the host received on its sessions' terminal streams, in session order.
    std::string hostReceived() const
    {
        std::string all;
        for (const auto &s : host->sessions())
            all += s.received;
        return all;
    }

    // The screen's characters, a line per row.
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

    std::unique_ptr<sessiontest::CycleTestHost> host;
    std::shared_ptr<sessiontest::HostFileStore> files; // with startWithHostFiles
    COrvexwsApp app;
    CMainFrame *frame = nullptr;
    terminal::ui::COrvexwsView *view = nullptr;
};

} // namespace app::ui::programtest
