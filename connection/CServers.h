// The server search: one WHO datagram broadcast from every local interface with the answers
// collected into a found list, a direct WHO request to one address, a host name through the
// resolver, and FindServer that tries them in that order for the server a profile names.
// Only an answer that carries the asked server's name (from the asked address, for a direct
// request) locates a server, so the session never goes to a server the user did not name.
#pragma once

#include "connection/CycleShell.h"
#include "connection/FoundServer.h"
#include "session/profile/CProfile.h"

#include "platform/message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace connection {

// The machine's interfaces that are up and can broadcast, or only the one that
// ORVEXWS_DISCOVERY_INTERFACE names ("127.0.0.1/32" in tests).
std::vector<LocalInterface> systemBroadcastInterfaces();

// The sockets' answers to a broadcast, and a server dialog's news that the found list changed.
inline constexpr platform::MessageId WM_SERVERBROWSE = platform::WM_USER + 2567;

// How FindServer found its server.
enum class FoundBy { None, HostName, Address, Broadcast };

class CServers {
public:
    static constexpr size_t kReceiveBuffer = 5120;
    static constexpr int kReceiveBufferSize = 16384;
    static constexpr uint32_t kBroadcastWaitSeconds = 3;
    // One try at an address: a silent one leaves the broadcast its turn. The preferred port is
    // only tried on the way to the profile's own, so a port where nothing answers costs little.
    static constexpr int kAddressTrySeconds = 5, kPreferredTrySeconds = 2;
    // The longest a broadcast search waits without a profile's time-out.
    static constexpr uint32_t kDefaultSearchLimitSeconds = 32;

    // One socket for each interface given; profile may be null (no direct search).
    CServers(session::profile::CProfile *profile, std::vector<LocalInterface> interfaces);
    ~CServers();
    CServers(const CServers &) = delete;
    CServers &operator=(const CServers &) = delete;

    // One broadcast pass (port 0: the default ports); false when nothing could be sent.
    bool SendBroadCast(uint16_t port);

    // Periodic browsing for a server dialog: a pass now, answers read as they arrive, and the
    // next pass 5 seconds after the last answer, each pass rebuilding the found list. onBrowse
    // hears of each answer (0, with bNotify) and of the end of each pass (1). False when the
    // pass could not be sent; polling then stops.
    static constexpr std::chrono::milliseconds kPassQuiet{5000};
    bool PollServers(bool bNotify);
    void StopPolling();
    bool polling() const { return m_bPolling; }
    std::function<void(int wParam)> onBrowse;
    // Reads answers until the wanted server answers (the found list then holds it alone), no
    // datagram came for the given seconds, or the profile's time-out has passed in all.
    bool WaitForServer(const std::string &name, uint32_t seconds);
    // Handles one readable socket's datagram; true when it was a WHO answer.
    bool ReadAnswer(int socket, bool keepAvailability, std::optional<WhoAnswer> *answer = nullptr);

    // A profile that gives an address broadcasts only when the user agrees; any machine on the
    // local networks may answer a broadcast, so its answer is for the caller to confirm.
    std::optional<FoundServer> FindServer(const std::string &address, uint16_t port, const std::string &name,
                                          bool bPreferQWindows, const std::string &hostName);
    FoundBy foundBy() const { return m_foundBy; }
    std::optional<FoundServer> SearchServerAt(const std::string &address, uint16_t port, const std::string &name);
    std::optional<FoundServer> DNSFindServer(uint16_t port, const std::string &name, const std::string &hostName);
    std::optional<FoundServer> BCastFindServer(uint16_t port, const std::string &name);

    void AddServer(const std::string &address, uint16_t port, const WhoAnswer &answer);
    const std::vector<FoundServer> &found() const { return m_found; }

private:
    struct ServSocket {
        int socket = -1;
        LocalInterface interface;
    };
    // One port: by host name, at the address, and with searchNetworks by broadcast (after the
    // user's yes when an address was given).
    std::optional<FoundServer> FindServerAt(const std::string &address, uint16_t port, const std::string &name,
                                            const std::string &hostName, bool searchNetworks);
    bool sendTo(const ServSocket &s, uint16_t port);
    uint32_t searchLimitSeconds() const;
    class Poller;
    friend class Poller;
    void onSocketAnswer(int socket);
    void onPassEnded();
    // The last pass's answers: their queued notices and the datagrams still in the sockets.
    void dropQueuedAnswers();

    session::profile::CProfile *m_profile;
    std::vector<ServSocket> m_sockets;
    std::vector<FoundServer> m_found;
    std::vector<uint8_t> m_buffer;
    std::string m_localName;
    FoundBy m_foundBy = FoundBy::None;
    int m_trySeconds = kAddressTrySeconds; // of the port being tried
    bool m_bPolling = false, m_bNotify = false;
    std::unique_ptr<Poller> m_poller; // the hidden window of the answers and the pass timer
};

} // namespace connection
