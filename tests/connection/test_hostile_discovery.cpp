// The server search against the hostile UDP peer. The broadcast goes out on a loopback
// "interface" whose mask covers only 127.0.0.1, so its directed broadcast address is the peer's
// own address: nothing leaves the machine. Empty, short, lying and flooding datagrams come
// before the genuine answer; the search ends within its bound, the user's cancel ends it, and
// an answer from a place the profile does not know is confirmed before the account goes there.
#include "connection_test_support.h"

#include "HostileUdpPeer.h"
#include "LowDescriptors.h"

#include "connection/CServers.h"
#include "session/CPacket.h"
#include "connection/CycleMessages.h"
#include "connection/SessionSockets.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace cycletest {
namespace {

using sessiontest::HostileUdpPeer;
using Datagram = HostileUdpPeer::Datagram;
namespace msg = connection::msg;
using session::IDYES;

constexpr int16_t kWho = 100;
constexpr int kFromServer = -1, kStranger = 0;

// Lets time pass only while the code under test waits.
class WaitClock final : public session::Clock {
public:
    uint64_t nowMs() override { return now; }
    void idle(std::chrono::milliseconds slice, int) override { now += uint64_t(std::max<int64_t>(slice.count(), 1)); }
    uint64_t now = 80'000;
};

class HostileDiscovery : public CycleTest {
protected:
    void SetUp() override
    {
        CycleTest::SetUp();
        peer = std::make_unique<HostileUdpPeer>();
        shell.interfaces = {{htonl(INADDR_LOOPBACK), 0xFFFFFFFF}};
        shell.qwindowsPort = peer->port();
        profile.m_server = "GENUINE";
        profile.m_wIPPort = profile.m_wFileIPPort = peer->port();
        // Code that never ends on its own is stopped here rather than by the test's time-out.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        shell.onPump = [giveUp] {
            if (std::chrono::steady_clock::now() > giveUp)
                session::packetcanceled = true;
        };
    }
    void TearDown() override
    {
        shell.onPump = nullptr;
        peer.reset();
        CycleTest::TearDown();
    }
    static std::vector<uint8_t> answerOf(const std::string &name)
    {
        return HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer(name));
    }
    size_t whoRequests() const
    {
        const auto c = peer->commands();
        return size_t(std::count(c.begin(), c.end(), kWho));
    }

    std::unique_ptr<HostileUdpPeer> peer;
};

