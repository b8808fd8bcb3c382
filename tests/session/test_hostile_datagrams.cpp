// UDP exchanges against the hostile peer: empty, short, lying-length and flooding datagrams
// from the server's port and from strangers, before the genuine answer or left over from
// before the exchange. Each exchange ends within its bound and takes the genuine answer.
#include "session_test_support.h"

#include "HostileUdpPeer.h"
#include "LowDescriptors.h"

#include "session/CQWSWSock.h"
#include "session/SessionRequests.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace session;
using namespace sessiontest;

namespace {

using Datagram = HostileUdpPeer::Datagram;
constexpr int16_t kWho = 100;
constexpr int kFromServer = -1, kStranger = 0;

class HostileDatagrams : public WireTest {
protected:
    void SetUp() override
    {
        WireTest::SetUp();
        p = profile();
        p.timeOut = 2; // one try of 2 seconds
        freshPeer();
    }
    void TearDown() override
    {
        peer.reset();
        WireTest::TearDown();
    }
    // A new peer and a new service socket, so that no case inherits what another left behind.
    void freshPeer()
    {
        peer = std::make_unique<HostileUdpPeer>();
        p.port = peer->port();
        closeServiceSocket();
        openServiceSocket();
    }
    static std::vector<uint8_t> genuine() { return HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer("GENUINE")); }
    uint16_t clientPort() const { return boundPort(shell.udpSocket); }

    std::unique_ptr<HostileUdpPeer> peer;
    PacketProfile p;
};

TEST_F(HostileDatagrams, TheGenuineAnswerIsTakenWhateverComesBeforeIt)
{
    struct Case {
        const char *what;
        std::vector<Datagram> before;
    };
    const Case cases[] = {
        {"an empty datagram", {{{}, kFromServer}}},
        {"empty datagrams from a stranger", {{{}, kStranger, 5}}},
        {"a header that announces more than it carries",
         {{HostileUdpPeer::lyingLength(kWho, 35, 4), kFromServer}}},
        {"a lying WHO header that would swallow the answer's header",
         {{HostileUdpPeer::lyingLength(kWho, 6, 0), kFromServer}}},
        {"three bytes", {{{100, 0, 0xCB}, kFromServer}}},
        {"an impostor's answer from another port",
         {{HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer("IMPOSTOR")), kStranger}}},
        // Spread out, so that the socket's receive buffer is not what drops the answer.
        {"a flood of answers from strangers",
         {{HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer("FLOOD")), kStranger, 150, std::chrono::milliseconds(1)}}},
        {"an empty datagram and a cut header", {{{}, kFromServer}, {{100, 0, 0xCB, 0x07, 35}, kFromServer}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshPeer();
        std::vector<Datagram> plan = c.before;
        plan.push_back({genuine(), kFromServer});
        peer->plan(kWho, plan);
        const auto start = std::chrono::steady_clock::now();
        CPacketWho who(&p, false);
        who.SetAskUser(false);
        EXPECT_TRUE(who.Do());
        EXPECT_EQ(who.name(), "GENUINE");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << "no try ran out";
    }
}

TEST_F(HostileDatagrams, DatagramsLeftFromBeforeTheExchangeAreFlushedPastAnEmptyOne)
{
    peer->plan(kWho, {{genuine(), kFromServer}});
    peer->sendTo(clientPort(), {});
    peer->sendTo(clientPort(), HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer("STALE")));
    settle(20);
    CPacketWho who(&p, false);
    who.SetAskUser(false);
    ASSERT_TRUE(who.Do());
    EXPECT_EQ(who.name(), "GENUINE") << "the stale answer behind the empty datagram was flushed";
}

