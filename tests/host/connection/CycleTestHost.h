// The host's server for whole session cycles, written from the protocol's description: WHO,
// SESSIONLIST and WHERE from its session table, START/NEWSTART checked against its accounts,
// the connection back to the work station's emulation port for sessions started over UDP, the
// TCP service connection that becomes the emulation connection for NEWSTART and RECONNECT over
// TCP, CONNECT for a session taken over, STOP that closes the emulation connection, orphan
// sessions, and link resets that keep the host session. Every emulation connection greets with
// "READY <process>\r\n" and echoes what it receives as "ECHO:<bytes>". ENCRYPT is answered by
// the host's policy, and a link it starts is encrypted by the host's own ciphers (OpenSSL) from
// the start answer on, the emulation stream after NEWSTART included. It listens on one
// address (127.0.0.1 unless a test namespace gives another) and stops by itself.
#pragma once

#include "HostEncryptNegotiation.h"
#include "HostFileStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace sessiontest {

class HostLinkCipher;

class CycleTestHost {
public:
    struct Options {
        std::string address = "127.0.0.1";
        bool bindAny = false; // receive broadcasts (only inside a test namespace)
        uint16_t port = 0;    // 0: a free one
        std::string name = "CYCLEHOST";
        uint8_t kind = 3;
        uint8_t mode = 0x02;  // TCP level 2
        uint16_t availability = 1;
        uint16_t version = 320;
        char level = '3'; // the host's level in the START answer
        // START_DWM: the answer code and the remote-GUI port it names. Over TCP an accepted
        // request turns the service connection into the remote-GUI connection, greeted with
        // "DWM READY\r\n".
        int16_t dwmAnswer = 0;
        uint16_t dwmPort = 4000;
        // As long as a case may run (its time-out): a case slowed by a loaded machine keeps its
        // host. The host's thread goes with the test's process in any case.
        std::chrono::seconds lifetime{300};
        EncryptPolicy encryption{};
        // Runs first on the server's thread (a test namespace is entered here).
        std::function<void()> onThreadStart{};
        // The host program of each emulation connection, called on the server's thread: its
        // first screen and what it writes for the bytes received (none: "READY <process>\r\n"
        // and "ECHO:<bytes>").
        std::function<std::string(int16_t process)> greeting{};
        std::function<std::string(int16_t process, const std::string &received)> reply{};
        // The host's file service; none: file requests go unanswered.
        std::shared_ptr<HostFileStore> files{};
    };

    struct Session {
        int16_t process = 0;
        int16_t instance = 0;
        std::string account, program;
        bool attached = false;
        bool tcp = false;
        std::string received; // the terminal stream from the work station, decrypted
        size_t wireBytes = 0;  // of that stream as it came over the link
        uint16_t encryption = 0; // the algorithm its link encrypts with; 0 plain
    };

    explicit CycleTestHost(Options options);
    ~CycleTestHost();
    CycleTestHost(const CycleTestHost &) = delete;
    CycleTestHost &operator=(const CycleTestHost &) = delete;

    uint16_t port() const { return m_port; }
    // False when the host could not start (the reason in startError()).
    bool started() const { return m_port != 0; }
    const std::string &startError() const { return m_startError; }

