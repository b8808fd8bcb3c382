// The server search: its layouts, the found list, direct WHO requests, host names, and the
// broadcast inside a network namespace of the test's own.
#include "connection_test_support.h"

#include "connection/CServers.h"
#include "connection/FoundServer.h"
#include "connection/HostResolver.h"
#include "connection/SessionSockets.h"

#include "platform/bytes.h"
#include "platform/messagepump.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace cycletest {
namespace {

using connection::FoundServer;
using connection::WhoAnswer;
using namespace std::chrono_literals;

// The record has fixed offsets, so the 30-character name is cut to 18 characters with a zero at
// offset 18, and the address always starts at 19. Numbers of two bytes are little-endian.
TEST(FoundServerRecord, LayoutAndTruncation)
{
    FoundServer s;
    s.name = "A-SERVER-NAME-OF-THIRTY-CHARS!";
    s.address = "192.168.100.200";
    s.port = 3299;
    s.mode = 0x42;
    s.kind = 3;
    s.availability = 1;
    s.version = 320;
    const std::vector<uint8_t> r = s.record();
    ASSERT_EQ(r.size(), FoundServer::kSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data())), "A-SERVER-NAME-OF-T");
    EXPECT_EQ(r[18], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data() + 19)), "192.168.100.200");
    EXPECT_EQ(platform::loadLe16(&r[38]), 3299);
    EXPECT_EQ(r[40], 0x42);
    EXPECT_EQ(r[41], 3);
    EXPECT_EQ(platform::loadLe16(&r[44]), 320);
    // Reading the record back gives the shortened name: what was cut while writing is gone.
    const auto back = FoundServer::fromRecord(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "A-SERVER-NAME-OF-T");
    EXPECT_FALSE(FoundServer::fromRecord(std::span(r).first(51)));
}

TEST(WhoDatagram, LayoutOfTheBroadcast)
{
    const std::vector<uint8_t> d = connection::BuildWhoDatagram(std::string(40, 'h'), 0x1234);
    // The length field at offset 4 counts only what follows the six header bytes: 6 + 39 = 45.
    ASSERT_EQ(d.size(), 45u);
    EXPECT_EQ(platform::loadLe16(&d[0]), 100);
    EXPECT_EQ(platform::loadLe16(&d[2]), 1995);
    EXPECT_EQ(platform::loadLe16(&d[4]), 39);
    // The 40 characters given are cut to 29, which puts the closing zero at 6 + 29 = 35.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&d[6])), std::string(29, 'h'));
    EXPECT_EQ(d[35], 0);
    EXPECT_EQ(platform::loadLe16(&d[41]), 320);
    EXPECT_EQ(platform::loadLe16(&d[43]), 0x1234);
}

TEST(WhoDatagram, OnlyWhoAnswersAreRead)
{
    // The header is command 100, the mark 0x07CB, which is 1995 as in the broadcast, and a length
    // of 35. All three are little-endian.
    std::vector<uint8_t> answer = {100, 0, 0xCB, 0x07, 35, 0};
    answer.resize(6 + 35);
    // The fill covers offsets 6 to 34, right up to the mode byte at 35. A reader that looked for a
    // terminator would run into the fields behind the name, so the length has to be limited.
    std::fill(answer.begin() + 6, answer.begin() + 6 + 29, 'N'); // no terminator: 28 characters count
    answer[35] = 0x40;
    answer[36] = 2;
    const auto who = connection::ParseWhoDatagram(answer);
    ASSERT_TRUE(who);
    EXPECT_EQ(who->name, std::string(28, 'N'));
    EXPECT_EQ(who->mode, 0x40);
    EXPECT_EQ(who->kind, 2);
    // This changes the mark from 0x07CB to 0x0700 and leaves the rest of the datagram valid.
    answer[2] = 0;
    EXPECT_FALSE(connection::ParseWhoDatagram(answer)) << "wrong mark";
    EXPECT_FALSE(connection::ParseWhoDatagram(std::span(answer).first(5))) << "short";
}