// Once the socket has shown that the system stamps its datagrams, nothing is read away before
// a request: what waited from before it is told apart by its arrival time as the wait reads it.
TEST_F(HostileDatagrams, WhatArrivedBeforeTheRequestIsNotItsAnswer)
{
    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> waiting;
    };
    const Case cases[] = {
        {"a stale answer", {HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer("STALE"))}},
        {"an empty datagram with a stale answer behind it",
         {{}, HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer("STALE"))}},
        {"a stale error answer", {HostileUdpPeer::packet(-1, {})}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshPeer();
        // The first answers the socket reads may come before the system stamps them.
        for (int warmUp = 0; warmUp < 5 && wsock().stampedReads().setUp(shell.udpSocket) != StampedReads::State::On; ++warmUp) {
            peer->plan(kWho, {{genuine(), kFromServer}});
            CPacketWho first(&p, false);
            first.SetAskUser(false);
            ASSERT_TRUE(first.Do());
        }
        ASSERT_EQ(wsock().stampedReads().setUp(shell.udpSocket), StampedReads::State::On) << "the system stamps no datagram";
        // The kernel stamps a datagram as the send puts it in the socket.
        for (const std::vector<uint8_t> &d : c.waiting)
            peer->sendTo(clientPort(), d);
        peer->plan(kWho, {{genuine(), kFromServer}});
        CPacketWho who(&p, false);
        who.SetAskUser(false);
        ASSERT_TRUE(who.Do());
        EXPECT_EQ(who.name(), "GENUINE");
    }
}

// A socket made in the number of a closed one is not taken for it: its wait still ends.
TEST_F(HostileDatagrams, AWaitOnANewSocketInAClosedOnesNumberEndsAtItsTime)
{
    peer->plan(kWho, {{genuine(), kFromServer}});
    CPacketWho first(&p, false);
    first.SetAskUser(false);
    ASSERT_TRUE(first.Do());
    const int number = shell.udpSocket;
    closeServiceSocket();
    // Other threads take and free numbers meanwhile (the sanitizers' memory checks open and
    // close a pipe), so the closed one's number may not be the lowest free one: the lower ones
    // are held, and one made higher is made again, until the socket has the number.
    std::vector<int> held;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        openServiceSocket();
        if (shell.udpSocket == number || std::chrono::steady_clock::now() >= giveUp)
            break;
        if (shell.udpSocket < number)
            held.push_back(shell.udpSocket);
        else
            wsock().closesocket(shell.udpSocket);
        shell.udpSocket = -1;
    }
    for (int s : held)
        wsock().closesocket(s);
    ASSERT_EQ(shell.udpSocket, number);
    peer->plan(kWho, {});
    // A read that would wait for ever is freed after the bound, so that the case fails.
    std::promise<void> ended;
    std::thread watchdog([done = ended.get_future(), s = shell.udpSocket]() {
        if (done.wait_for(std::chrono::seconds(4)) == std::future_status::timeout)
            ::shutdown(s, SHUT_RD);
    });
    const auto start = std::chrono::steady_clock::now();
    CPacketWho who(&p, false);
    who.SetAskUser(false);
    EXPECT_FALSE(who.Do());
    const auto took = std::chrono::steady_clock::now() - start;
    ended.set_value();
    watchdog.join();
    EXPECT_LT(took, std::chrono::seconds(4)) << "one try of 2 seconds";
}

TEST_F(HostileDatagrams, ALyingDatagramAloneIsNoAnswer)
{
    shell.fake = true;
    peer->plan(kWho, {{HostileUdpPeer::lyingLength(kWho, 35, 20), kFromServer}});
    CPacketWho who(&p, false);
    who.SetAskUser(false);
    EXPECT_FALSE(who.Do());
    EXPECT_EQ(who.name(), "");
}

TEST_F(HostileDatagrams, AServiceConnectionNumberedPastFdSetSizeOpens)
{
    LowDescriptorsTaken low;
    ASSERT_TRUE(low.ok()) << "this process may not hold FD_SETSIZE descriptors";
    PacketProfile tcp = profile(true);
    CPacketWho who(&tcp, false);
    ASSERT_TRUE(who.Do());
    EXPECT_GE(CPacket::serviceSocket(), FD_SETSIZE);
    EXPECT_EQ(who.name(), "TESTHOST");
}

} // namespace
