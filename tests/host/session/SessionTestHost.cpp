// The session test host: one thread serving UDP and TCP on one loopback port.
#include "SessionTestHost.h"

#include "Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sessiontest {
namespace {

constexpr size_t kHeader = 6;

uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

void sendAll(int fd, const uint8_t *p, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return;
        p += k;
        n -= size_t(k);
    }
}

} // namespace

uint8_t Request::u8(size_t o) const { return o < data.size() ? data[o] : 0; }
uint16_t Request::u16(size_t o) const { return uint16_t(u8(o) | u8(o + 1) << 8); }
uint32_t Request::u32(size_t o) const { return uint32_t(u16(o)) | uint32_t(u16(o + 2)) << 16; }
std::string Request::text(size_t o, size_t n) const
{
    std::string s;
    for (size_t i = 0; i < n && o + i < data.size() && data[o + i]; ++i)
        s += char(data[o + i]);
    return s;
}

void Record::fit(size_t end)
{
    if (m_bytes.size() < end)
        m_bytes.resize(end, 0);
}
Record &Record::u8(size_t at, uint8_t v)
{
    fit(at + 1);
    m_bytes[at] = v;
    return *this;
}
Record &Record::u16(size_t at, uint16_t v) { return u8(at, uint8_t(v)).u8(at + 1, uint8_t(v >> 8)); }
Record &Record::u32(size_t at, uint32_t v) { return u16(at, uint16_t(v)).u16(at + 2, uint16_t(v >> 16)); }
Record &Record::text(size_t at, const std::string &s)
{
    fit(at + s.size());
    std::memcpy(m_bytes.data() + at, s.data(), s.size());
    return *this;
}
Record &Record::bytes(size_t at, const std::vector<uint8_t> &b)
{
    fit(at + b.size());
    std::copy(b.begin(), b.end(), m_bytes.begin() + long(at));
    return *this;
}

std::vector<uint8_t> SessionTestHost::packet(int16_t command, const std::vector<uint8_t> &data,
                                             std::optional<uint16_t> lengthField)
{
    Record r(kHeader);
    r.u16(0, uint16_t(command)).u16(2, uint16_t(kMark)).u16(4, lengthField.value_or(uint16_t(data.size())));
    r.bytes(kHeader, data);
    return r;
}

std::vector<uint8_t> SessionTestHost::defaultAnswer(int16_t command, const Request &q)
{
    switch (command) {
    case WHO:
        return Record(35).text(0, "TESTHOST").u8(29, 0x01).u8(30, 3).u16(31, 1).u16(33, 320);
    case START:
    case NEWSTART:
        return Record(61).u16(0, 0).u16(2, 4000).u16(4, 77).text(6, "ORVEX 5.0").text(38, "SN-1234").u8(54, '2')
            .u16(55, 0x0001).u32(57, 0);
    case STOP:
        return Record(4).u16(0, 0).u8(2, 1);
    case WHERE:
        return Record(23).u16(0, 3001).u16(2, 3299).u16(17, 77).u32(19, 0x0100007F);
    case CONNECT:
        return Record(10).u16(0, 0).u16(2, 4000).u16(4, 1).u32(6, 0);
    case SIZE:
    case CREATE:
    case PRS_CREATE:
    case CLOSE:
    case PRS_CLOSE:
    case ERASE:
    case TCP_WRITE:
    case PRS_WRITE:
        return Record(2);
    case SESSIONLIST:
        return Record(38 + 48).u16(29, 320).u16(32, 1).u16(34, 2).u16(36, 48)
            .text(38 + 4, "ALICE").text(38 + 12, "CSI").u16(38 + 20, 77).u16(38 + 22, 1)
            .text(62 + 4, "BOB").text(62 + 12, "EDIT").u16(62 + 20, 78).u16(62 + 22, 2);
    case RECONNECT:
        return Record(57).u16(0, 0).u16(2, 1).u32(4, 0).text(8, "ORVEX 5.0").text(40, "SN-1234").u8(56, '2');
    case START_DWM:
        return Record(4).u16(0, 0).u16(2, 4100);
    case CMD_EXEC_ORVEX:
        return Record(8).u16(0, 0).u32(2, 42);
    case OPEN:
    case PRS_OPEN:
    case APPEND:
        return Record(17).u16(0, 0).u32(2, 1000).u32(6, 0x5F000000).u8(11, 0x10);
    case FILEEXIST:
        return Record(19).u16(0, 0).u32(2, 1000).u32(6, 0x5F000000).u8(11, 0x10).u16(17, 0xBEEF);
    case READ: {
        Record r(6 + 100);
        r.u16(0, 0).u16(2, q.u16(2)).u16(4, 100);
        for (size_t i = 0; i < 100; ++i)
            r.u8(6 + i, uint8_t(i));
        return r;
    }
    case WRITE:
        return Record(4).u16(0, 0).u16(2, q.u16(2));
    case READBLOCK: {
        const uint32_t n = std::min<uint32_t>(q.u32(8), 1280);
        Record r(56 + n);
        r.u32(4, q.u32(4)).u32(8, n).u32(12, 0);
        for (uint32_t i = 0; i < n; ++i)
            r.u8(56 + i, uint8_t(q.u32(4) + i));
        return r;
    }
    case WRITEBLOCK:
        return Record(56).u16(0, 0).u32(12, q.u32(8));
    case FIND:
    case FIND_NEXT:
        return Record(802).u16(0, 0).text(2, "FILE.TXT").u8(2 + 272, 0);
    case DIR_READ:
        return Record(258).u16(0, 0).text(2, "LIST$1.TMP");
    case TCP_READ:
    case PRS_READ:
        return Record(6);
    default:
        return {};
    }
}

