// 64 MiB over a pty pair with ZMODEM: our send to rz and our receive from sz, each measured
// against sz -> rz in the same run, and printed as a ratio of throughputs (>= 1.0 is as fast).
// Our engine takes the master end; rz and sz the slave end as the peers do on a host.
#include "Median.h"

#include "transfer/CZmodem.h"
#include "transfer/TtyLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr size_t kSize = 64u << 20;

struct Pty {
    Pty()
    {
        termios t{};
        cfmakeraw(&t);
        cfsetspeed(&t, B38400);
        if (openpty(&master, &slave, nullptr, &t, nullptr) != 0)
            std::exit(1);
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
    }
    ~Pty()
    {
        close(master);
        close(slave);
    }
    int master = -1, slave = -1;
};

pid_t spawn(const std::vector<std::string> &argv, int tty, const std::string &cwd)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, tty, 0);
    posix_spawn_file_actions_adddup2(&fa, tty, 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int reap(pid_t pid)
{
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class Quiet final : public transfer::ZmodemProgress {
public:
    void message(transfer::MessageKind, std::string_view) override {}
    void txLine(std::string_view) override {}
    void rxLine(std::string_view) override {}
    void protocol(std::string_view) override {}
    void blockLength(unsigned) override {}
    void newFile(std::string_view, uint64_t, int64_t, unsigned, unsigned) override {}
    void position(uint64_t) override {}
    void fileDone(uint64_t) override {}
    void skipped(std::string_view) override {}
    void finished(uint64_t, bool) override {}
};

class Accept final : public transfer::ZmodemHost {
public:
    bool pump() override { return true; }
    void beep() override {}
    transfer::OfferAnswer approve(const transfer::IncomingOffer &) override { return transfer::OfferAnswer::Accept; }
};

bool sameFile(const std::string &a, const std::string &b)
{
    return fs::file_size(a) == fs::file_size(b) &&
           std::equal(std::istreambuf_iterator<char>(std::ifstream(a, std::ios::binary).rdbuf()), {},
                      std::istreambuf_iterator<char>(std::ifstream(b, std::ios::binary).rdbuf()));
}

// Seconds for one run, with its result checked; the received file is removed afterwards.
double measure(const char *what, const std::string &received, const std::string &source,
               const std::function<bool()> &run)
{
    fs::remove(received);
    const auto start = Clock::now();
    bool ok = run();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok || !sameFile(source, received)) {
        std::fprintf(stderr, "bench_zmodem: %s did not deliver the file\n", what);
        std::exit(1);
    }
    fs::remove(received);
    std::printf("  %-22s %6.3f s  %7.1f MB/s\n", what, s, kSize / s / 1e6);
    return s;
}

} // namespace

int main()
{
    char dirTemplate[] = "/tmp/bench_zmodem.XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string src = dir + "/src", dst = dir + "/dst";
    fs::create_directories(src);
    fs::create_directories(dst);
    {
        std::vector<char> data(kSize);
        std::mt19937_64 g(42);
        for (size_t i = 0; i < kSize; i += 8) {
            uint64_t v = g();
            std::memcpy(&data[i], &v, 8);
        }
        std::ofstream(src + "/payload.bin", std::ios::binary).write(data.data(), long(data.size()));
    }
    const std::string source = src + "/payload.bin", received = dst + "/payload.bin";
    Quiet progress;
    Accept host;
    transfer::ZmodemSettings settings;
    settings.pcFolder = dst;

    std::printf("ZMODEM, 64 MiB over a pty pair\n");
    // Each of our runs is measured against lrzsz with every program at the same end of the pair
    // (the two directions of a pty are not equally fast).
    auto peers = [&](bool rzOnSlave) {
        return [&, rzOnSlave] {
            Pty pty;
            pid_t rz = spawn({"rz", "-y"}, rzOnSlave ? pty.slave : pty.master, dst);
            pid_t sz = spawn({"sz", source}, rzOnSlave ? pty.master : pty.slave, src);
            return reap(sz) == 0 && reap(rz) == 0;
        };
    };
    auto oursToRz = [&] {
        Pty pty;
        pid_t rz = spawn({"rz", "-y"}, pty.slave, dst);
        transfer::TtyLine line(pty.master);
        transfer::CZmodem engine(line, host, progress, settings);
        int r = engine.send({source});
        return reap(rz) == 0 && r == 0;
    };
    auto szToOurs = [&] {
        Pty pty;
        pid_t sz = spawn({"sz", source}, pty.slave, src);
        transfer::TtyLine line(pty.master);
        transfer::CZmodem engine(line, host, progress, settings);
        int r = engine.receive();
        return reap(sz) == 0 && r == 0;
    };
    // The median of five for each, interleaved, so a busy moment of the machine hits all alike.
    std::vector<double> peerSend, send, peerReceive, receive;
    for (int round = 0; round < 5; ++round) {
        peerSend.push_back(measure("sz (master) -> rz", received, source, peers(true)));
        send.push_back(measure("our send -> rz", received, source, oursToRz));
        peerReceive.push_back(measure("sz -> rz (master)", received, source, peers(false)));
        receive.push_back(measure("sz -> our receive", received, source, szToOurs));
    }
    std::printf("send    vs sz -> rz, medians of five: %.2fx\n", bench::median(peerSend) / bench::median(send));
    std::printf("receive vs sz -> rz, medians of five: %.2fx\n", bench::median(peerReceive) / bench::median(receive));
    fs::remove_all(dir);
    return 0;
}
