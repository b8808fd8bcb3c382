// Throughput of a 256 MiB host-to-PC transfer: the FTX engine's TCP file path (TCP_READ, then
// the raw stream into a local file, synced at its end) against two peers that do the same job
// the plain way, in the same run: a raw TCP copy on loopback with the same 256 KiB reads, the
// same early write-back and the same fsync, and socat receiving into a file (then synced).
// Prints the ratio of the throughputs to the better of the two.
#include "CycleTestHost.h"
#include "HostFileStore.h"

#include "transfer/CTransferFile.h"

#include "session/CQWSWSock.h"
#include "session/SessionShell.h"

#include "FigureReporter.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kFileSize = 256ull << 20;
// What the FTX path reads at a time and after how much it starts the write-back of what it
// wrote (transfer/FtxTcpPath.cpp, transfer/FtxLocalFile.cpp): the plain copy does the same.
constexpr size_t kReadPiece = 256 * 1024;
constexpr uint64_t kWritebackPiece = 8ull << 20;
constexpr const char *kHostName = "BENCH.BIN";

struct Setup {
    fs::path root;
    std::shared_ptr<sessiontest::HostFileStore> files;
    std::unique_ptr<sessiontest::CycleTestHost> host;
};
Setup *g_setup = nullptr;

void writeSource(const fs::path &file)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 g(1);
    std::vector<uint64_t> block(1 << 16);
    for (uint64_t done = 0; done < kFileSize; done += block.size() * 8) {
        for (auto &w : block)
            w = g();
        out.write(reinterpret_cast<const char *>(block.data()), std::streamsize(block.size() * 8));
    }
}

void ftxReceive(benchmark::State &state)
{
    session::PacketProfile profile;
    profile.addressText = "127.0.0.1";
    profile.port = g_setup->host->port();
    profile.useTcp = true;
    profile.timeOut = 10;
    profile.process = 1;
    transfer::FtxLink link;
    link.packet = profile;
    link.tcpFilePath = true;
    const fs::path target = g_setup->root / "ftx.bin";
    for (auto _ : state) {
        transfer::QuietTransferOwner owner(transfer::opt::kReplace | transfer::opt::kQuiet);
        transfer::CTransferFile engine(link, owner, kHostName, target.string(), transfer::CTransferFile::kReceive,
                                       transfer::TranslateMode::None, true);
        if (!engine.Transfer() || fs::file_size(target) != kFileSize) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
}

// A listening socket on 127.0.0.1 at a free port.
int listenOnLoopback(sockaddr_in &a)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    return listener;
}

// The host's side of the plain copies: the file in 256 KiB pieces onto the connection.
void sendFile(int connection, const fs::path &source)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> buf(kReadPiece);
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
        for (ssize_t at = 0; at < n;)
            at += std::max<ssize_t>(0, ::send(connection, buf.data() + at, size_t(n - at), MSG_NOSIGNAL));
    ::close(in);
    ::close(connection);
}