// With false the mask decides: its zero bits are set to one in the address. With true the network
// part follows from the address class and the mask is ignored, so it may even be 0.
TEST(BroadcastAddress, DirectedAndClassful)
{
    auto a = [](const char *t) { return inet_addr(t); };
    auto text = [](uint32_t v) { return connection::addressText(v); };
    EXPECT_EQ(text(connection::BroadcastAddress(a("10.1.2.3"), a("255.255.255.0"), false)), "10.1.2.255");
    // The third byte shows a mask that ends inside a byte: 240 leaves the low four bits free, and
    // 5 with those bits set is 15.
    EXPECT_EQ(text(connection::BroadcastAddress(a("172.16.5.4"), a("255.255.240.0"), false)), "172.16.15.255");
    // An address beginning with 10 is class A, so just the first byte is network, although the
    // mask passed in would keep three.
    EXPECT_EQ(text(connection::BroadcastAddress(a("10.1.2.3"), a("255.255.255.0"), true)), "10.255.255.255");
    EXPECT_EQ(text(connection::BroadcastAddress(a("172.16.5.4"), 0, true)), "172.16.255.255");
    EXPECT_EQ(text(connection::BroadcastAddress(a("192.168.7.9"), 0, true)), "192.168.7.255");
}

// Spaces around address and name are trimmed before comparing, so the first two calls give one
// record. The third differs in its port alone and gets a record of its own. Neither a profile nor
// interfaces are needed for adding.
TEST(FoundList, OneRecordPerAddressPortAndName)
{
    connection::CServers servers(nullptr, {});
    WhoAnswer w;
    w.name = "HOST ";
    servers.AddServer(" 10.0.0.1", 3299, w);
    servers.AddServer("10.0.0.1 ", 3299, w);
    servers.AddServer("10.0.0.1", 3256, w);
    ASSERT_EQ(servers.found().size(), 2u);
    EXPECT_EQ(servers.found()[0].name, "HOST");
    EXPECT_EQ(servers.found()[1].port, 3256);
}

TEST_F(CycleTest, SearchByAddressTakesOnlyTheNamedServer)
{
    startHost();
    ASSERT_TRUE(connection::SetServiceSocket(profile));
    connection::CServers servers(&profile, {});
    // The name is asked for in lower case, while the result carries the spelling the host answered
    // with.
    auto found = servers.FindServer("127.0.0.1", host->port(), "cyclehost", false, "");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "CYCLEHOST");
    EXPECT_EQ(found->address, "127.0.0.1");
    EXPECT_EQ(found->port, host->port());
    EXPECT_EQ(found->kind, 3);
    // The same host answers at the same address and port, but its name is not the one wanted, so
    // an answer alone is not enough.
    EXPECT_FALSE(servers.FindServer("127.0.0.1", host->port(), "OTHERHOST", false, ""));
}

TEST_F(CycleTest, SearchByHostName)
{
    startHost();
    ASSERT_TRUE(connection::SetServiceSocket(profile));
    connection::CServers servers(&profile, {});
    // No address is given, so it has to come from resolving the host name in the last argument.
    auto found = servers.FindServer("", host->port(), "CYCLEHOST", false, "localhost");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address, "127.0.0.1");
    // The top-level name invalid is reserved and never resolves, so this does not depend on the
    // network the test runs in.
    EXPECT_FALSE(connection::HostResolver::ResolveHostName("no-such-host.invalid"));
}

TEST_F(CycleTest, WholeCycleFindsTheServerByHostName)
{
    startHost();
    // Without an address in the profile, the cycle can reach the host only through the name set
    // next, which the DNS option lets it use.
    profile.m_ip.clear();
    profile.m_szHostURL = "localhost";
    shell.setExtOptions(connection::ext::kUseDnsProtocol);
    ASSERT_TRUE(cycle->CheckAndEstablishConnection(false, true, false, true));
    // The address found is written back to the profile.
    EXPECT_EQ(profile.m_ip, "127.0.0.1");
    EXPECT_NE(readEmulation("READY").find("READY"), std::string::npos);
}

// A pass's answer that came in after its pass still waits when the next pass starts: it is of
// the server list being replaced, and the new list holds only the new pass's servers.
TEST_F(CycleTest, ANewBrowsingPassListsOnlyItsOwnAnswers)
{
    constexpr int16_t WHO = 100;
    startHost({.name = "FIRSTPASS"});
    shell.interfaces = {{inet_addr("127.0.0.1"), 0xFFFFFFFF}}; // loopback's "broadcast" is itself
    connection::CServers servers(&profile, shell.interfaces);
    ASSERT_TRUE(servers.PollServers(false));
    // The first host must have received the request before it is taken away. Otherwise there might
    // be no late answer, and the test would pass without testing anything.
    ASSERT_TRUE(host->waitFor([&] { return host->count(WHO) > 0; }, 3s));
    host.reset(); // its thread ends once its answer is out, and it answers no more
    startHost({.name = "SECONDPASS"});
    // The same object is polled again, so its list and its socket carry over from the first pass
    // unless the new pass clears them.
    ASSERT_TRUE(servers.PollServers(false));
    const auto listed = [&](const std::string &name) {
        return std::any_of(servers.found().begin(), servers.found().end(),
                           [&](const FoundServer &s) { return s.name == name; });
    };
    // Answers are taken in while the message pump runs, so the wait has to pump and not merely
    // sleep.
    ASSERT_EQ(platform::pumpUntil([&] { return listed("SECONDPASS"); }, 3s), platform::WaitResult::Done);
    // The first pass's answer waited in the socket ahead of the second's.
    EXPECT_FALSE(listed("FIRSTPASS"));
    EXPECT_EQ(servers.found().size(), 1u);
}

