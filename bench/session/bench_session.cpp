// WHO request/answer round trips on loopback against the session test host: the packet
// layer's exchange (CPacketWho::Do over UDP) against a raw UDP ping-pong of the same request
// and answer bytes to the same server, in the same run; prints the ratio of round trips.
// The raw peer's socket is set up as the program's service socket is (blocking, a receive
// time-out of 10 ms, the kernel's software receive stamps) and its reads take the sender and
// the stamp with the datagram, so both sides pay the same kernel work per datagram and the
// ratio is the packet layer's own.
#include "SessionTestHost.h"

#include "session/CQWSWSock.h"
#include "session/SessionRequests.h"
#include "session/SessionShell.h"

#include "FigureReporter.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <linux/net_tstamp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

sessiontest::SessionTestHost *g_host = nullptr;

class BenchShell : public session::SessionShell {
public:
    int udp = -1;
    int serviceSocket() const override { return udp; }
};

sockaddr_in loopbackAnyPort()
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int loopbackUdp()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopbackAnyPort();
    ::bind(s, reinterpret_cast<const sockaddr *>(&a), sizeof a);
    return s;
}

void packetRoundTrips(benchmark::State &state)
{
    BenchShell shell;
    session::setSessionShell(&shell);
    // The program's service socket comes from the socket layer, which knows how it is set up.
    session::CQWSWSock &ws = session::wsock();
    shell.udp = ws.socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in local = loopbackAnyPort();
    ws.bind(shell.udp, reinterpret_cast<const sockaddr *>(&local), sizeof local);
    session::PacketProfile profile;
    profile.addressText = "127.0.0.1";
    profile.port = g_host->port();
    profile.clientName = "BENCH";
    for (auto _ : state) {
        session::CPacketWho who(&profile, false);
        if (!who.Do()) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(who.name());
    }
    state.counters["round_trips"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    ws.closesocket(shell.udp);
    session::setSessionShell(nullptr);
}

// The service socket's options: a receive time-out bounds every wait, and the kernel stamps
// each datagram it takes in.
void likeServiceSocket(int s)
{
    const timeval wait{0, 10000};
    const int stamps = SOF_TIMESTAMPING_RX_SOFTWARE | SOF_TIMESTAMPING_SOFTWARE;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(s, SOL_SOCKET, SO_TIMESTAMPING, &stamps, sizeof stamps);
}

void rawRoundTrips(benchmark::State &state)
{
    const int s = loopbackUdp();
    likeServiceSocket(s);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(g_host->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The same WHO request the packet layer sends: header and 39 data bytes.
    std::vector<uint8_t> request = sessiontest::Record(6 + 39).u16(0, 100).u16(2, 1995).u16(4, 39).text(6, "BENCH");
    uint8_t answer[128];
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(timespec))];
    for (auto _ : state) {
        ::sendto(s, request.data(), request.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        sockaddr_in from{};
        iovec piece{answer, sizeof answer};
        msghdr m{};
        m.msg_name = &from;
        m.msg_namelen = sizeof from;
        m.msg_iov = &piece;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(s, &m, 0);
        if (n < 0 || from.sin_port != to.sin_port) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(n);
    }
    state.counters["round_trips"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    ::close(s);
}

} // namespace

int main(int argc, char **argv)
{
    int qtArgc = 1;
    char name[] = "bench_session";
    char *qtArgv[] = {name, nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    sessiontest::SessionTestHost host(std::chrono::seconds(300));
    g_host = &host;
    session::wsock().Setup();
    session::wsock().QWS_WSAStartup();

    benchmark::RegisterBenchmark("packet/who-udp", packetRoundTrips)->UseRealTime();
    benchmark::RegisterBenchmark("raw/udp-ping-pong", rawRoundTrips)->UseRealTime();
    bench::InitializeRepeated(argc, argv, 5);
    bench::FigureReporter reporter("round_trips");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (const auto ratio = reporter.ratio("packet/who-udp", "raw/udp-ping-pong"))
        std::printf("\nround trips per second, packet layer / raw UDP ping-pong, medians of five: %.2fx (%.0f / %.0f)\n",
                    *ratio, *reporter.figure("packet/who-udp"), *reporter.figure("raw/udp-ping-pong"));
    g_host = nullptr;
    return 0;
}