TEST_F(HostileDiscovery, TheBroadcastReadsEveryDatagramAndTakesTheNamedServer)
{
    // Few enough copies that the socket's 16 KB receive buffer holds them all at once.
    peer->plan(kWho, {
                         {{100, 0, 0xCB}, kFromServer},
                         {{}, kFromServer},
                         {HostileUdpPeer::lyingLength(kWho, 35, 2), kFromServer},
                         {{}, kStranger, 5},
                         {answerOf("OTHER-A"), kFromServer, 5},
                         {answerOf("OTHER-B"), kStranger + 1, 5},
                         {answerOf("GENUINE"), kFromServer},
                     });
    connection::CServers servers(&profile, shell.broadcastInterfaces());
    const auto start = std::chrono::steady_clock::now();
    const auto found = servers.BCastFindServer(peer->port(), "genuine");
    ASSERT_TRUE(found) << "the search gave up";
    EXPECT_EQ(found->name, "GENUINE");
    EXPECT_EQ(found->address, "127.0.0.1");
    EXPECT_EQ(found->port, peer->port());
    EXPECT_EQ(servers.found().size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(session::packetcanceled);
}

TEST_F(HostileDiscovery, AFloodOfOtherServersCannotHoldTheSearchPastTheTimeOut)
{
    profile.m_nTimeOut = 1;
    // Four seconds of answers under other names, 10 ms apart.
    peer->plan(kWho, {{answerOf("OTHER"), kStranger, 400, std::chrono::milliseconds(10)}});
    connection::CServers servers(&profile, shell.broadcastInterfaces());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(servers.BCastFindServer(peer->port(), "GENUINE"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_FALSE(session::packetcanceled) << "the search ended by its own bound";
    ASSERT_FALSE(servers.found().empty());
    EXPECT_EQ(servers.found().front().name, "OTHER");
    EXPECT_EQ(shell.searchTexts, std::vector<std::string>{"Searching the local networks for the server..."});
    EXPECT_EQ(shell.searchesOpen, 0) << "the wait ends with the search";
    // A search that cannot send ends its wait too.
    connection::CServers none(&profile, {});
    EXPECT_FALSE(none.BCastFindServer(peer->port(), "GENUINE"));
    EXPECT_EQ(shell.searchTexts.size(), 2u);
    EXPECT_EQ(shell.searchesOpen, 0);
}

TEST_F(HostileDiscovery, TheSearchAtAnAddressIsOneQuickTryAndTheBroadcastIsAsked)
{
    WaitClock clock;
    shell.testClock = &clock;
    profile.m_nTimeOut = 32; // 16 tries of 2 seconds for an ordinary WHO
    ASSERT_TRUE(connection::SetServiceSocket(profile));
    connection::CServers servers(&profile, shell.broadcastInterfaces());
    const uint64_t start = clock.now;
    EXPECT_FALSE(servers.FindServer("127.0.0.1", peer->port(), "GENUINE", false, ""));
    EXPECT_LE(clock.now - start, 6000u) << "one try of five seconds";
    EXPECT_TRUE(shell.wasAsked(msg::kSearchLocalNetworks));
    settle(50);
    EXPECT_EQ(whoRequests(), 1u) << "no broadcast without the user's yes";
    shell.testClock = nullptr;
}

// The preferred port where nothing answers costs its short try, with a count-down of its own,
// then the profile's port gets the try of an address.
TEST_F(HostileDiscovery, APreferredPortWhereNothingAnswersCostsTwoSeconds)
{
    WaitClock clock;
    shell.testClock = &clock;
    HostileUdpPeer silentProfilePort;
    shell.answers[msg::kSearchLocalNetworks] = {session::IDNO};
    ASSERT_TRUE(connection::SetServiceSocket(profile));
    connection::CServers servers(&profile, shell.broadcastInterfaces());
    shell.openProgressBox(128, {});
    shell.boxCountDowns.clear();
    const uint64_t start = clock.now;
    EXPECT_FALSE(servers.FindServer("127.0.0.1", silentProfilePort.port(), "GENUINE", true, ""));
    shell.closeProgressBox();
    shell.testClock = nullptr;
    EXPECT_LE(clock.now - start, 7500u) << "two seconds at the preferred port, five at the profile's";
    ASSERT_FALSE(shell.boxCountDowns.empty());
    EXPECT_EQ(shell.boxCountDowns.front(), "2 seconds left");
}

// The first connection of a fresh configuration, the Q-Windows server preferred: its port is
// tried first and quietly (here another server answers there), then the profile's own port; the
// search of the local networks is offered only when that fails too, naming the profile's port.
TEST_F(HostileDiscovery, ThePreferredPortIsTriedQuietlyAndTheSearchIsOfferedForTheProfilesPort)
{
    peer->plan(kWho, {{answerOf("OTHER"), kFromServer}});
    for (const bool profileServerAnswers : {true, false}) {
        SCOPED_TRACE(profileServerAnswers ? "the profile's server answers" : "nothing answers as the server");
        HostileUdpPeer elsewhere;
        elsewhere.plan(kWho, {{answerOf("SOMEONE-ELSE"), kFromServer}});
        if (profileServerAnswers) {
            startHost();
            profile.m_server = "CYCLEHOST";
        } else {
            profile.m_server = "GENUINE";
            profile.m_wIPPort = profile.m_wFileIPPort = elsewhere.port();
        }
        profile.m_ip = "127.0.0.1";
        shell.qwindowsPort = peer->port();
        shell.setExtOptions(connection::ext::kAskQWindowsPreferred);
        shell.asked.clear();
        shell.answers[msg::kQWindowsPreferred] = {IDYES};
        shell.answers[msg::kSearchLocalNetworks] = {session::IDNO};
        const size_t preferredTries = whoRequests();
        EXPECT_EQ(cycle->CheckAndEstablishConnection(false, true, true, true), profileServerAnswers);
        ASSERT_TRUE(shell.wasAsked(msg::kQWindowsPreferred));
        ASSERT_TRUE(peer->waitAnswered(std::chrono::seconds(2)));
        EXPECT_EQ(whoRequests() - preferredTries, 1u) << "the preferred port is tried once";
        std::vector<std::string> searches;
        for (const auto &q : shell.asked)
            if (q.message == msg::kSearchLocalNetworks)
                searches.push_back(q.text);
        if (profileServerAnswers) {
            EXPECT_TRUE(searches.empty()) << "asked to search although the profile's server answered";
        } else {
            ASSERT_EQ(searches.size(), 1u) << "one offer, after both ports";
            EXPECT_NE(searches[0].find(std::to_string(elsewhere.port())), std::string::npos) << searches[0];
            EXPECT_EQ(searches[0].find(std::to_string(peer->port())), std::string::npos) << searches[0];
        }
        connection::CloseSessionSockets();
        session::CPacket::CloseSocket();
        profile.m_process = 0;
        host.reset();
    }
}

// While the broadcast waits, the attempt's box says so too, not only the status bar.
TEST_F(HostileDiscovery, TheSearchSaysWhyItWaitsInTheAttemptsBox)
{
    shell.openProgressBox(128, {});
    connection::CServers none(&profile, {});
    EXPECT_FALSE(none.BCastFindServer(peer->port(), "GENUINE"));
    EXPECT_EQ(shell.boxCountDowns, std::vector<std::string>{"Searching the local networks for the server..."});
    shell.closeProgressBox();
}

TEST_F(HostileDiscovery, ACancelDuringTheSearchAtAnAddressEndsTheWholeSearch)
{
    ASSERT_TRUE(connection::SetServiceSocket(profile));
    shell.answers[msg::kSearchLocalNetworks] = {IDYES};
    shell.onCountDown = [](const std::string &) { session::packetcanceled = true; };
    connection::CServers servers(&profile, shell.broadcastInterfaces());
    EXPECT_FALSE(servers.FindServer("127.0.0.1", peer->port(), "GENUINE", false, ""));
    EXPECT_TRUE(session::packetcanceled) << "the user's cancel is kept for the attempt";
    EXPECT_FALSE(shell.wasAsked(msg::kSearchLocalNetworks));
    settle(50);
    EXPECT_EQ(whoRequests(), 1u) << "no broadcast after a cancel";
    shell.onCountDown = nullptr;
}

TEST_F(HostileDiscovery, AServerFoundElsewhereByBroadcastIsConfirmedBeforeTheAccountGoesThere)
{
    // At the profile's port another server answers; the named one answers from another port,
    // which the direct request drops as not the server's and the broadcast takes.
    const auto dir = std::filesystem::temp_directory_path() / ("orvx-found-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    profile.m_strProfileFile = (dir / "p.QPF").string();
    profile.m_profileip = profile.m_ip;
    profile.m_profileserver = profile.m_server;
    peer->plan(kWho, {{answerOf("SOMEONE-ELSE"), kFromServer}, {answerOf("GENUINE"), kStranger}});
    shell.answers[msg::kSearchLocalNetworks] = {IDYES};
    const uint16_t stored = profile.m_wFileIPPort;

    EXPECT_FALSE(cycle->CheckAndEstablishConnection(false, true, false, true));
    const auto q = std::find_if(shell.asked.begin(), shell.asked.end(),
                                [](const auto &a) { return a.message == msg::kConfirmFoundLocation; });
    ASSERT_NE(q, shell.asked.end()) << "the new place was not shown to the user";
    EXPECT_NE(q->text.find("127.0.0.1:" + std::to_string(peer->strangerPort(kStranger))), std::string::npos) << q->text;
    EXPECT_EQ(profile.m_wFileIPPort, stored);
    EXPECT_EQ(profile.m_wIPPort, stored);
    EXPECT_FALSE(std::filesystem::exists(profile.m_strProfileFile)) << "nothing was stored";
    settle(50);
    const auto c = peer->commands();
    EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](int16_t command) { return command == kWho; }));
    std::filesystem::remove_all(dir);
}

TEST_F(HostileDiscovery, TheBroadcastWaitWatchesSocketsNumberedPastFdSetSize)
{
    sessiontest::LowDescriptorsTaken low;
    ASSERT_TRUE(low.ok()) << "this process may not hold FD_SETSIZE descriptors";
    peer->plan(kWho, {{{}, kFromServer}, {answerOf("GENUINE"), kFromServer}});
    connection::CServers servers(&profile, shell.broadcastInterfaces());
    const auto found = servers.BCastFindServer(peer->port(), "GENUINE");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->port, peer->port());
}

} // namespace
} // namespace cycletest
