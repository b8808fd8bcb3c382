// The server search over the socket layer.
#include "session/cycle/CServers.h"

#include "session/CQWSWSock.h"
#include "session/SendPath.h"
#include "session/SessionRequests.h"
#include "session/SessionTrace.h"
#include "session/cycle/CycleShell.h"
#include "session/cycle/HostResolver.h"
#include "session/cycle/PacketValues.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>

#include <algorithm>

namespace session::cycle {
namespace {

bool sameText(const std::string &a, const std::string &b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string trimmed(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

FoundServer recordOf(const std::string &address, uint16_t port, const WhoAnswer &a)
{
    FoundServer s;
    s.name = a.name.substr(0, FoundServer::kTextChars);
    s.address = address.substr(0, FoundServer::kTextChars);
    s.port = port;
    s.mode = a.mode;
    s.kind = a.kind;
    s.availability = a.availability;
    s.version = a.version;
    return s;
}

} // namespace

std::vector<LocalInterface> systemBroadcastInterfaces()
{
    std::vector<LocalInterface> out;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    for (ifaddrs *i = list; i; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_netmask && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) &&
            (i->ifa_flags & IFF_BROADCAST))
            out.push_back({reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr,
                           reinterpret_cast<const sockaddr_in *>(i->ifa_netmask)->sin_addr.s_addr});
    ::freeifaddrs(list);
    return out;
}

CServers::CServers(profile::CProfile *profile, std::vector<LocalInterface> interfaces)
    : m_profile(profile), m_buffer(kReceiveBuffer)
{
    if (const std::optional<HostEntry> local = HostResolver::GetLocalHostEntry())
        m_localName = local->name;
    CQWSWSock &ws = wsock();
    for (const LocalInterface &i : interfaces) {
        const int s = ws.socket(AF_INET, SOCK_DGRAM, 0);
        if (s == INVALID_SOCKET) {
            TraceWinsockError("\n-> socket() Failed");
            continue;
        }
        sockaddr_in any{};
        any.sin_family = AF_INET;
        if (ws.bind(s, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0) {
            TraceWinsockError("\n-> bind() Failed");
            ws.closesocket(s);
            continue;
        }
        const int size = kReceiveBufferSize;
        if (ws.setsockopt(s, WS_SOL_SOCKET, WS_SO_RCVBUF, &size, sizeof size) != 0) {
            TraceWinsockError("\n-> setsockopt() Failed");
            ws.closesocket(s);
            continue;
        }
        m_sockets.push_back({s, i});
    }
}

CServers::~CServers()
{
    for (const ServSocket &s : m_sockets)
        wsock().closesocket(s.socket);
}

bool CServers::sendTo(const ServSocket &s, uint16_t port)
{
    const std::vector<uint8_t> datagram = BuildWhoDatagram(m_localName, cycleShell().GetWtsClientId());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr =
        BroadcastAddress(s.interface.address, s.interface.mask, cycleShell().IsOptionOn(opt::kOldBroadcast));
    to.sin_port = wsock().htons(port);
    if (wsock().sendto(s.socket, datagram.data(), int(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                       sizeof to) < 0) {
        HandleTcpError("SENDTO", true, 0);
        return false;
    }
    return true;
}

bool CServers::SendBroadCast(uint16_t port)
{
    m_found.clear();
    CycleShell &app = cycleShell();
    if (m_sockets.empty() || !(app.linkBits() & kLinkNetwork))
        return false;
    CQWSWSock &ws = wsock();
    for (const ServSocket &s : m_sockets) {
        int on = 1;
        if (ws.setsockopt(s.socket, WS_SOL_SOCKET, WS_SO_BROADCAST, &on, sizeof on) != 0) {
            HandleTcpError("SETSOCKOPT", true, 0);
            return false;
        }
        bool sent = true;
        if (port != 0) {
            sent = sendTo(s, port);
        } else {
            if (app.extOptions() & ext::kAlsoClassicBroadcast)
                sent = sendTo(s, app.classicPort());
            if (sent && app.ndwmPort() != app.classicPort())
                sent = sendTo(s, app.ndwmPort());
        }
        on = 0;
        ws.setsockopt(s.socket, WS_SOL_SOCKET, WS_SO_BROADCAST, &on, sizeof on);
        if (!sent)
            return false;
    }
    return true;
}

bool CServers::ReadAnswer(int socket, bool keepAvailability, std::optional<WhoAnswer> *answer)
{
    CQWSWSock &ws = wsock();
    unsigned long waiting = 0;
    if (ws.ioctlsocket(socket, WS_FIONREAD, &waiting) != 0 || waiting < 6)
        return false;
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const int n = ws.recvfrom(socket, m_buffer.data(), int(m_buffer.size()), 0, reinterpret_cast<sockaddr *>(&from),
                              &len);
    if (n <= 0)
        return false;
    std::optional<WhoAnswer> who = ParseWhoDatagram({m_buffer.data(), size_t(n)});
    if (!who)
        return false;
    if (!keepAvailability && who->kind < 2)
        who->availability = 1;
    AddServer(addressText(from.sin_addr.s_addr), ws.ntohs(from.sin_port), *who);
    if (answer)
        *answer = who;
    return true;
}

bool CServers::WaitForServer(const std::string &name, uint32_t seconds)
{
    CycleShell &app = cycleShell();
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        int highest = -1;
        for (const ServSocket &s : m_sockets) {
            FD_SET(s.socket, &readable);
            highest = std::max(highest, s.socket);
        }
        if (highest < 0)
            return false;
        // Waits in short slices so messages keep flowing; the time-out counts from the last
        // datagram.
        const uint64_t end = app.clock().nowMs() + uint64_t(seconds) * 1000;
        int ready = 0;
        fd_set seen;
        while (ready == 0 && app.clock().nowMs() < end && !packetcanceled) {
            app.PeekAndPump();
            seen = readable;
            const timeval slice{0, 10000};
            ready = wsock().select(highest + 1, &seen, nullptr, nullptr, &slice);
        }
        if (ready <= 0)
            return false;
        for (const ServSocket &s : m_sockets) {
            if (!FD_ISSET(s.socket, &seen))
                continue;
            std::optional<WhoAnswer> who;
            if (ReadAnswer(s.socket, true, &who) && !name.empty() && sameText(who->name, name)) {
                const FoundServer wanted = m_found.back();
                m_found = {wanted};
                return true;
            }
        }
    }
}

void CServers::AddServer(const std::string &addressIn, uint16_t port, const WhoAnswer &answer)
{
    const std::string address = trimmed(addressIn);
    WhoAnswer a = answer;
    a.name = trimmed(a.name);
    for (const FoundServer &s : m_found)
        if (sameText(s.address, address) && s.port == port && s.name == a.name.substr(0, FoundServer::kTextChars))
            return;
    m_found.push_back(recordOf(address, port, a));
}

std::optional<FoundServer> CServers::SearchServerAt(const std::string &address, uint16_t port, const std::string &name)
{
    if (!m_profile || address.empty())
        return std::nullopt;
    if (port != cycleShell().ndwmPort())
        m_profile->m_bTcpService = 0;
    const PacketProfile values = packetValues(*m_profile);
    const bool tcp = m_profile->m_bTcpService != 0;
    CPacketWho who(&values, false, &address, &port, &tcp);
    who.SetAskUser(false);
    // The packet layer takes answers from the asked address and port only; its silent
    // failure is not the user's cancel.
    const bool canceledBefore = packetcanceled;
    const bool answered = who.Do();
    packetcanceled = canceledBefore;
    if (answered && sameText(who.name(), name)) {
        const WhoAnswer a = ParseWhoAnswer(who.answerBytes());
        m_found.push_back(recordOf(address, port, a));
        return m_found.back();
    }
    who.CloseIfTcp(true);
    return std::nullopt;
}

std::optional<FoundServer> CServers::DNSFindServer(uint16_t port, const std::string &name, const std::string &hostName)
{
    const std::optional<HostEntry> entry = HostResolver::ResolveHostName(hostName);
    if (!entry)
        return std::nullopt;
    const std::string address = addressText(entry->addresses.front());
    CycleShell &app = cycleShell();
    if ((app.extOptions() & ext::kAskQWindowsPreferred) && port != app.ndwmPort())
        if (auto found = SearchServerAt(address, app.ndwmPort(), name))
            return found;
    if (packetcanceled)
        return std::nullopt;
    return SearchServerAt(address, port, name);
}

std::optional<FoundServer> CServers::BCastFindServer(uint16_t port, const std::string &name)
{
    if (!SendBroadCast(port))
        return std::nullopt;
    if (WaitForServer(name, kBroadcastWaitSeconds))
        return m_found.front();
    return std::nullopt;
}

std::optional<FoundServer> CServers::FindServerAt(const std::string &address, uint16_t port, const std::string &name,
                                                  const std::string &hostName)
{
    std::optional<FoundServer> found;
    if (!hostName.empty())
        found = DNSFindServer(port, name, hostName);
    const bool foundByName = found.has_value();
    if (!found && !packetcanceled)
        found = SearchServerAt(address, port, name);
    if (!found && !packetcanceled)
        found = BCastFindServer(port, name);
    CycleShell &app = cycleShell();
    if (found && !hostName.empty() && !foundByName && (app.extOptions() & ext::kUseDnsProtocol) &&
        app.ask({515, "The host name could not be resolved, but the server was found. Stop using DNS?",
                 Buttons::YesNo}) == IDYES)
        app.setExtOptions(app.extOptions() & ~ext::kUseDnsProtocol);
    return found;
}

std::optional<FoundServer> CServers::FindServer(const std::string &address, uint16_t port, const std::string &name,
                                                bool bPreferQWindows, const std::string &hostName)
{
    const uint16_t qwindows = cycleShell().ndwmPort();
    if (port != qwindows && bPreferQWindows) {
        trace("\nGive preference to Q-Windows port");
        if (auto found = FindServerAt(address, qwindows, name, hostName))
            return found;
    }
    return FindServerAt(address, port, name, hostName);
}

} // namespace session::cycle