SessionTestHost::SessionTestHost(std::chrono::seconds lifetime)
    : m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("test host: pipe failed");
    // One port for both transports, as the host's server has it: take a free UDP port and
    // try the same number for TCP.
    for (int attempt = 0; attempt < 50 && m_port == 0; ++attempt) {
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        ::bind(m_udp, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::getsockname(m_udp, reinterpret_cast<sockaddr *>(&a), &len);
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_listen, 8) == 0) {
            m_port = ntohs(a.sin_port);
        } else {
            ::close(m_udp);
            ::close(m_listen);
        }
    }
    if (m_port == 0)
        throw std::runtime_error("test host: no free port on 127.0.0.1");
    m_otherUdp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in other = loopback(0);
    ::bind(m_otherUdp, reinterpret_cast<sockaddr *>(&other), sizeof other);
    m_thread = std::thread([this] { run(); });
}

SessionTestHost::~SessionTestHost()
{
    m_stop = true;
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
    m_thread.join();
    for (int fd : m_clients)
        ::close(fd);
    for (int fd : {m_udp, m_listen, m_otherUdp, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void SessionTestHost::script(int16_t command, Reaction reaction)
{
    std::lock_guard lock(m_mutex);
    m_scripts[command].push_back(std::move(reaction));
}

void SessionTestHost::setDefault(int16_t command, Reaction reaction)
{
    std::lock_guard lock(m_mutex);
    m_defaults[command] = std::move(reaction);
}

std::vector<Request> SessionTestHost::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<Request> SessionTestHost::received(int16_t command) const
{
    std::vector<Request> out;
    for (const Request &r : received())
        if (r.command == command)
            out.push_back(r);
    return out;
}

bool SessionTestHost::waitForRequests(size_t n, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (received().size() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return received().size() >= n;
}

void SessionTestHost::dropConnections()
{
    {
        std::lock_guard lock(m_mutex);
        m_dropAll = true;
    }
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
    // The drop happens on the server's thread; wait for it so the caller sees it done.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_dropAll)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SessionTestHost::sendOnTcp(const std::vector<uint8_t> &bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_tcpOut.push_back(bytes);
    }
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
}

void SessionTestHost::sendDatagram(uint16_t toPort, const std::vector<uint8_t> &bytes)
{
    const sockaddr_in to = loopback(toPort);
    ::sendto(m_udp, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

Reaction SessionTestHost::reactionFor(const Request &req)
{
    std::lock_guard lock(m_mutex);
    auto it = m_scripts.find(req.command);
    if (it != m_scripts.end() && !it->second.empty()) {
        // Swapped out rather than moved: GCC 12 cannot follow a moved optional vector.
        Reaction r;
        std::swap(r, it->second.front());
        it->second.pop_front();
        return r;
    }
    if (auto d = m_defaults.find(req.command); d != m_defaults.end())
        return d->second;
    // LIGHT and the transfer notice are never answered.
    if (req.command == LIGHT || req.command == TCP_XFER_NOTIFY || req.command == ENCRYPT)
        return Reaction::silence();
    return Reaction::answer(defaultAnswer(req.command, req));
}

void SessionTestHost::respond(const Request &req, int fd, const void *from, unsigned fromLen)
{
    const Reaction r = reactionFor(req);
    if (!r.data)
        return;
    if (r.delay.count() > 0)
        std::this_thread::sleep_for(r.delay);
    std::vector<uint8_t> out = r.garbageBefore;
    const std::vector<uint8_t> pkt = packet(r.command ? r.command : req.command, *r.data, r.lengthField);
    out.insert(out.end(), pkt.begin(), pkt.end());
    out.insert(out.end(), r.rawAfter.begin(), r.rawAfter.end());
    std::vector<std::vector<uint8_t>> pieces;
    size_t at = 0;
    for (size_t size : r.pieces) {
        const size_t n = std::min(size, out.size() - at);
        pieces.emplace_back(out.begin() + long(at), out.begin() + long(at + n));
        at += n;
    }
    if (at < out.size())
        pieces.emplace_back(out.begin() + long(at), out.end());
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(r.pieceGap);
        if (req.transport == Transport::Udp) {
            const int sock = r.fromOtherPort ? m_otherUdp : m_udp;
            ::sendto(sock, pieces[i].data(), pieces[i].size(), 0, static_cast<const sockaddr *>(from), fromLen);
        } else {
            sendAll(fd, pieces[i].data(), pieces[i].size());
        }
    }
    if (req.transport == Transport::Tcp && r.closeAfter)
        ::shutdown(fd, SHUT_RDWR);
}

void SessionTestHost::handle(Transport t, const std::vector<uint8_t> &bytes, int fd, const void *from, unsigned fromLen,
                             std::vector<uint8_t> *pending)
{
    std::vector<uint8_t> local;
    std::vector<uint8_t> &buf = pending ? *pending : local;
    buf.insert(buf.end(), bytes.begin(), bytes.end());
    while (buf.size() >= kHeader) {
        const uint16_t length = le16(&buf[4]);
        if (buf.size() < kHeader + length)
            break;
        Request req;
        req.transport = t;
        req.command = int16_t(le16(&buf[0]));
        req.mark = int16_t(le16(&buf[2]));
        req.length = length;
        req.data.assign(buf.begin() + kHeader, buf.begin() + long(kHeader + length));
        req.at = std::chrono::steady_clock::now();
        buf.erase(buf.begin(), buf.begin() + long(kHeader + length));
        {
            std::lock_guard lock(m_mutex);
            m_received.push_back(req);
        }
        respond(req, fd, from, fromLen);
    }
    if (!pending)
        buf.clear();
}

void SessionTestHost::run()
{
    std::vector<uint8_t> buf(70000);
    while (!m_stop && std::chrono::steady_clock::now() < m_deadline) {
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_udp, POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (int c : m_clients)
            fds.push_back({c, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 20);
        {
            std::lock_guard lock(m_mutex);
            if (m_dropAll) {
                for (int c : m_clients)
                    ::close(c);
                m_clients.clear();
                m_pending.clear();
                m_dropAll = false;
                continue;
            }
            for (const auto &bytes : m_tcpOut)
                for (int c : m_clients)
                    sendAll(c, bytes.data(), bytes.size());
            m_tcpOut.clear();
        }
        if (fds[0].revents & POLLIN) {
            char scrap[64];
            while (::read(m_wake[0], scrap, sizeof scrap) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_udp, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n > 0)
                handle(Transport::Udp, {buf.begin(), buf.begin() + n}, m_udp, &from, len, nullptr);
        }
        if (fds[2].revents & POLLIN) {
            const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard lock(m_mutex);
                m_clients.push_back(c);
                ++m_accepted;
            }
        }
        for (size_t i = 3; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int c = fds[i].fd;
            const ssize_t n = ::recv(c, buf.data(), buf.size(), 0);
            if (n <= 0) {
                std::lock_guard lock(m_mutex);
                ::close(c);
                m_clients.erase(std::find(m_clients.begin(), m_clients.end(), c));
                m_pending.erase(c);
                continue;
            }
            std::vector<uint8_t> *pending = nullptr;
            {
                std::lock_guard lock(m_mutex);
                pending = &m_pending[c];
            }
            handle(Transport::Tcp, {buf.begin(), buf.begin() + n}, c, nullptr, 0, pending);
        }
    }
}

} // namespace sessiontest
