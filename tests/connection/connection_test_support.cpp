// The shared pieces of the session cycle's tests.
#include "connection_test_support.h"

#include "session/CPacket.h"
#include "session/CQWSWSock.h"
#include "session/ServicePacket.h"
#include "session/SessionTrace.h"
#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/password_scrambler.h"
#include "connection/SessionSockets.h"

#include "platform/messagepump.h"

#include <QCoreApplication>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace cycletest {
const platform::MessageHandler FrameStandIn::kHandlers[] = {
    platform::handler<&FrameStandIn::onReceiveChar>(connection::WM_RECEIVECHAR),
};

FrameStandIn::FrameStandIn() : MessageTarget(kHandlers) {}

platform::LResult FrameStandIn::onReceiveChar(const platform::Message &m)
{
    ++readEvents;
    const int socket = int(m.wParam);
    if (!profile || socket != connection::cycleShell().serviceSocket())
        return 0;
    if (!session::CPacket::exchangeRunning())
        if (const auto packet = session::ReceiveServiceDatagram(socket, profile->m_ip, profile->m_wIPPort);
            packet && packet->isStop())
            stopsTaken.push_back(packet->stopMessage);
    session::wsock().WSAAsyncSelect(socket, id(), connection::WM_RECEIVECHAR, session::FD_READ);
    return 0;
}

int TestCycleShell::ask(const connection::Question &q)
{
    asked.push_back(q);
    if (onAsk)
        onAsk(q);
    if (auto it = answers.find(q.message); it != answers.end() && !it->second.empty()) {
        const int a = it->second.front();
        it->second.pop_front();
        return a;
    }
    return CycleShell::ask(q);
}

bool TestCycleShell::wasAsked(int message) const
{
    for (const auto &q : asked)
        if (q.message == message)
            return true;
    return false;
}

std::unique_ptr<session::crypt::CSimpleEncript> TestCycleShell::NewEncryptObj(int)
{
    if (!encryption)
        return nullptr;
    auto link = std::make_unique<session::crypt::CSimpleEncript>(linkSettings);
    if (prepareLink)
        prepareLink(*link);
    return link;
}

void CycleTest::SetUp()
{
    connection::setCycleShell(&shell);
    if (std::getenv("ORVEXWS_SESSION_TRACE")) {
        session::setTraceSwitch([] { return true; });
        session::setTraceSink([](std::string_view t) { std::fprintf(stderr, "%.*s", int(t.size()), t.data()); });
    }
    session::wsock().FreeDLL();
    ASSERT_TRUE(session::wsock().Setup());
    ASSERT_TRUE(session::wsock().QWS_WSAStartup());
    session::packetcanceled = false;
    session::CPacket::m_bTryEncript = false;
    profile.m_server = "CYCLEHOST";
    profile.m_ip = "127.0.0.1";
    profile.m_nTimeOut = 2;
    profile.m_strAccount = "ALICE";
    profile.m_strPassword = session::crypt::PasswordScrambler().ScramblePassword("secret");
    profile.m_instance = profile.m_oldinstance = 5;
    cycle = std::make_unique<connection::SessionCycle>(profile);
    shell.frame.profile = &profile;
    shell.statusProfile = &profile;
}

void CycleTest::TearDown()
{
    connection::CloseSessionSockets();
    session::CPacket::CloseSocket();
    host.reset();
    while (platform::peekAndPump()) {
    }
    connection::setCycleShell(nullptr);
}

void CycleTest::startHost(sessiontest::CycleTestHost::Options options)
{
    host = std::make_unique<sessiontest::CycleTestHost>(std::move(options));
    ASSERT_TRUE(host->started()) << host->startError();
    shell.qwindowsPort = host->port();
    profile.m_wIPPort = profile.m_wFileIPPort = host->port();
}

std::string CycleTest::readEmulation(const std::string &until, int ms)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
        platform::peekAndPump();
        const int s = shell.emulationSocket();
        if (s < 0)
            break;
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 5) == 1) {
            uint8_t buf[4096];
            const ssize_t n = ::recv(s, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0)
                break;
            session::crypt::CSimpleEncript *link = shell.encryptObj();
            if (!link || !link->IsEncrypting()) {
                got.append(reinterpret_cast<const char *>(buf), size_t(n));
                continue;
            }
            uint8_t plain[4096];
            for (long k = link->DecriptBuf({buf, size_t(n)}, plain); k != 0; k = link->DecriptBuf({}, plain)) {
                if (k < 0) {
                    linkError = link->linkError().message();
                    return got;
                }
                got.append(reinterpret_cast<const char *>(plain), size_t(k));
            }
        }
    }
    return got;
}

void CycleTest::sendEmulation(const std::string &text)
{
    if (session::crypt::CSimpleEncript *link = shell.encryptObj(); link && link->IsEncrypting()) {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(text.data()), text.size());
        ASSERT_EQ(link->Send(bytes), long(text.size())) << link->linkError().message();
        settle(0);
        for (int i = 0; i < 1000 && link->hasPendingOutput(); ++i) {
            ASSERT_TRUE(link->flushPending()) << link->linkError().message();
            settle(1);
        }
        ASSERT_FALSE(link->hasPendingOutput());
        return;
    }
    ASSERT_EQ(::send(shell.emulationSocket(), text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
}

bool CycleTest::waitForHostClose(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        platform::peekAndPump();
        const int s = shell.emulationSocket();
        if (s < 0)
            return true;
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 5) == 1) {
            char buf[512];
            const ssize_t n = ::recv(s, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN))
                return true;
        }
    }
    return false;
}

void CycleTest::settle(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        platform::peekAndPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace cycletest
