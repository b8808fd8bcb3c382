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
        ::close(shell.udpSocket);
        shell.udpSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(shell.udpSocket, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
    }
    static std::vector<uint8_t> genuine() { return HostileUdpPeer::packet(kWho, HostileUdpPeer::whoAnswer("GENUINE")); }
    uint16_t clientPort() const { return GetSocketPort(wsock(), shell.udpSocket); }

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
