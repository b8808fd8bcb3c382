// The server search over the socket layer.
#include "connection/CServers.h"

#include "session/CQWSWSock.h"
#include "session/SendPath.h"
#include "session/SessionRequests.h"
#include "session/SessionTrace.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/HostResolver.h"
#include "connection/PacketValues.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>

#include "platform/messagequeue.h"
#include "platform/messagetarget.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace connection {
namespace {

bool sameText(const std::string &a, const std::string &b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Strips spaces at both ends but no other white space. Text made of nothing but spaces becomes
// empty.
std::string trimmed(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Name and address are cut to kTextChars, so a comparison with a stored record must cut its own
// text the same way, as AddServer does.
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

namespace {

// "a.b.c.d/bits" of ORVEXWS_DISCOVERY_INTERFACE, which tests set (to 127.0.0.1/32) so that no
// search leaves the machine.
std::optional<LocalInterface> fixedInterface()
{
    const char *fixed = std::getenv("ORVEXWS_DISCOVERY_INTERFACE");
    // Unset, empty and unreadable values all give no interface, and the caller then asks the
    // system for its list.
    if (!fixed || !*fixed)
        return std::nullopt;
    const std::string text(fixed);
    const size_t slash = text.find('/');
    // Without a slash, substr takes the whole text as the address and the prefix below becomes 32.
    in_addr address{};
    if (::inet_pton(AF_INET, text.substr(0, slash).c_str(), &address) != 1)
        return std::nullopt;
    const int bits = slash == std::string::npos ? 32 : std::atoi(text.c_str() + slash + 1);
    // A prefix of 24 gives 0xFFFFFFFF >> 24 = 0xFF, inverted 0xFFFFFF00. The ends are handled
    // apart because shifting a 32-bit value by 32 or by a negative count is undefined.
    const uint32_t mask = bits <= 0 ? 0 : bits >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> bits);
    // inet_pton already delivers network byte order; the mask was computed in host order and has
    // to be converted to match.
    return LocalInterface{address.s_addr, htonl(mask)};
}

} // namespace

std::vector<LocalInterface> systemBroadcastInterfaces()
{
    // The fixed interface replaces the system's list entirely instead of being added to it.
    if (const auto fixed = fixedInterface())
        return {*fixed};
    std::vector<LocalInterface> out;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    // The list has one entry per address, so an adapter with two IPv4 addresses appears twice. An
    // entry may lack an address, which is why the pointers are tested before the family is read.
    // Address and mask stay in network byte order.
    for (ifaddrs *i = list; i; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_netmask && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) &&
            (i->ifa_flags & IFF_BROADCAST))
            out.push_back({reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr,
                           reinterpret_cast<const sockaddr_in *>(i->ifa_netmask)->sin_addr.s_addr});
    ::freeifaddrs(list);
    return out;
}

// The hidden window of the periodic browsing: the sockets' answers and timer 2, the end of a
// pass.
class CServers::Poller : public platform::MessageTarget {
public:
    static constexpr platform::TimerId kPassTimer = 2;
    explicit Poller(CServers &owner) : MessageTarget(kHandlers), m_owner(owner) {}

private:
    platform::LResult onAnswer(const platform::Message &m)
    {
        // The low half of lParam carries the socket event and wParam the socket, as WSAAsyncSelect
        // posts them.
        if ((m.lParam & 0xFFFF) & session::FD_READ)
            m_owner.onSocketAnswer(int(m.wParam));
        return 0;
    }
    platform::LResult onTimer(const platform::Message &m)
    {
        if (m.wParam == kPassTimer)
            m_owner.onPassEnded();
        return 0;
    }
    CServers &m_owner;
    static const platform::MessageHandler kHandlers[2];
};

const platform::MessageHandler CServers::Poller::kHandlers[2] = {
    platform::handler<&Poller::onAnswer>(WM_SERVERBROWSE),
    platform::handler<&Poller::onTimer>(platform::WM_TIMER),
};

// Opens one datagram socket per interface. An interface whose socket cannot be set up is left out
// and the others still work; with none left, SendBroadCast and WaitForServer return false.
CServers::CServers(session::profile::CProfile *profile, std::vector<LocalInterface> interfaces)
    : m_profile(profile), m_buffer(kReceiveBuffer)
{
    if (const std::optional<HostEntry> local = HostResolver::GetLocalHostEntry())
        m_localName = local->name;
    session::CQWSWSock &ws = session::wsock();
    for (const LocalInterface &i : interfaces) {
        const int s = ws.socket(AF_INET, SOCK_DGRAM, 0);
        if (s == session::INVALID_SOCKET) {
            session::TraceWinsockError("\n-> socket() Failed");
            continue;
        }
        // The zeroed address and port bind the socket to every local address and a port of the
        // system's choice, and the servers' answers come back to that port.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        if (ws.bind(s, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0) {
            session::TraceWinsockError("\n-> bind() Failed");
            // The destructor closes just the sockets in m_sockets, so one that fails before it is
            // added has to be closed here.
            ws.closesocket(s);
            continue;
        }
        // Answers to one broadcast tend to arrive together and wait in this buffer until they are
        // read.
        const int size = kReceiveBufferSize;
        if (ws.setsockopt(s, session::WS_SOL_SOCKET, session::WS_SO_RCVBUF, &size, sizeof size) != 0) {
            session::TraceWinsockError("\n-> setsockopt() Failed");
            ws.closesocket(s);
            continue;
        }
        m_sockets.push_back({s, i});
    }
}

