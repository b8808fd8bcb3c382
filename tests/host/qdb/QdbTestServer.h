// A database server for the client's tests and benchmark, written from the protocol alone:
// request packets with their file and SQL streams over TCP, probe, discovery and stop
// datagrams over UDP on the same port. It keeps databases in memory with locks of databases
// and tables (held by a session until it unlocks or logs out; writes of other sessions are
// refused while they are held) and one transaction per session (a copy of every database
// taken at its start and put back by a roll back), records every request
// it receives, can cut its answers into single bytes or odd pieces, and can be told to lie.
// It listens on 127.0.0.1 only and stops by itself after an idle time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qdbtest {

// The protocol's numbers as this server knows them (kept apart from the client's on purpose).
constexpr int32_t kOk = 1000;
constexpr int32_t kRefused = 2001;
constexpr int32_t kNoSession = 2110;   // this server's code for a request without login
constexpr int32_t kBadLogin = 2111;
constexpr int32_t kNoSuchObject = 2201;
constexpr int32_t kLocked = 2301;        // another session holds the lock
constexpr int32_t kNoTransaction = 2302; // commit or roll back without a transaction
constexpr uint16_t kFlagUpload = 0x4000, kFlagDownload = 0x2000, kFlagSql = 0x1000,
                   kFlagReturnOnly = 0x8000;

struct ReceivedRequest {
    uint16_t command = 0, clientType = 0;
    uint8_t option1 = 0, dateOpt = 0, option3 = 0;
    int32_t funId = 0;
    uint8_t argNum = 0;
    int32_t lengths[16] {}, offsets[16] {};
    uint32_t lenIo = 0;
    int32_t userId = 0, retVal = 0;
    std::vector<std::vector<uint8_t>> args;
    std::vector<uint8_t> upload;

    std::string text(size_t i) const; // argument i up to its first zero
    int32_t word(size_t i) const;     // argument i as a little-endian number
};

// What goes on the wire after the streams, before the server sends it; a hook may change it.
struct Reply {
    std::vector<uint8_t> bytes;
    std::optional<size_t> cutAfter; // send only this many bytes, then close
};

enum class Split { Whole, SingleBytes, OddPieces };

struct Field {
    std::string name;
    char type = 'C', subtype = ' ';
    int32_t length = 10;
};

struct Table {
    std::vector<Field> fields;
    std::vector<std::map<std::string, std::string>> records;
};

struct Database {
    std::map<std::string, Table> tables;
};

class QdbTestServer {
public:
    explicit QdbTestServer(std::chrono::seconds idleLimit = std::chrono::seconds(30));
    ~QdbTestServer();
    QdbTestServer(const QdbTestServer &) = delete;
    QdbTestServer &operator=(const QdbTestServer &) = delete;

    uint16_t port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Content and behaviour; safe to call while clients talk to the server.
    void addAccount(const std::string &user, const std::string &password);
    void addDatabase(const std::string &name, Database db);
    void setVersion(int32_t version);
    void setSplit(Split split);
    void setReturnValue(int32_t funId, int32_t value);
    void setHook(std::function<void(const ReceivedRequest &, Reply &)> hook);
    void setDownload(std::vector<uint8_t> rawStream);  // bytes after the packet, as sent
    void setSqlStream(std::vector<uint8_t> rawStream); // replaces the echo of the script
    void setDiscoveryName(const std::string &name);
    void setDiscoveryRepeats(int times); // the discovery reply sent that many times
    void setUdpNoise(bool on); // a datagram of another kind before every reply
    void setRecording(bool on); // off for long runs: requests are not kept

    std::vector<ReceivedRequest> requests() const;
    size_t requestCount() const;
    size_t connectionCount() const { return m_accepted; }
    void clearRequests();
    bool stoppedByRequest() const { return m_udpStopped; }
    bool stopped() const { return m_stop; } // idle for too long

    // An SQL result block with its count.
    static void appendBlock(std::vector<uint8_t> &stream, std::string_view data);
    static void appendEndMarker(std::vector<uint8_t> &stream);

private:
    struct Session {
        std::string user;
        std::string currentDb, currentTable;
        std::vector<std::string> usedDbs;
        size_t record = 0;
        std::optional<std::map<std::string, Database>> transaction; // the state at its start
    };

    void acceptLoop();
    void serveConnection(int fd);
    void answerDatagram();
    bool handle(int fd, std::vector<uint8_t> &packet);
    int32_t apply(ReceivedRequest &r, Session *s, int32_t &sessionOut, std::vector<uint8_t> &download);
    bool sendSplit(int fd, const uint8_t *data, size_t size);
    bool readExact(int fd, uint8_t *data, size_t size);
    Table *currentTable(Session &s);
    int32_t lockResult(int32_t session, const std::string &lock, int32_t funId);
    bool writable(int32_t session, const Session &s) const; // no other session's lock
    int32_t transactionResult(Session &s, int32_t funId, std::vector<std::vector<uint8_t>> &args);
    void touch();

    int m_listen = -1, m_udp = -1;
    uint16_t m_port = 0;
    std::chrono::seconds m_idleLimit;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_udpStopped {false};
    std::atomic<int64_t> m_lastActivity {0};
    std::atomic<size_t> m_accepted {0};
    std::thread m_acceptor;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> m_connections; // touched by the acceptor thread only
    void reapConnections(bool all);

    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_accounts;
    std::map<std::string, Database> m_databases;
    std::map<int32_t, Session> m_sessions;
    std::map<std::string, int32_t> m_locks; // "DB:name" or "TB:name" -> session
    int32_t m_nextSession = 1;
    int32_t m_version = 0x1260;
    Split m_split = Split::Whole;
    std::map<int32_t, int32_t> m_returnValues;
    std::function<void(const ReceivedRequest &, Reply &)> m_hook;
    std::optional<std::vector<uint8_t>> m_download, m_sqlStream;
    std::string m_discoveryName = "QDBTEST";
    int m_discoveryRepeats = 1;
    bool m_udpNoise = false;
    bool m_recording = true;
    std::vector<ReceivedRequest> m_requests;
};

} // namespace qdbtest
