// A program whose main frame is connected to the session test host: its packet requests (run
// requests, listings) go there, as a real session's do.
#pragma once

#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/base/FrameSession.h"

#include "StringTables.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "session/CQWSWSock.h"
#include "session/SessionShell.h"
#include "tests/host/session/SessionTestHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app::ui {

using namespace std::chrono_literals;

// The session layer's view of a connected work station with its own service socket, as the
// session cycle gives it.
class ConnectedShell : public session::SessionShell {
public:
    ConnectedShell()
    {
        // A datagram socket, in line with useTcp = false in the packet profile. SOCK_CLOEXEC keeps
        // programs started during a test from inheriting it.
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Zeroing the address leaves port 0, which lets the system pick a free port, so tests
        // running side by side do not collide.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof local);
    }
    // The shell owns the socket: the number handed out by serviceSocket() is valid only while the
    // shell exists.
    ~ConnectedShell() override { ::close(m_socket); }
    bool IsConnected() const override { return true; }
    int serviceSocket() const override { return m_socket; }

private:
    int m_socket = -1;
};

// A connected session whose packet requests go to the session test host.
class HostSession : public FrameSession {
public:
    HostSession(CMainFrame &frame, uint16_t port) : m_frame(frame), m_port(port) {}
    bool Connect() override
    {
        // The state change is posted, not made here: Connect returns before the frame has handled
        // it, so SetUp has to pump messages until the frame reports that it is connected.
        platform::postMessage(m_frame.id(), wm::WM_CHANGESTATE, 1);
        return true;
    }
    bool FinishConnection() override { return true; }
    std::string ProfileFile() const override { return {}; }
    bool SaveProfileAs(const std::string &) override { return false; }
    std::string HostName() const override { return "TESTHOST"; }
    std::optional<session::PacketProfile> PacketValues() const override
    {
        session::PacketProfile p;
        p.addressText = "127.0.0.1";
        p.serverName = "TESTHOST";
        // Both ports name the test host's port, which is known only at run time and comes in
        // through the constructor.
        p.port = p.lastUsedPort = m_port;
        p.useTcp = false;
        p.timeOut = 4;
        p.process = 77;
        return p;
    }

private:
    CMainFrame &m_frame;
    uint16_t m_port;
};

class ConnectedFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body does not run; frame is still null then,
        // but TearDown runs all the same.
        if (const std::string clash = stringTableClash(); !clash.empty())
            GTEST_SKIP() << "the program cannot start while its string tables clash: " << clash;
        // Set before InitInstance, so that the program has this factory from its start and makes
        // sessions that point at the test host.
        app.sessionFactory = [this](COrvexwsApp &, CMainFrame &owner) {
            return std::make_unique<HostSession>(owner, host.port());
        };
        ASSERT_TRUE(app.InitInstance({"orvexws", "/TIMEOUT=1"}));
        frame = app.mainFrame();
        platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kConnect);
        // Gives the posted state change up to 3 seconds to be handled. A failed assertion leaves
        // SetUp, and the steps below are not reached.
        ASSERT_EQ(platform::pumpUntil([&] { return frame->IsConnected(); }, 3s), platform::WaitResult::Done);
        ASSERT_TRUE(session::wsock().Setup());
        ASSERT_TRUE(session::wsock().QWS_WSAStartup());
        session::setSessionShell(&shell);
    }
    // Takes back the global pointer while the shell still exists; the fixture's members are
    // destroyed after this.
    void TearDown() override { session::setSessionShell(nullptr); }

    // Members are destroyed in reverse order, so the program goes first, while the host and the
    // shell it may use are still alive. Keep both declared before app.
    sessiontest::SessionTestHost host{std::chrono::seconds(30)};
    ConnectedShell shell;
    COrvexwsApp app;
    CMainFrame *frame = nullptr;
};

} // namespace app::ui