// The broadcast runs only between two network namespaces this test makes, joined by a veth
// pair with addresses of its own; the machine's interfaces never see it.
class BroadcastNamespace {
public:
    // The process id in the names keeps test runs at the same time apart. The commands are
    // chained, so the first failure stops the rest and leaves m_ok false, and the order matters:
    // an interface needs its namespace, and an address needs its interface.
    BroadcastNamespace()
    {
        const std::string id = std::to_string(::getpid());
        m_client = "orvx-c" + id;
        m_host = "orvx-h" + id;
        // Linux allows 15 characters for an interface name. Three letters and at most eight digits
        // of the id stay within that.
        const std::string veth = "ovc" + id.substr(0, 8), peer = "ovh" + id.substr(0, 8);
        m_ok = run("ip netns add " + m_client) && run("ip netns add " + m_host) &&
               run("ip link add " + veth + " netns " + m_client + " type veth peer name " + peer + " netns " + m_host) &&
               run("ip -n " + m_client + " addr add 10.254.77.1/24 broadcast + dev " + veth) &&
               run("ip -n " + m_host + " addr add 10.254.77.2/24 broadcast + dev " + peer) &&
               run("ip -n " + m_client + " link set " + veth + " up") && run("ip -n " + m_host + " link set " + peer + " up") &&
               run("ip -n " + m_client + " link set lo up") && run("ip -n " + m_host + " link set lo up");
    }
    // Removing the namespaces takes the veth pair with them. The results are ignored because after
    // a failed set-up one or both may not exist.
    ~BroadcastNamespace()
    {
        run("ip netns del " + m_client);
        run("ip netns del " + m_host);
    }
    bool ok() const { return m_ok; }
    // Moves the calling thread into a namespace.
    static bool enter(const std::string &name)
    {
        // The ip tool keeps a named namespace as a file in this directory, and opening it gives
        // the handle setns needs.
        const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The change applies to the calling thread only, so the host's thread and the test's
        // thread can be in different namespaces.
        const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
        ::close(fd);
        return ok;
    }
    const std::string &client() const { return m_client; }
    const std::string &host() const { return m_host; }

private:
    // Success is an exit status of 0. The output is thrown away, so a machine without the tool or
    // the rights leads to a skipped test without noise.
    static bool run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
    std::string m_client, m_host;
    bool m_ok = false;
};

TEST_F(CycleTest, BroadcastFindsTheServerInsideATestNamespace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the broadcast test makes network namespaces, which needs root";
    BroadcastNamespace ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespaces with a veth pair could not be made here";
    sessiontest::CycleTestHost::Options options;
    options.address = "10.254.77.2";
    // A socket bound to a single address would not receive datagrams sent to the broadcast address
    // on Linux.
    options.bindAny = true;
    // This runs on the host's own thread, which has to enter its namespace before it can be
    // reached at 10.254.77.2.
    options.onThreadStart = [&] { BroadcastNamespace::enter(ns.host()); };
    startHost(options);
    // This process's thread runs the search inside the client namespace (each test runs in a
    // process of its own, so the rest of the run is not affected).
    ASSERT_TRUE(BroadcastNamespace::enter(ns.client()));
    shell.interfaces = {{inet_addr("10.254.77.1"), inet_addr("255.255.255.0")}};
    profile.m_ip = "10.254.77.99"; // no server there: the direct request fails first
    // The short time-out keeps the wait for the silent address brief.
    profile.m_nTimeOut = 1;
    ASSERT_TRUE(connection::SetServiceSocket(profile));
    connection::CServers servers(&profile, shell.broadcastInterfaces());
    auto found = servers.BCastFindServer(host->port(), "CYCLEHOST");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address, "10.254.77.2");
    EXPECT_EQ(found->port, host->port());
    EXPECT_FALSE(servers.BCastFindServer(host->port(), "")) << "without a name no server is taken";
    EXPECT_EQ(servers.found().size(), 1u) << "the answer is still listed";
}

} // namespace
} // namespace cycletest
