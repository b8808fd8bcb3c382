// One 165-byte request and its 165-byte answer (QDB_TRStatus) through the library, against
// the same exchange written by hand on a plain socket to the same test server, in the kept
// connection mode and with a connection per request. Prints library time / raw time.
#include "QdbTestServer.h"
#include "qdb_api.h"

#include "platform/bytes.h"

#include "FigureReporter.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Times the same status request through the library and through hand-written socket code, both
// against one test server in this process. The server starts at the first call, with its account
// added and recording off before anyone can connect, and is shared by all benchmarks until exit.
// Logins happen outside the timed loops; only the per-request variants time connecting and
// closing. The reporter gathers the times under the benchmarks' names, and main prints each
// library time over its raw peer's.
qdbtest::QdbTestServer &server()
{
    static auto s = [] {
        auto p = std::make_unique<qdbtest::QdbTestServer>(std::chrono::seconds(120));
        p->addAccount("demo", "secret");
        p->setRecording(false);
        return p;
    }();
    return *s;
}

// The raw peer: the protocol's packet built by hand, without the library.
std::vector<uint8_t> packet(int32_t funId, int32_t session, const std::vector<std::string> &args)
{
    // The fixed header takes 161 bytes and the arguments follow it: one argument of 4 bytes gives
    // the 165-byte request.
    size_t total = 161;
    for (const auto &a : args)
        total += a.size();
    std::vector<uint8_t> p(total, 0);
    std::memcpy(p.data(), "QDBServer", 9);
    platform::storeLe16(&p[9], 1);
    platform::storeLe16(&p[11], 3);
    platform::storeLe32(&p[16], uint32_t(funId));
    // The lengths start at byte 21 and the offsets at 85, so each table has room for 16 arguments;
    // a 17th length would overwrite the first offset.
    p[20] = uint8_t(args.size());
    uint32_t offset = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        platform::storeLe32(&p[21 + 4 * i], uint32_t(args[i].size()));
        // Offsets count from byte 161, not from the packet's start. The login's arguments of 5 and
        // 7 bytes get offsets 0 and 5, in a packet of 173 bytes.
        platform::storeLe32(&p[85 + 4 * i], offset);
        std::memcpy(&p[161 + offset], args[i].data(), args[i].size());
        offset += uint32_t(args[i].size());
    }
    platform::storeLe32(&p[149], uint32_t(total));
    platform::storeLe32(&p[153], uint32_t(session));
    platform::storeLe32(&p[157], 2001);
    return p;
}

int connectServer()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(server().port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Also catches a failed socket(): connect on -1 fails too.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        std::abort();
    return fd;
}

std::vector<uint8_t> roundTrip(int fd, const std::vector<uint8_t> &request)
{
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        std::abort();
    // Expects an answer exactly as long as the request. A shorter one would leave recv waiting,
    // and the rest of a longer one would be taken for the start of the next answer.
    std::vector<uint8_t> answer(request.size());
    for (size_t done = 0; done < answer.size();) {
        ssize_t n = ::recv(fd, answer.data() + done, answer.size() - done, 0);
        // TCP may deliver the answer in pieces, hence the loop; 0 means the server closed the
        // connection early.
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    return answer;
}

int32_t rawLogin(int fd)
{
    // The explicit lengths keep the closing zeros as part of the arguments. The session is -1
    // because the server has yet to give one; its answer brings the number at byte 153.
    auto answer = roundTrip(fd, packet(0, -1, {std::string("demo\0", 5), std::string("secret\0", 7)}));
    return int32_t(platform::loadLe32(&answer[153]));
}

void librarySession(int mode)
{
    // Host and mode are set before the login, and the first failure ends the program, so no figure
    // comes from a broken session.
    if (QDB_SelHost(server().host().c_str()) != QDB_OK || QDB_Connection(mode) != QDB_OK ||
        QDB_Init("demo", "secret") != QDB_OK)
        std::abort();
}

void BM_LibraryKeptConnection(benchmark::State &state)
{
    librarySession(1);
    int32_t status = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QDB_TRStatus(&status));
    QDB_Finish();
}

void BM_RawKeptConnection(benchmark::State &state)
{
    int fd = connectServer();
    // Logs in on the same connection and builds the packet once, so the loop times the exchange
    // alone.
    const auto request = packet(17, rawLogin(fd), {std::string(4, '\0')});
    for (auto _ : state)
        benchmark::DoNotOptimize(roundTrip(fd, request));
    ::close(fd);
}

void BM_LibraryConnectionPerRequest(benchmark::State &state)
{
    librarySession(0);
    int32_t status = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QDB_TRStatus(&status));
    QDB_Finish();
}

void BM_RawConnectionPerRequest(benchmark::State &state)
{
    int login = connectServer();
    // The session number is used on later connections, so it must stay valid after this one
    // closes.
    const auto request = packet(17, rawLogin(login), {std::string(4, '\0')});
    ::close(login);
    for (auto _ : state) {
        int fd = connectServer();
        benchmark::DoNotOptimize(roundTrip(fd, request));
        ::close(fd);
    }
}

// The names registered here are the keys main looks up; after a rename on one side only, that
// ratio is silently not printed.
BENCHMARK(BM_LibraryKeptConnection);
BENCHMARK(BM_RawKeptConnection);
BENCHMARK(BM_LibraryConnectionPerRequest);
BENCHMARK(BM_RawConnectionPerRequest);

} // namespace

int main(int argc, char **argv)
{
    bench::InitializeRepeated(argc, argv, 5);
    // The figure is each run's time per request.
    bench::FigureReporter reporter(
        [](const benchmark::BenchmarkReporter::Run &run) { return run.GetAdjustedRealTime(); });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *lib, const char *raw, const char *what) {
        // A benchmark left out by a filter has no ratio and prints nothing. When there is one, the
        // library's figure exists too. Times are in nanoseconds, the default unit: 25,000 against
        // a raw 20,000 prints 40000 requests/s and 1.25.
        if (const auto timeRatio = reporter.ratio(lib, raw))
            std::printf("qdb_api %s, medians of five: %.0f requests/s, %.2f x the time of a raw loopback exchange\n",
                        what, 1e9 / *reporter.figure(lib), *timeRatio);
    };
    ratio("BM_LibraryKeptConnection", "BM_RawKeptConnection", "kept connection");
    ratio("BM_LibraryConnectionPerRequest", "BM_RawConnectionPerRequest", "connection per request");
    benchmark::Shutdown();
}