    void addAccount(const std::string &account, const std::string &password);
    // A session the host keeps for this instance number with no work station attached.
    int16_t addOrphan(int16_t instance, const std::string &account, const std::string &program);
    // The next START/NEWSTART is refused with this code; the value goes in the answer's word at
    // offset 4 (the algorithm of codes 4 and 5, the version of code 6).
    void refuseNextStart(int16_t rc, uint16_t value = 0);
    void setAvailability(uint16_t availability);
    // ENCRYPT requests from now on (a later service connection's) are answered by this policy.
    void setEncryption(EncryptPolicy policy);
    // The host ends a UDP session by a STOP of its own naming this message, sent from the
    // server's port to the work station's service socket.
    void sendStop(uint16_t toPort, uint16_t message);
    // WHO gets no answer while set.
    void setSilent(bool silent);
    // While set, the answers to START and NEWSTART on a TCP service connection wait (the host's
    // server waits with them), so that the work station is still starting its session when the
    // remote GUI's first commands come; cleared, the held answer goes.
    void holdStartAnswers(bool hold);
    // The next UDP session is connected back first from another port of the host, which the
    // work station must refuse, then from the announced one.
    void connectFromWrongPortFirst();
    // Resets every emulation connection; the host sessions stay, unattached.
    void resetLinks();
    // Sends bytes to the work station on this host process's emulation connection, from any
    // thread (a program running on the session's line); nothing without a connection.
    void sendToProgram(int16_t process, const std::string &text);
    // The frame the host encrypts after `skip` more, on a service or an emulation connection,
    // announces more than a frame holds.
    void damageNextFrame(unsigned skip = 0);
    // Why the host closed links it could not decrypt (or whose ENCRYPT start it refused).
    std::vector<std::string> linkErrors() const;

    // File requests that arrived on an encrypted service connection.
    size_t encryptedFileRequests() const;
    std::vector<Session> sessions() const;
    std::vector<int16_t> commands() const;
    size_t count(int16_t command) const;
    // The host's end of the newest connection handed to the remote GUI (-1: none yet); it stays
    // the host's and is closed when the host stops.
    int dwmConnection() const;
    // Waits (real time) until the predicate holds.
    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout) const;

private:
    struct Link;
    struct Emulation;
    void run();
    void serveUdp();
    void serveTcp(Link &link);
    // Raw bytes of a TCP_WRITE stream at the front of the link's input; false when the
    // stream waits for more.
    bool takeRaw(Link &link);
    void streamOut(Link &link, const std::function<void(HostFileStore::Link &)> &stream);
    // Adds received bytes to the link's requests, decrypted once it encrypts; false when they
    // could not be (the link is closed).
    bool takeIn(Link &link, std::span<const uint8_t> raw);
    std::vector<uint8_t> answer(int16_t command, const std::vector<uint8_t> &data, uint32_t peer, Link *tcp,
                                std::function<void()> &after);
    void attach(Session &s, int fd, std::shared_ptr<HostLinkCipher> cipher);
    void sendEmulation(Emulation &e, const std::string &text);
    // The frames of plain, damaged when damageNextFrame asked for it (sealLocked takes the lock).
    std::vector<uint8_t> seal(HostLinkCipher &cipher, std::span<const uint8_t> plain);
    std::vector<uint8_t> sealLocked(HostLinkCipher &cipher, std::span<const uint8_t> plain);
    std::vector<uint8_t> answerEncrypt(const std::vector<uint8_t> &q, Link *tcp);
    void connectBack(int16_t process, uint32_t peer, uint16_t clientPort, int emulationSocket);
    int boundEmulationSocket(uint16_t &port);
    Session *find(int16_t process);

    Options m_options;
    int m_udp = -1, m_listen = -1;
    uint16_t m_port = 0;
    std::string m_startError;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_accounts;
    std::map<int16_t, Session> m_sessions;
    std::map<int16_t, Emulation> m_emulation; // process -> emulation connection
    std::vector<Link> m_links;          // TCP service connections
    std::vector<int> m_dwm;             // connections handed to the remote GUI
    std::vector<int16_t> m_commands;
    std::optional<std::pair<int16_t, uint16_t>> m_refuse;
    bool m_silent = false;
    bool m_holdStarts = false;
    std::condition_variable m_startsReleased;
    bool m_wrongPortFirst = false;
    bool m_reset = false;
    std::optional<unsigned> m_damageAfter; // frames to encrypt before the damaged one
    std::vector<std::string> m_linkErrors;
    int16_t m_nextProcess = 200;
    size_t m_encryptedFileRequests = 0;
    std::thread m_thread;
};

} // namespace sessiontest
