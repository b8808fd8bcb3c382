// A hostile UDP peer on 127.0.0.1, written from the wire description alone: the 6-byte header
// (command, mark 1995, data length) and the WHO answer's 35 bytes. It holds the "server" port
// and a few stranger sockets on other ports. Every request it receives on the server port is
// answered with the datagrams of the plan set for its command, in order, each from the server
// port or from a stranger: empty and short datagrams, headers that announce more than they
// carry, floods of WHO answers under other names, and the genuine answer. It also sends
// datagrams of its own (a STOP) to any port. It stops by itself after its lifetime.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sessiontest {

class HostileUdpPeer {
public:
    static constexpr uint16_t kMark = 1995;
    static constexpr int kStrangers = 3;

    // One datagram of a plan. sender: -1 the server port, 0..kStrangers-1 a stranger.
    struct Datagram {
        std::vector<uint8_t> bytes;
        int sender = -1;
        // Sent this many times, `gap` apart (a flood); the next datagram of the plan follows
        // the last copy.
        int copies = 1;
        std::chrono::milliseconds gap{0};
    };

    explicit HostileUdpPeer(std::chrono::seconds lifetime = std::chrono::seconds(20));
    ~HostileUdpPeer();
    HostileUdpPeer(const HostileUdpPeer &) = delete;
    HostileUdpPeer &operator=(const HostileUdpPeer &) = delete;

    uint16_t port() const { return m_port; }
    uint16_t strangerPort(int stranger) const { return m_strangerPorts.at(size_t(stranger)); }

    // Every request of this command gets these datagrams (none: silence).
    void plan(int16_t command, std::vector<Datagram> datagrams);
    // Sends one datagram to a port of 127.0.0.1 now.
    void sendTo(uint16_t port, const std::vector<uint8_t> &bytes, int sender = -1);

    // Commands received on the server port, in order.
    std::vector<int16_t> commands() const;
    // Waits until every request that reached the server port has been read and every datagram
    // planned for it sent, or the bound passed; true when nothing is left to do.
    bool waitAnswered(std::chrono::milliseconds bound) const;

    // --- datagrams from the wire description
    static std::vector<uint8_t> header(int16_t command, uint16_t length, uint16_t mark = kMark);
    // A whole packet: header and data, the length field the data's unless given.
    static std::vector<uint8_t> packet(int16_t command, const std::vector<uint8_t> &data);
    // WHO's answer data: the name in 29 bytes, mode, kind, availability, version.
    static std::vector<uint8_t> whoAnswer(const std::string &name, uint8_t kind = 3, uint16_t version = 320);
    // A header that announces `announced` data bytes followed by only `carried` of them.
    static std::vector<uint8_t> lyingLength(int16_t command, uint16_t announced, size_t carried);

private:
    struct Job {
        std::chrono::steady_clock::time_point at;
        int sender;
        uint16_t toPort;
        std::vector<uint8_t> bytes;
    };
    void run();
    // Reads one request on the server port and plans the datagrams of its command.
    void planAnswer(std::vector<uint8_t> &buffer);
    int socketOf(int sender) const;

    int m_server = -1;
    std::vector<int> m_strangers;
    std::vector<uint16_t> m_strangerPorts;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_stop{false};
    // A request is being read and planned; planned datagrams not sent yet.
    std::atomic<bool> m_reading{false};
    std::atomic<int> m_unsent{0};
    mutable std::mutex m_mutex;
    std::map<int16_t, std::vector<Datagram>> m_plans;
    std::vector<int16_t> m_received;
    std::vector<Job> m_jobs;
    std::thread m_thread;
};

} // namespace sessiontest
