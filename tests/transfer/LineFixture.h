// Lines for the transfer tests: pty pairs, a relay between two of them that spoils bytes from a
// seed (per direction: flips, drops, duplicates, injections and a stall) and logs what it did
// and the resend requests it saw, and lrzsz peers started on a pty and ended by their pid.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace transfer::test {

struct PtyPair {
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;
    int master = -1;
    int slave = -1;
};

struct Noise {
    uint32_t flipPpm = 0; // per million bytes
    uint32_t dropPpm = 0;
    uint32_t duplicatePpm = 0;
    uint32_t injectPpm = 0;
    int64_t flipAt = -1;     // this byte of the direction is always flipped
    int64_t stallAt = -1;    // after this many bytes the direction stops ...
    int stallMs = 0;         // ... for this long
};

struct DirectionLog {
    uint64_t bytes = 0;
    uint64_t flipped = 0, dropped = 0, duplicated = 0, injected = 0, stalls = 0;
    // Resend requests seen on the way: ZRPOS hex headers and NAK characters.
    uint64_t zrpos = 0, naks = 0;
    uint64_t mutations() const { return flipped + dropped + duplicated + injected; }
};

// Pty pairs joined by a thread: our side's line is ourSide(), the peer reads peerSide() and
// writes peerSide() or peerOutput(). The slave ends stay open here for the relay's lifetime, so
// a peer that exits does not take its last bytes with it. A peer writing to peerOutput() has
// its input and output on two ttys, as a serial line has two wires: lrzsz flushes its tty as
// it exits, which on a single pty would also drop the last answer it wrote.
class NoiseRelay {
public:
    NoiseRelay(uint64_t seed, Noise towardPeer, Noise towardUs);
    ~NoiseRelay();

    int ourSide() const { return m_us.slave; }
    int peerSide() const { return m_peer.slave; }
    int peerOutput() const { return m_peerOut.slave; }
    DirectionLog towardPeer() const;
    DirectionLog towardUs() const;
    std::string describe() const;

private:
    struct Direction {
        Noise noise;
        DirectionLog log;
        uint64_t rng;
        std::vector<uint8_t> pending; // spoiled bytes not yet written
        std::chrono::steady_clock::time_point stalledUntil{};
        uint32_t scan = 0; // recent bytes, for the ZRPOS pattern
    };
    void run();
    void pass(Direction &d, const uint8_t *buf, size_t n);
    static uint32_t next(Direction &d);

    PtyPair m_us, m_peer, m_peerOut;
    Direction m_toPeer, m_toUs;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::thread m_thread;
};

// A peer program (sz, rz, sb, rb, sx, rx) on a tty, its standard error kept in a file.
class PeerProcess {
public:
    // output: the tty of its standard output, -1 for tty.
    PeerProcess(const std::vector<std::string> &argv, int tty, const std::string &folder,
                const std::string &errorFile, int output = -1);
    ~PeerProcess();
    // The exit status, or -1 when it had to be killed at the deadline.
    int wait(std::chrono::milliseconds bound);
    void signal(int sig);

private:
    int m_pid = -1;
    int m_status = -2;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &data);
std::string randomBytes(size_t n, uint32_t seed);
std::string freshFolder(const std::string &name);

} // namespace transfer::test