CServers::~CServers()
{
    // This comes first because it needs the poller's id to find the queued messages and open
    // sockets to drain.
    dropQueuedAnswers();
    m_poller.reset();
    for (const ServSocket &s : m_sockets)
        session::wsock().closesocket(s.socket);
}

// Discards answers both from the message queue and from the sockets, so that none of them is
// counted in the next pass. An empty datagram returns 0 and the reading goes on; a negative result
// ends it. Timer messages are left alone.
void CServers::dropQueuedAnswers()
{
    if (!m_poller)
        return;
    const platform::TargetId window = m_poller->id();
    platform::MessageQueue::instance().removeIf(
        [window](const platform::Message &m) { return m.target == window && m.id == WM_SERVERBROWSE; });
    // The answers that came after their pass wait in the sockets, ahead of the next pass's.
    for (const ServSocket &s : m_sockets)
        while (session::wsock().recvfrom(s.socket, m_buffer.data(), int(m_buffer.size()), 0, nullptr, nullptr) >= 0) {
        }
}

// The socket must have broadcasting switched on at this point; SendBroadCast does that around its
// calls.
bool CServers::sendTo(const ServSocket &s, uint16_t port)
{
    const std::vector<uint8_t> datagram = BuildWhoDatagram(m_localName, cycleShell().GetWtsClientId());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr =
        BroadcastAddress(s.interface.address, s.interface.mask, cycleShell().IsOptionOn(opt::kOldBroadcast));
    to.sin_port = session::wsock().htons(port);
    if (session::wsock().sendto(s.socket, datagram.data(), int(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                       sizeof to) < 0) {
        session::HandleTcpError("SENDTO", true, 0);
        return false;
    }
    return true;
}

bool CServers::SendBroadCast(uint16_t port)
{
    // The list is emptied even when nothing can be sent, so results of an earlier search do not
    // survive a failed one.
    m_found.clear();
    CycleShell &app = cycleShell();
    if (m_sockets.empty() || !(app.linkBits() & session::kLinkNetwork))
        return false;
    session::CQWSWSock &ws = session::wsock();
    // The first failure ends the whole search, and the interfaces after it are not asked.
    for (const ServSocket &s : m_sockets) {
        int on = 1;
        if (ws.setsockopt(s.socket, session::WS_SOL_SOCKET, session::WS_SO_BROADCAST, &on, sizeof on) != 0) {
            session::HandleTcpError("SETSOCKOPT", true, 0);
            return false;
        }
        bool sent = true;
        // A given port is the one asked. Port 0, which PollServers uses, stands for the ports of
        // the shell's settings, and a failed first send skips the second.
        if (port != 0) {
            sent = sendTo(s, port);
        } else {
            if (app.extOptions() & ext::kAlsoClassicBroadcast)
                sent = sendTo(s, app.classicPort());
            if (sent && app.ndwmPort() != app.classicPort())
                sent = sendTo(s, app.ndwmPort());
        }
        // Broadcasting is switched off before the result is looked at, so a failed send leaves the
        // socket as it was found too.
        on = 0;
        ws.setsockopt(s.socket, session::WS_SOL_SOCKET, session::WS_SO_BROADCAST, &on, sizeof on);
        if (!sent)
            return false;
    }
    return true;
}

// Starts a pass of the browsing: old answers are dropped, the sockets are told to report to the
// poller, the question goes out and the quiet timer starts. onSocketAnswer and onPassEnded carry
// on from there through messages, so this returns without waiting.
bool CServers::PollServers(bool bNotify)
{
    m_bNotify = bNotify;
    m_bPolling = true;
    // The poller is made on first use and kept for later passes, so its id stays the same.
    if (!m_poller)
        m_poller = std::make_unique<Poller>(*this);
    // Answers of the last pass still queued belong to a list that is rebuilt now.
    m_poller->killTimer(Poller::kPassTimer);
    dropQueuedAnswers();
    for (const ServSocket &s : m_sockets)
        session::wsock().WSAAsyncSelect(s.socket, m_poller->id(), WM_SERVERBROWSE, session::FD_READ);
    // The question goes out after the draining, otherwise quick answers to it could be thrown away
    // with the old ones. If sending fails, the timer is never started and browsing is over.
    if (!SendBroadCast(0) || !m_poller->setTimer(Poller::kPassTimer, kPassQuiet)) {
        m_bPolling = false;
        return false;
    }
    return true;
}

void CServers::StopPolling()
{
    if (!m_bPolling)
        return;
    // Clearing the flag is what keeps onPassEnded from starting another pass. The poller stays,
    // and answers still queued are dropped by the next PollServers.
    m_bPolling = false;
    if (m_poller)
        m_poller->killTimer(Poller::kPassTimer);
}

void CServers::onSocketAnswer(int socket)
{
    // A datagram that is not a valid answer neither notifies nor prolongs the pass.
    if (!ReadAnswer(socket, false))
        return;
    // The argument 0 reports a single answer during a pass, and 1 in onPassEnded reports its end.
    // A repeated answer from a known server is reported too, although the list does not grow.
    if (m_bNotify && onBrowse)
        onBrowse(0);
    // The pass ends once the answers have stopped for a while.
    if (m_poller)
        m_poller->setTimer(Poller::kPassTimer, kPassQuiet);
}

void CServers::onPassEnded()
{
    // The timer would otherwise fire again while the callback runs.
    m_poller->killTimer(Poller::kPassTimer);
    // The callback comes before the test of m_bPolling, so calling StopPolling inside it ends the
    // browsing. It is also the moment to read the full list, because the next pass empties
    // m_found.
    if (onBrowse)
        onBrowse(1);
    if (m_bPolling)
        PollServers(false);
}

// Reads one datagram and adds its server to the list. True means it was a valid answer, even if
// the server was listed already; *answer is written in that case alone.
bool CServers::ReadAnswer(int socket, bool keepAvailability, std::optional<WhoAnswer> *answer)
{
    session::CQWSWSock &ws = session::wsock();
    // Every readable datagram is read, whatever its size: one left in the socket (an empty or
    // a short one) would keep it readable and hide the answers behind it.
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const int n = ws.recvfrom(socket, m_buffer.data(), int(m_buffer.size()), 0, reinterpret_cast<sockaddr *>(&from),
                              &len);
    // A length of 0 goes on to the parser: the datagram has been taken from the socket, so it no
    // longer hides the ones behind it.
    if (n < 0)
        return false;
    std::optional<WhoAnswer> who = ParseWhoDatagram({m_buffer.data(), size_t(n)});
    if (!who)
        return false;
    // Browsing overrides the availability for kinds below 2, while WaitForServer passes true and
    // keeps what the server sent.
    if (!keepAvailability && who->kind < 2)
        who->availability = 1;
    // The port recorded is the one the answer was sent from, converted to host order.
    AddServer(addressText(from.sin_addr.s_addr), ws.ntohs(from.sin_port), *who);
    if (answer)
        *answer = who;
    return true;
}

uint32_t CServers::searchLimitSeconds() const
{
    // A missing profile and a time-out of zero or less both lead to the default limit.
    const int timeOut = m_profile ? m_profile->m_nTimeOut : 0;
    return timeOut > 0 ? uint32_t(timeOut) : kDefaultSearchLimitSeconds;
}

// Gathers answers until the named server is among them. An empty name matches nobody, so the call
// collects answers until they stop and returns false.
bool CServers::WaitForServer(const std::string &name, uint32_t seconds)
{
    CycleShell &app = cycleShell();
    std::vector<pollfd> sockets;
    for (const ServSocket &s : m_sockets)
        if (std::none_of(sockets.begin(), sockets.end(), [&](const pollfd &p) { return p.fd == s.socket; }))
            sockets.push_back({s.socket, POLLIN, 0});
    if (sockets.empty())
        return false;
    // The wait ends the given seconds after the last datagram, and in any case once the
    // search limit has passed: a stream of answers from other servers cannot hold it.
    const uint64_t last = app.clock().nowMs() + uint64_t(searchLimitSeconds()) * 1000;
    for (;;) {
        // Each round restarts the quiet time. With 3 seconds, a limit of 10 and answers at 2, 4, 6
        // and 8, the end moves from 3 to 5, 7 and 9, and then to 10 instead of 11.
        const uint64_t quietEnd = std::min(app.clock().nowMs() + uint64_t(seconds) * 1000, last);
        int ready = 0;
        // Short slices keep messages flowing.
        while (ready == 0 && app.clock().nowMs() < quietEnd && !session::packetcanceled) {
            app.PeekAndPump();
            ready = session::wsock().poll(sockets, 0);
            if (ready == 0)
                app.clock().idle(std::chrono::milliseconds(10), -1);
        }
        // Zero means that time ran out or the user cancelled, and a negative value that poll
        // failed. Servers heard so far stay in m_found.
        if (ready <= 0)
            return false;
        for (const pollfd &p : sockets) {
            // A socket with a pending error is read as well, since reading takes the error off;
            // left there, it would make every later poll return at once.
            if (!(p.revents & (POLLIN | POLLERR)))
                continue;
            std::optional<WhoAnswer> who;
            if (ReadAnswer(p.fd, true, &who) && !name.empty() && sameText(who->name, name)) {
                const FoundServer wanted = m_found.back();
                // The list shrinks to the wanted server, which is why BCastFindServer can take
                // front().
                m_found = {wanted};
                return true;
            }
        }
    }
}

// Adds a server unless the same address, port and name are listed. One address may thus appear
// several times with different ports or names. The first answer stands: a repeat does not update
// mode or availability.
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
    // This changes the profile itself and must precede the packetValues call and the tcp flag,
    // which both read it. The preferred try in FindServer uses the ndwm port and so leaves the
    // setting alone for its own request.
    if (port != cycleShell().ndwmPort())
        m_profile->m_bTcpService = 0;
    const session::PacketProfile values = packetValues(*m_profile);
    const bool tcp = m_profile->m_bTcpService != 0;
    session::CPacketWho who(&values, false, &address, &port, &tcp);
    who.SetAskUser(false);
    // One try of a few seconds. Its silent failure sets no cancel, so a cancel seen afterwards
    // is the user's and ends the search.
    who.SetQuickProbe(true, m_trySeconds);
    const bool answered = who.Do();
    // An answer under another name counts as not found, since a different server may now have the
    // address. Case does not matter.
    if (answered && sameText(who.name(), name)) {
        const WhoAnswer a = ParseWhoAnswer(who.answerBytes());
        m_found.push_back(recordOf(address, port, a));
        return m_found.back();
    }
    // The connection is closed here after a failure; the successful path returns without closing
    // it.
    who.CloseIfTcp(true);
    return std::nullopt;
}

