// The hostile UDP peer: one thread that reads requests on the server port and sends the
// planned datagrams when they fall due.
#include "HostileUdpPeer.h"

#include "Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace sessiontest {
namespace {

constexpr size_t kHeader = 6;
constexpr size_t kWhoName = 29;
constexpr size_t kWhoAnswer = 35;

int boundUdp(uint16_t &port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a = loopback(0);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        throw std::runtime_error("hostile peer: no UDP socket on 127.0.0.1");
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return s;
}

void put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

} // namespace

std::vector<uint8_t> HostileUdpPeer::header(int16_t command, uint16_t length, uint16_t mark)
{
    std::vector<uint8_t> h(kHeader);
    put16(h, 0, uint16_t(command));
    put16(h, 2, mark);
    put16(h, 4, length);
    return h;
}

std::vector<uint8_t> HostileUdpPeer::packet(int16_t command, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> p(kHeader + data.size());
    const std::vector<uint8_t> h = header(command, uint16_t(data.size()));
    std::copy(data.begin(), data.end(), std::copy(h.begin(), h.end(), p.begin()));
    return p;
}

std::vector<uint8_t> HostileUdpPeer::whoAnswer(const std::string &name, uint8_t kind, uint16_t version)
{
    std::vector<uint8_t> a(kWhoAnswer, 0);
    std::copy_n(name.begin(), std::min(name.size(), kWhoName - 1), a.begin());
    a[29] = 0x02; // mode: TCP level 2
    a[30] = kind;
    put16(a, 31, 1); // takes sessions
    put16(a, 33, version);
    return a;
}

std::vector<uint8_t> HostileUdpPeer::lyingLength(int16_t command, uint16_t announced, size_t carried)
{
    std::vector<uint8_t> p(kHeader + carried, 0x41);
    const std::vector<uint8_t> h = header(command, announced);
    std::copy(h.begin(), h.end(), p.begin());
    return p;
}

HostileUdpPeer::HostileUdpPeer(std::chrono::seconds lifetime)
    : m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    m_server = boundUdp(m_port);
    for (int i = 0; i < kStrangers; ++i) {
        uint16_t port = 0;
        m_strangers.push_back(boundUdp(port));
        m_strangerPorts.push_back(port);
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("hostile peer: no pipe");
    m_thread = std::thread([this] { run(); });
}

HostileUdpPeer::~HostileUdpPeer()
{
    m_stop = true;
    const char c = 0;
    (void)!::write(m_wake[1], &c, 1);
    m_thread.join();
    for (int fd : m_strangers)
        ::close(fd);
    for (int fd : {m_server, m_wake[0], m_wake[1]})
        ::close(fd);
}

void HostileUdpPeer::plan(int16_t command, std::vector<Datagram> datagrams)
{
    std::lock_guard lock(m_mutex);
    m_plans[command] = std::move(datagrams);
}

int HostileUdpPeer::socketOf(int sender) const { return sender < 0 ? m_server : m_strangers.at(size_t(sender)); }

void HostileUdpPeer::sendTo(uint16_t port, const std::vector<uint8_t> &bytes, int sender)
{
    const sockaddr_in to = loopback(port);
    ::sendto(socketOf(sender), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

std::vector<int16_t> HostileUdpPeer::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void HostileUdpPeer::run()
{
    std::vector<uint8_t> buffer(65536);
    while (!m_stop && std::chrono::steady_clock::now() < m_deadline) {
        const auto now = std::chrono::steady_clock::now();
        // Send what is due, in order.
        std::stable_sort(m_jobs.begin(), m_jobs.end(), [](const Job &a, const Job &b) { return a.at < b.at; });
        while (!m_jobs.empty() && m_jobs.front().at <= now) {
            const Job job = m_jobs.front();
            m_jobs.erase(m_jobs.begin());
            sendTo(job.toPort, job.bytes, job.sender);
            --m_unsent;
        }
        int waitMs = 50;
        if (!m_jobs.empty())
            waitMs = int(std::clamp<int64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(m_jobs.front().at - now).count(), 0, 50));
        pollfd fds[2] = {{m_server, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, waitMs) <= 0 || !(fds[0].revents & POLLIN))
            continue;
        m_reading = true;
        planAnswer(buffer);
        m_reading = false;
    }
}

void HostileUdpPeer::planAnswer(std::vector<uint8_t> &buffer)
{
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_server, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
    if (n < ssize_t(kHeader))
        return;
    const int16_t command = int16_t(buffer[0] | buffer[1] << 8);
    const uint16_t mark = uint16_t(buffer[2] | buffer[3] << 8);
    if (mark != kMark)
        return;
    std::vector<Datagram> datagrams;
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(command);
        if (auto it = m_plans.find(command); it != m_plans.end())
            datagrams = it->second;
    }
    auto at = std::chrono::steady_clock::now();
    for (const Datagram &g : datagrams) {
        for (int copy = 0; copy < g.copies; ++copy) {
            if (copy > 0)
                at += g.gap;
            m_jobs.push_back({at, g.sender, ntohs(from.sin_port), g.bytes});
            ++m_unsent;
        }
    }
}

bool HostileUdpPeer::waitAnswered(std::chrono::milliseconds bound) const
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // The socket first: a request read after this look has set m_reading before the read.
        pollfd p{m_server, POLLIN, 0};
        const bool waiting = ::poll(&p, 1, 0) > 0;
        if (!waiting && !m_reading && m_unsent == 0)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace sessiontest
