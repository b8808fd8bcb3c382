// Throughput of a 256 MiB host-to-PC transfer: the FTX engine's TCP file path (TCP_READ, then
// the raw stream into a local file) against a raw TCP copy of the same file's bytes into a
// local file on loopback, in the same run; prints the ratio of the throughputs.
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
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kFileSize = 256ull << 20;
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

void rawCopy(benchmark::State &state)
{
    const fs::path source = g_setup->files->pathOf(kHostName), target = g_setup->root / "raw.bin";
    for (auto _ : state) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        // The sender reads the file in the host's pieces; the receiver writes what arrives.
        std::thread sender([&] {
            const int c = ::accept(listener, nullptr, nullptr);
            const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
            std::vector<uint8_t> buf(256 * 1024);
            for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
                for (ssize_t at = 0; at < n;)
                    at += std::max<ssize_t>(0, ::send(c, buf.data() + at, size_t(n - at), MSG_NOSIGNAL));
            ::close(in);
            ::close(c);
        });
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<uint8_t> buf(16384);
        for (ssize_t n; (n = ::recv(s, buf.data(), buf.size(), 0)) > 0;)
            (void)!::write(out, buf.data(), size_t(n));
        ::fsync(out);
        ::close(out);
        ::close(s);
        sender.join();
        ::close(listener);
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
    bench::InitializeRepeated(argc, argv, 5);
    bench::FigureReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (const auto ratio = reporter.ratio("ftx/tcp-receive-256MiB", "raw/tcp-copy-256MiB"))
        std::printf("\nthroughput, FTX TCP file path / raw TCP copy, medians of five: %.2fx (%.0f / %.0f MiB/s, target >= 1.0x)\n",
                    *ratio, *reporter.figure("ftx/tcp-receive-256MiB") / (1 << 20),
                    *reporter.figure("raw/tcp-copy-256MiB") / (1 << 20));
    g_setup = nullptr;
    setup.host.reset();
    fs::remove_all(setup.root);
    return 0;
}