std::optional<FoundServer> CServers::DNSFindServer(uint16_t port, const std::string &name, const std::string &hostName)
{
    const std::optional<HostEntry> entry = HostResolver::ResolveHostName(hostName);
    if (!entry)
        return std::nullopt;
    // Just the first address of the host is tried.
    const std::string address = addressText(entry->addresses.front());
    CycleShell &app = cycleShell();
    // With this option the ndwm port is tried ahead of the requested one, unless they are the same
    // and a second try would repeat the first.
    if ((app.extOptions() & ext::kAskQWindowsPreferred) && port != app.ndwmPort())
        if (auto found = SearchServerAt(address, app.ndwmPort(), name))
            return found;
    // A cancel during the first try must end the search here, or the second try would still start.
    if (session::packetcanceled)
        return std::nullopt;
    return SearchServerAt(address, port, name);
}

std::optional<FoundServer> CServers::BCastFindServer(uint16_t port, const std::string &name)
{
    CycleShell &app = cycleShell();
    // The attempt's box says why it waits, as the status bar does.
    const std::string searching = msg::format(msg::kSearchingServer);
    if (app.hasProgressBox())
        app.showCountDown(searching);
    // Paired with endServerSearch below, so a new early return between the two would leave the
    // search display on.
    app.beginServerSearch(searching);
    std::optional<FoundServer> found;
    // There is no waiting if the question could not be sent.
    if (SendBroadCast(port) && WaitForServer(name, kBroadcastWaitSeconds))
        found = m_found.front();
    app.endServerSearch();
    return found;
}