bool syncFile(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

void rawCopy(benchmark::State &state)
{
    const fs::path source = g_setup->files->pathOf(kHostName), target = g_setup->root / "raw.bin";
    for (auto _ : state) {
        sockaddr_in a;
        const int listener = listenOnLoopback(a);
        std::thread sender([&] { sendFile(::accept(listener, nullptr, nullptr), source); });
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<uint8_t> buf(kReadPiece);
        uint64_t written = 0, writebackFrom = 0;
        for (ssize_t n; (n = ::recv(s, buf.data(), buf.size(), 0)) > 0;) {
            (void)!::write(out, buf.data(), size_t(n));
            written += uint64_t(n);
            if (written - writebackFrom >= kWritebackPiece) {
                (void)::sync_file_range(out, off64_t(writebackFrom), off64_t(written - writebackFrom),
                                        SYNC_FILE_RANGE_WRITE);
                writebackFrom = written;
            }
        }
        ::fsync(out);
        ::close(out);
        ::close(s);
        sender.join();
        ::close(listener);
        if (written != kFileSize) {
            state.SkipWithError("the copy lost bytes");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
}

// socat -u TCP-LISTEN:<port>,bind=127.0.0.1 CREATE:<file>: the outside tool's copy, then synced.
void socatCopy(benchmark::State &state)
{
    const fs::path source = g_setup->files->pathOf(kHostName), target = g_setup->root / "socat.bin";
    for (auto _ : state) {
        sockaddr_in a;
        // A free port for socat: ours is closed just before socat takes it.
        ::close(listenOnLoopback(a));
        const std::string listen = "TCP-LISTEN:" + std::to_string(ntohs(a.sin_port)) + ",bind=127.0.0.1,reuseaddr";
        const std::string create = "CREATE:" + target.string();
        std::vector<char *> argv{const_cast<char *>("socat"), const_cast<char *>("-u"), const_cast<char *>(listen.c_str()),
                                 const_cast<char *>(create.c_str()), nullptr};
        fs::remove(target);
        pid_t pid = -1;
        if (::posix_spawnp(&pid, "socat", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("socat cannot be started");
            break;
        }
        // socat listens soon after its start: the connection is tried until it takes.
        int s = -1;
        for (int tries = 0; tries < 2000; ++tries) {
            s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
                break;
            ::close(s);
            s = -1;
            ::usleep(1000);
        }
        if (s < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            state.SkipWithError("socat did not listen");
            break;
        }
        sendFile(s, source);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !syncFile(target) || fs::file_size(target) != kFileSize) {
            state.SkipWithError("socat's copy failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
}

} // namespace

int main(int argc, char **argv)
{
    int qtArgc = 1;
    char name[] = "bench_ftx";
    char *qtArgv[] = {name, nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    std::string root = (fs::temp_directory_path() / "bench-ftxXXXXXX").string();
    if (!::mkdtemp(root.data()))
        return 1;
    Setup setup;
    setup.root = root;
    setup.files = std::make_shared<sessiontest::HostFileStore>(setup.root / "host");
    writeSource(setup.files->pathOf(kHostName));
    sessiontest::CycleTestHost::Options options;
    options.files = setup.files;
    options.lifetime = std::chrono::seconds(600);
    setup.host = std::make_unique<sessiontest::CycleTestHost>(options);
    g_setup = &setup;
    session::wsock().Setup();
    session::wsock().QWS_WSAStartup();
    benchmark::RegisterBenchmark("ftx/tcp-receive-256MiB", ftxReceive)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw/tcp-copy-256MiB", rawCopy)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("socat/tcp-copy-256MiB", socatCopy)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    bench::InitializeRepeated(argc, argv, 5);
    bench::FigureReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto mib = [&](const char *figure) { return reporter.figure(figure).value_or(0) / (1 << 20); };
    const double ftx = mib("ftx/tcp-receive-256MiB"), raw = mib("raw/tcp-copy-256MiB"), socat = mib("socat/tcp-copy-256MiB");
    std::printf("\nthroughput of a 256 MiB file from the host into a synced local file on loopback, medians of five:\n"
                "  FTX TCP file path (TCP_READ, 256 KiB reads, write-back, fsync)   %.0f MiB/s\n"
                "  raw TCP copy (the same reads, write-back and fsync)             %.0f MiB/s  ratio %.2fx\n"
                "  socat -u TCP-LISTEN CREATE:file, then fsync                     %.0f MiB/s  ratio %.2fx\n",
                ftx, raw, raw > 0 ? ftx / raw : 0, socat, socat > 0 ? ftx / socat : 0);
    if (const double best = std::max(raw, socat); best > 0)
        std::printf("FTX / the better plain copy: %.2fx (target >= 1.0x)\n", ftx / best);
    g_setup = nullptr;
    setup.host.reset();
    fs::remove_all(setup.root);
    return 0;
}
