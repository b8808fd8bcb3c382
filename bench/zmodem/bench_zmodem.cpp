// 64 MiB over a line of two ptys with ZMODEM: our send to rz and our receive from sz, each measured
// against sz -> rz in the same run, and printed as a ratio of throughputs (>= 1.0 is as fast).
// Our engine takes the master ends; rz and sz the slave ends as the peers do on a host.
#include "Median.h"

#include "transfer/CZmodem.h"
#include "transfer/TtyLine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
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

// A line of two ptys, one a direction, as a serial line has two wires: lrzsz flushes its tty as
// it exits, which on one pty would also drop the last bytes it wrote (sz's "OO", which rz then
// waits 30 s for). The master ends stand for our side, the slave ends for the host's.
struct TwoWires {
    Pty down, up; // down: our side writes, the host's side reads; up the other way
    int ourInput() const { return up.master; }
    int ourOutput() const { return down.master; }
    int hostInput() const { return down.slave; }
    int hostOutput() const { return up.slave; }
};

// Our engine on the master ends of both wires.
class TwoWireLine final : public transfer::SerialLine {
public:
    explicit TwoWireLine(const TwoWires &w) : m_in(w.ourInput()), m_out(w.ourOutput()) {}
    int read(uint8_t *buf, size_t max, int timeoutMs) override { return m_in.read(buf, max, timeoutMs); }
    bool write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing) override
    {
        return m_out.write(data, timeoutMs, keepGoing);
    }
    void purge() override { m_in.purge(); }
    uint32_t speed() const override { return m_in.speed(); }

private:
    transfer::TtyLine m_in, m_out;
};

pid_t spawn(const std::vector<std::string> &argv, int input, int output, const std::string &cwd)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, input, 0);
    posix_spawn_file_actions_adddup2(&fa, output, 1);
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

// A run that waited for a time-out (a lost answer) takes seconds more than the line needs; its
// figure says nothing of the throughput, so it is counted as a stall and left out of the median.
// Load moves a run by tens of percent, a time-out by whole multiples of the fastest run.
struct Runs {
    const char *what;
    std::vector<double> seconds;

    bool stalled(double s) const { return s > 3 * *std::min_element(seconds.begin(), seconds.end()); }
    std::vector<double> steady() const
    {
        std::vector<double> kept;
        std::copy_if(seconds.begin(), seconds.end(), std::back_inserter(kept), [this](double s) { return !stalled(s); });
        return kept;
    }
    void reportStalls() const
    {
        const size_t n = seconds.size() - steady().size();
        if (n == 0) {
            std::printf("  %s: no run stalled\n", what);
            return;
        }
        std::printf("  %s stalled in %zu of %zu runs:", what, n, seconds.size());
        for (double s : seconds)
            if (stalled(s))
                std::printf(" %.3f s", s);
        std::printf("\n");
    }
};

// Our median against the peer's, each over its runs that did not stall.
void compare(const char *direction, const Runs &peer, const Runs &ours)
{
    const std::vector<double> p = peer.steady(), o = ours.steady();
    std::printf("%s vs sz -> rz, medians of %zu and %zu runs that did not stall: %.2fx\n", direction, p.size(),
                o.size(), bench::median(p) / bench::median(o));
    peer.reportStalls();
    ours.reportStalls();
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

    std::printf("ZMODEM, 64 MiB over a line of two ptys\n");
    // Each of our runs is measured against lrzsz with every program at the same ends of the
    // wires (the two directions of a pty are not equally fast): the program in our engine's
    // place takes the master ends.
    auto peers = [&] {
        TwoWires w;
        pid_t sz = spawn({"sz", source}, w.ourInput(), w.ourOutput(), src);
        pid_t rz = spawn({"rz", "-y"}, w.hostInput(), w.hostOutput(), dst);
        return reap(sz) == 0 && reap(rz) == 0;
    };
    auto peersBack = [&] {
        TwoWires w;
        pid_t rz = spawn({"rz", "-y"}, w.ourInput(), w.ourOutput(), dst);
        pid_t sz = spawn({"sz", source}, w.hostInput(), w.hostOutput(), src);
        return reap(sz) == 0 && reap(rz) == 0;
    };
    auto oursToRz = [&] {
        TwoWires w;
        pid_t rz = spawn({"rz", "-y"}, w.hostInput(), w.hostOutput(), dst);
        TwoWireLine line(w);
        transfer::CZmodem engine(line, host, progress, settings);
        int r = engine.send({source});
        return reap(rz) == 0 && r == 0;
    };
    auto szToOurs = [&] {
        TwoWires w;
        pid_t sz = spawn({"sz", source}, w.hostInput(), w.hostOutput(), src);
        TwoWireLine line(w);
        transfer::CZmodem engine(line, host, progress, settings);
        int r = engine.receive();
        return reap(sz) == 0 && r == 0;
    };
    // Five of each, interleaved, so a busy moment of the machine hits all alike.
    Runs peerSend{"sz (master) -> rz", {}}, send{"our send -> rz", {}}, peerReceive{"sz -> rz (master)", {}},
        receive{"sz -> our receive", {}};
    for (int round = 0; round < 5; ++round) {
        peerSend.seconds.push_back(measure(peerSend.what, received, source, peers));
        send.seconds.push_back(measure(send.what, received, source, oursToRz));
        peerReceive.seconds.push_back(measure(peerReceive.what, received, source, peersBack));
        receive.seconds.push_back(measure(receive.what, received, source, szToOurs));
    }
    compare("send   ", peerSend, send);
    compare("receive", peerReceive, receive);
    fs::remove_all(dir);
    return 0;
}