// Tries the host name, then the address, then a broadcast, stopping at the first success or when
// the user cancels. m_foundBy records which way worked and stays None if none did.
std::optional<FoundServer> CServers::FindServerAt(const std::string &address, uint16_t port, const std::string &name,
                                                  const std::string &hostName, bool searchNetworks)
{
    CycleShell &app = cycleShell();
    app.ShowConnectionStatus(address, port);
    std::optional<FoundServer> found;
    m_foundBy = FoundBy::None;
    if (!hostName.empty() && (found = DNSFindServer(port, name, hostName)))
        m_foundBy = FoundBy::HostName;
    if (!found && !session::packetcanceled && (found = SearchServerAt(address, port, name)))
        m_foundBy = FoundBy::Address;
    // The order of the conditions matters, because the question is a box on the screen: it appears
    // after everything else allows a broadcast. With no address there was nothing to try before,
    // so the search starts without asking.
    if (!found && searchNetworks && !session::packetcanceled &&
        (address.empty() || app.ask({msg::kSearchLocalNetworks,
                                     msg::format(msg::kSearchLocalNetworks, name, address, std::to_string(port)),
                                     Buttons::YesNo}) == session::IDYES) &&
        (found = BCastFindServer(port, name)))
        m_foundBy = FoundBy::Broadcast;
    // Offered when a host name was given but another way found the server. Yes clears the DNS bit
    // and leaves the other options as they are.
    if (found && !hostName.empty() && m_foundBy != FoundBy::HostName && (app.extOptions() & ext::kUseDnsProtocol) &&
        app.ask({515, "The host name could not be resolved, but the server was found. Stop using DNS?",
                 Buttons::YesNo}) == session::IDYES)
        app.setExtOptions(app.extOptions() & ~ext::kUseDnsProtocol);
    return found;
}

std::optional<FoundServer> CServers::FindServer(const std::string &address, uint16_t port, const std::string &name,
                                                bool bPreferQWindows, const std::string &hostName)
{
    const uint16_t qwindows = cycleShell().ndwmPort();
    // If the requested port is the preferred one already, a single search covers both.
    if (port != qwindows && bPreferQWindows) {
        session::trace("\nGive preference to Q-Windows port");
        // The preferred port is only tried: the networks are searched, after asking, only
        // once the profile's own port has not answered either, and for that port.
        m_trySeconds = kPreferredTrySeconds;
        std::optional<FoundServer> found = FindServerAt(address, qwindows, name, hostName, false);
        // SearchServerAt reads m_trySeconds, so the usual time is restored before the result is
        // examined, and both the return and the second search leave with it in place.
        m_trySeconds = kAddressTrySeconds;
        if (found)
            return found;
    }
    return FindServerAt(address, port, name, hostName, true);
}

} // namespace connection
