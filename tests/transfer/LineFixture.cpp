/*
 * Joins pty pairs by a thread that spoils the bytes in transit, and starts and reaps the programs
 * that talk over them. The thread reads a master, runs the bytes through the noise into a queue
 * for that direction, and writes the queue to the opposite master. One mutex guards the queues and
 * logs, so a test can read the counts while bytes flow. The file helpers supply repeatable data
 * and empty folders.
 */
#include "LineFixture.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace transfer::test {

PtyPair::PtyPair()
{
    termios t{};
    // On the zeroed struct this also sets VMIN to 1, so a blocking read of the slave waits for a
    // byte instead of returning at once with none.
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL | CS8;
    cfsetspeed(&t, B38400);
    if (openpty(&master, &slave, nullptr, &t, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // Close-on-exec keeps these ends out of spawned peers; a peer gets its tty only as the
    // duplicates on descriptors 0 and 1, which stay open across exec.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair()
{
    ::close(master);
    ::close(slave);
}

NoiseRelay::NoiseRelay(uint64_t seed, Noise towardPeer, Noise towardUs)
{
    m_toPeer.noise = towardPeer;
    // Seed 3 gives 7 here and 8 for the other direction, seed 4 gives 9 and 10, so neighbouring
    // seeds share no starting state.
    m_toPeer.rng = seed * 2 + 1;
    m_toUs.noise = towardUs;
    m_toUs.rng = seed * 2 + 2;
    for (int fd : {m_us.master, m_peer.master, m_peerOut.master})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

NoiseRelay::~NoiseRelay()
{
    // The thread must be joined before the pty pairs are destroyed, as it uses their masters until
    // it ends.
    m_stop = true;
    m_thread.join();
}

DirectionLog NoiseRelay::towardPeer() const
{
    std::lock_guard lock(m_mutex);
    return m_toPeer.log;
}

DirectionLog NoiseRelay::towardUs() const
{
    std::lock_guard lock(m_mutex);
    return m_toUs.log;
}

std::string NoiseRelay::describe() const
{
    std::lock_guard lock(m_mutex);
    std::ostringstream s;
    for (auto [name, d] : {std::pair{"to peer", &m_toPeer}, std::pair{"to us", &m_toUs}})
        s << name << ": " << d->log.bytes << " bytes, " << d->log.flipped << " flipped, "
          << d->log.dropped << " dropped, " << d->log.duplicated << " duplicated, "
          << d->log.injected << " injected, " << d->log.stalls << " stalls, " << d->log.zrpos
          << " ZRPOS, " << d->log.naks << " NAK\n";
    return s.str();
}

// Draws from 0 to 999999, so a rate of 0 never strikes and a rate of 1000000 always does.
uint32_t NoiseRelay::next(Direction &d)
{
    // splitmix64: the same seed spoils the same bytes on every run.
    uint64_t z = (d.rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) % 1000000);
}

void NoiseRelay::pass(Direction &d, const uint8_t *buf, size_t n)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = buf[i];
        int64_t at = int64_t(d.log.bytes++);
        // Resend requests as they travel, before any spoiling: "*" ZDLE "B09" and NAK.
        d.scan = d.scan << 8 | c;
        // The low 24 bits are the last three bytes, kept between calls, so a request split over
        // two reads is still counted.
        if ((d.scan & 0xFFFFFF) == ('B' << 16 | '0' << 8 | '9'))
            ++d.log.zrpos;
        if (c == 0x15)
            ++d.log.naks;
        if (at == d.noise.stallAt) {
            // Reading goes on during a stall; run() only holds the queue back, including earlier
            // bytes that are not yet written.
            d.stalledUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(d.noise.stallMs);
            ++d.log.stalls;
        }
        const Noise &z = d.noise;
        if (at == z.flipAt || next(d) < z.flipPpm) {
            // Exactly one bit is inverted, so the byte always changes: a draw of 10 picks bit 2
            // and turns 0x41 into 0x45.
            c ^= uint8_t(1u << (next(d) % 8));
            ++d.log.flipped;
        }
        if (next(d) < z.dropPpm) {
            ++d.log.dropped;
            continue;
        }
        d.pending.push_back(c);
        if (next(d) < z.duplicatePpm) {
            d.pending.push_back(c);
            ++d.log.duplicated;
        }
        if (next(d) < z.injectPpm) {
            d.pending.push_back(uint8_t(next(d)));
            ++d.log.injected;
        }
    }
}

void NoiseRelay::run()
{
    struct Leg {
        int from, to;
        Direction *d;
    };
    // Both ttys of the peer speak toward us.
    Leg legs[3] = {{m_us.master, m_peer.master, &m_toPeer},
                   {m_peer.master, m_us.master, &m_toUs},
                   {m_peerOut.master, m_us.master, &m_toUs}};
    uint8_t buf[4096];
    while (!m_stop) {
        // The timeout lets the loop notice m_stop, and the end of a stall, even when no byte
        // arrives.
        pollfd p[3] = {{legs[0].from, POLLIN, 0}, {legs[1].from, POLLIN, 0}, {legs[2].from, POLLIN, 0}};
        ::poll(p, 3, 20);
        const auto now = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            Leg &leg = legs[i];
            if (p[i].revents & POLLIN) {
                ssize_t n = ::read(leg.from, buf, sizeof buf);
                if (n > 0)
                    pass(*leg.d, buf, size_t(n));
            }
            std::vector<uint8_t> out;
            {
                std::lock_guard lock(m_mutex);
                if (now < leg.d->stalledUntil || leg.d->pending.empty())
                    continue;
                // Taken under the lock but written without it, so the writes do not hold up a test
                // reading the counts.
                out.swap(leg.d->pending);
            }
            // The masters do not block: a side nobody reads any more (a peer killed) holds its
            // bytes here, and the relay still ends when asked.
            size_t done = 0;
            while (done < out.size()) {
                ssize_t w = ::write(leg.to, out.data() + done, out.size() - done);
                if (w > 0)
                    done += size_t(w);
                else if (w == 0 || errno != EINTR)
                    break;
            }
            // A full tty puts the unwritten rest back at the front, which keeps the byte order;
            // after other errors the rest is discarded.
            if (done < out.size() && errno == EAGAIN) {
                std::lock_guard lock(m_mutex);
                leg.d->pending.insert(leg.d->pending.begin(), out.begin() + long(done), out.end());
            }
        }
    }
}

