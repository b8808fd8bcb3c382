// The host's server for the session wire's tests and benchmark, written from the protocol's
// tables alone: UDP datagrams and TCP connections on one port of 127.0.0.1, the 6-byte header,
// and the request records of the session and file requests. Each command answers from a
// script of reactions (delay, pieces, garbage first, error answer, a wrong sender, silence,
// closing the connection), else with the command's default answer. It records every request
// and stops by itself after its lifetime.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sessiontest {

// The protocol's numbers as this server knows them (kept apart from the client's on purpose).
constexpr int16_t kMark = 1995;
constexpr int16_t kErrorCommand = -1;
enum Command : int16_t {
    WHO = 100, START = 101, STOP = 102, WHERE = 103, CONNECT = 104, LIGHT = 105,
    CREATE = 400, OPEN = 401, READ = 402, WRITE = 403, CLOSE = 404, FIND = 405, FIND_NEXT = 406,
    SIZE = 407, READBLOCK = 409, WRITEBLOCK = 410, DIR_READ = 411, ERASE = 412, SESSIONLIST = 413,
    NEWSTART = 500, TCP_READ = 501, TCP_WRITE = 502, TCP_XFER_NOTIFY = 503, FILEEXIST = 504,
    APPEND = 505, RECONNECT = 506, ENCRYPT = 507, START_DWM = 508, CMD_EXEC_ORVEX = 509,
    PRS_READ = 801, PRS_WRITE = 802, PRS_OPEN = 806, PRS_CLOSE = 807, PRS_CREATE = 808,
};

enum class Transport { Udp, Tcp };

struct Request {
    Transport transport = Transport::Udp;
    int16_t command = 0;
    int16_t mark = 0;
    uint16_t length = 0;
    std::vector<uint8_t> data;
    std::chrono::steady_clock::time_point at;

    uint8_t u8(size_t offset) const;
    uint16_t u16(size_t offset) const;
    uint32_t u32(size_t offset) const;
    // The zero-terminated text of a field of n bytes.
    std::string text(size_t offset, size_t n) const;
};

// Little-endian record builder for answers (offsets as the answer tables give them).
class Record {
public:
    explicit Record(size_t size = 0) : m_bytes(size, 0) {}
    Record &u8(size_t at, uint8_t v);
    Record &u16(size_t at, uint16_t v);
    Record &u32(size_t at, uint32_t v);
    Record &text(size_t at, const std::string &s); // bytes, without terminator
    Record &bytes(size_t at, const std::vector<uint8_t> &b);
    const std::vector<uint8_t> &bytes() const { return m_bytes; }
    operator std::vector<uint8_t>() const { return m_bytes; }

private:
    void fit(size_t end);
    std::vector<uint8_t> m_bytes;
};

struct Reaction {
    std::chrono::milliseconds delay{0};
    // Answer data; nullopt: silence (nothing is sent).
    std::optional<std::vector<uint8_t>> data;
    int16_t command = 0;                   // 0: the request's command; kErrorCommand for an error answer
    std::optional<uint16_t> lengthField;   // a header length other than the data's
    std::vector<uint8_t> garbageBefore;    // bytes sent before the answer
    std::vector<size_t> pieces;            // sizes of the pieces the answer goes out in (the rest last)
    std::chrono::milliseconds pieceGap{5};
    bool fromOtherPort = false;            // UDP: the answer comes from another socket
    bool closeAfter = false;               // TCP: close the connection after answering
    std::vector<uint8_t> rawAfter;         // TCP: raw bytes after the answer (a file's stream)

    static Reaction answer(std::vector<uint8_t> data) { Reaction r; r.data = std::move(data); return r; }
    static Reaction silence() { return Reaction{}; }
    static Reaction error(std::vector<uint8_t> data = {}) { Reaction r = answer(std::move(data)); r.command = kErrorCommand; return r; }
};

class SessionTestHost {
public:
    explicit SessionTestHost(std::chrono::seconds lifetime = std::chrono::seconds(30));
    ~SessionTestHost();
    SessionTestHost(const SessionTestHost &) = delete;
    SessionTestHost &operator=(const SessionTestHost &) = delete;

    uint16_t port() const { return m_port; }

    // The next request of this command gets this reaction (queued in order).
    void script(int16_t command, Reaction reaction);
    // Every request of this command without a scripted reaction gets this one.
    void setDefault(int16_t command, Reaction reaction);

    std::vector<Request> received() const;
    std::vector<Request> received(int16_t command) const;
    // Waits until n requests have arrived (false after the time-out).
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout);
    size_t tcpConnections() const { return m_accepted; }
    // Closes every TCP connection the server holds.
    void dropConnections();
    // Sends bytes on every open TCP connection.
    void sendOnTcp(const std::vector<uint8_t> &bytes);
    // Sends a datagram from the server's port to a client port.
    void sendDatagram(uint16_t toPort, const std::vector<uint8_t> &bytes);

    // The default answer data of a command, built from the answer tables.
    static std::vector<uint8_t> defaultAnswer(int16_t command, const Request &request);
    // A whole answer packet: header and data.
    static std::vector<uint8_t> packet(int16_t command, const std::vector<uint8_t> &data,
                                       std::optional<uint16_t> lengthField = std::nullopt);

private:
    struct Client;
    void run();
    void handle(Transport t, const std::vector<uint8_t> &bytes, int fd, const void *from, unsigned fromLen,
                std::vector<uint8_t> *pending);
    void respond(const Request &req, int fd, const void *from, unsigned fromLen);
    Reaction reactionFor(const Request &req);

    int m_udp = -1;
    int m_listen = -1;
    int m_otherUdp = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_accepted{0};
    mutable std::mutex m_mutex;
    std::vector<Request> m_received;
    std::map<int16_t, std::deque<Reaction>> m_scripts;
    std::map<int16_t, Reaction> m_defaults;
    std::vector<int> m_clients;
    std::map<int, std::vector<uint8_t>> m_pending;
    std::vector<std::vector<uint8_t>> m_tcpOut;
    bool m_dropAll = false;
    std::thread m_thread;
};

} // namespace sessiontest
