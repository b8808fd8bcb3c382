// The TCP service connection all packets share: one connection for many exchanges, its close
// event, hand-over, refusal, the encryption negotiation hook and the raw stream calls.
#include "session_test_support.h"

#include "session/SessionRequests.h"
#include "session/crypt/CSimpleEncript.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace session;
using namespace sessiontest;

namespace {

class ServiceConnection : public WireTest {
protected:
    PacketProfile p = {};
    void SetUp() override
    {
        WireTest::SetUp();
        p = profile(true);
        CPacket::s_negotiate = nullptr;
        CPacket::s_continueWithoutEncryption = false;
    }
    void TearDown() override
    {
        CPacket::s_negotiate = nullptr;
        WireTest::TearDown();
    }
};

TEST_F(ServiceConnection, ExchangesShareOneConnectionUntilTheHostClosesIt)
{
    CPacketWho first(&p, false);
    ASSERT_TRUE(first.Do());
    const SOCKET s = CPacket::serviceSocket();
    ASSERT_NE(s, INVALID_SOCKET);
    CPacketSize second(&p, {});
    ASSERT_TRUE(second.Do());
    EXPECT_EQ(CPacket::serviceSocket(), s);
    EXPECT_EQ(host->tcpConnections(), 1u);

    // The host closes: the close event reaches the frame, which closes the connection.
    shell.fake = true; // the close pause runs on the fake clock
    host->dropConnections();
    settle(100);
    EXPECT_EQ(shell.frame.closeEvents, 1);
    EXPECT_EQ(CPacket::serviceSocket(), INVALID_SOCKET);
    shell.fake = false;

    CPacketSize third(&p, {});
    ASSERT_TRUE(third.Do());
    EXPECT_EQ(host->tcpConnections(), 2u);
}

TEST_F(ServiceConnection, CloseWithoutConnectionDoesNotPause)
{
    shell.fake = true; // the close pause runs on the fake clock
    const uint64_t before = shell.fakeClock.nowMs();
    CPacket::CloseSocket();
    EXPECT_EQ(shell.fakeClock.nowMs(), before);
    // The exchange itself waits in real time, so a loaded machine cannot run its fake tries out.
    shell.fake = false;
    CPacketWho who(&p, false);
    ASSERT_TRUE(who.Do());
    shell.fake = true;
    const uint64_t open = shell.fakeClock.nowMs();
    CPacket::CloseSocket();
    EXPECT_GE(shell.fakeClock.nowMs() - open, 1000u);
}

TEST_F(ServiceConnection, DetachHandsOverTheConnection)
{
    shell.makeEncryption = true;
    CPacketStartDWM dwm(&p);
    ASSERT_TRUE(dwm.Do());
    const SOCKET s = CPacket::serviceSocket();
    std::unique_ptr<crypt::CSimpleEncript> link = CPacket::DetachEncrSocket();
    ASSERT_TRUE(link);
    EXPECT_EQ(CPacket::serviceSocket(), INVALID_SOCKET);
    // The next exchange opens its own connection; the handed-over one stays the caller's.
    CPacketSize size(&p, {});
    ASSERT_TRUE(size.Do());
    EXPECT_EQ(host->tcpConnections(), 2u);
    EXPECT_NE(CPacket::serviceSocket(), s);
    wsock().closesocket(s);
}

TEST_F(ServiceConnection, PlainEncryptionObjectPassesBytesThrough)
{
    shell.makeEncryption = true;
    Reaction r = Reaction::answer(SessionTestHost::defaultAnswer(WHO, {}));
    r.pieces = {3, 9};
    host->script(WHO, r);
    CPacketWho who(&p, false);
    ASSERT_TRUE(who.Do());
    EXPECT_EQ(who.name(), "TESTHOST");
    ASSERT_NE(CPacket::GetEncrSocket(CPacket::serviceSocket()), nullptr);
    EXPECT_FALSE(CPacket::GetEncrSocket(CPacket::serviceSocket())->IsEncrypting());
}

TEST_F(ServiceConnection, RefusedConnectionIsShownUnlessProbing)
{
    // A port nobody listens on: take one and let it go.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(probe, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(probe);
    p.port = ntohs(a.sin_port);

    shell.answers = {IDOK, IDCANCEL};
    CPacketWho who(&p, false);
    EXPECT_FALSE(who.Do());
    ASSERT_GE(shell.boxes.size(), 1u);
    EXPECT_NE(shell.boxes[0].find("Cannot connect to the server TESTHOST at 127.0.0.1:" + std::to_string(p.port)),
              std::string::npos)
        << shell.boxes[0];
    EXPECT_EQ(CPacket::serviceSocket(), INVALID_SOCKET);

    shell.boxes.clear();
    CPacketWho quick(&p, false);
    quick.SetQuickProbe(true);
    EXPECT_FALSE(quick.Do());
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(ServiceConnection, FailedNegotiationAsksAndNoKeepsTrying)
{
    int negotiations = 0;
    CPacket::s_negotiate = [&](CPacket &) {
        ++negotiations;
        return false;
    };
    CPacket::m_bTryEncript = true;
    shell.answers = {IDNO, IDCANCEL};
    CPacketWho refused(&p, false);
    EXPECT_FALSE(refused.Do());
    EXPECT_EQ(negotiations, 1);
    EXPECT_TRUE(CPacket::m_bTryEncript); // No: the next connection negotiates again
    EXPECT_EQ(CPacket::serviceSocket(), INVALID_SOCKET);

    shell.answers = {IDYES};
    CPacketWho plain(&p, false);
    EXPECT_TRUE(plain.Do());
    EXPECT_EQ(negotiations, 2);

    // STOP opens without negotiating.
    CPacket::CloseSocket();
    CPacketStop stop(&p);
    stop.Do();
    EXPECT_EQ(negotiations, 2);
    CPacket::m_bTryEncript = false;
}

} // namespace