PeerProcess::PeerProcess(const std::vector<std::string> &argv, int tty, const std::string &folder,
                         const std::string &errorFile, int output)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, tty, 0);
    posix_spawn_file_actions_adddup2(&fa, output < 0 ? tty : output, 1);
    // The actions run in the order they are added, so a relative errorFile is resolved in our
    // folder, before the change to the peer's.
    posix_spawn_file_actions_addopen(&fa, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    int r = posix_spawnp(&m_pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(r));
}

PeerProcess::~PeerProcess() { wait(std::chrono::milliseconds(0)); }

int PeerProcess::wait(std::chrono::milliseconds bound)
{
    // -2 means not yet reaped; a reaped child cannot be waited for again, so its status is kept.
    if (m_status != -2)
        return m_status;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int st = 0;
        pid_t r = ::waitpid(m_pid, &st, WNOHANG);
        if (r == m_pid) {
            // A peer ended by a signal reports as in a shell: SIGTERM, number 15, gives 143.
            m_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return m_status;
        }
        // Checked after waitpid, so a bound of zero still collects a peer that has already ended
        // and kills one that has not.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &st, 0);
            m_status = -1;
            return m_status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void PeerProcess::signal(int sig)
{
    // Once the peer is reaped, the system may give its pid to another process.
    if (m_status == -2)
        ::kill(m_pid, sig);
}

std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeFile(const std::string &path, const std::string &data)
{
    std::ofstream f(path, std::ios::binary);
    f << data;
}

std::string randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(g());
    return s;
}

// Anything an earlier use of the same name left there is deleted first.
std::string freshFolder(const std::string &name)
{
    // The test launcher gives every case its own XDG data folder.
    const char *base = std::getenv("XDG_DATA_HOME");
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

} // namespace transfer::test
