/*
 * Plays the host for one work station session whose remote GUI the test drives itself. An inner
 * host serves the terminal session and accepts the DWM connection; this class borrows that
 * connection's descriptor and exchanges raw packets on it. WaitForDwm has to succeed before Send
 * or Answer can do anything, since it is what sets the descriptor. Event notices come by the
 * terminal session instead, as bytes counted in a shared counter that WaitNotice draws down.
 */
#include "tests/host/dwm/DwmPlayHost.h"

#include <poll.h>
#include <sys/socket.h>

#include <fstream>

#include "tests/host/connection/CycleTestHost.h"
#include "session/crypt/password_scrambler.h"

namespace dwmhost {

using namespace std::chrono;

DwmPlayHost::DwmPlayHost(seconds lifetime, uint16_t port)
{
    sessiontest::CycleTestHost::Options options;
    options.port = port;
    options.name = "DWMHOST";
    options.mode = 0x42; // a remote-GUI server over TCP
    options.dwmAnswer = 0;
    options.lifetime = lifetime;
    options.greeting = [](int16_t) { return std::string("DWM PLAY\r\n"); };
    // The lambda holds its own reference to the counter, so counting does not depend on this
    // object's members. The empty reply means typed input gets no answer.
    options.reply = [notices = m_notices](int16_t, const std::string &received) {
        for (char c : received)
            if (uint8_t(c) == 0xEF)
                ++*notices;
        return std::string();
    };
    m_host = std::make_unique<sessiontest::CycleTestHost>(options);
}

// Defined here because the header merely forward-declares CycleTestHost, and unique_ptr needs the
// complete type to delete it.
DwmPlayHost::~DwmPlayHost() = default;

std::string DwmPlayHost::startError() const { return m_host->started() ? std::string() : m_host->startError(); }

uint16_t DwmPlayHost::port() const { return m_host->port(); }

bool DwmPlayHost::WriteProfile(const std::string &path) const
{
    std::ofstream profile(path, std::ios::binary | std::ios::trunc);
    profile << "[Host]\r\nSERVER=DWMHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << port()
            << "\r\n[Preferences]\r\nACCOUNT=DWM\r\nPASSWORD=" << session::crypt::PasswordScrambler().ScramblePassword("dwm")
            << "\r\nNewTimeOut=5\r\n";
    // Closing first flushes the buffer, so a write that fails late still shows in the stream's
    // state.
    profile.close();
    return bool(profile);
}

bool DwmPlayHost::WaitForDwm(milliseconds limit)
{
    if (!m_host->waitFor([this] { return m_host->dwmConnection() >= 0; }, limit))
        return false;
    m_fd = m_host->dwmConnection();
    return true;
}

void DwmPlayHost::HoldSessionStart(bool hold) { m_host->holdStartAnswers(hold); }

bool DwmPlayHost::Send(const Bytes &bytes) const
{
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that would end the
    // program.
    return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

std::optional<Packet> DwmPlayHost::Answer(milliseconds limit)
{
    // One deadline covers all the reads: with a limit of 1000 ms and a first piece after 600, 400
    // are left for the rest.
    const auto deadline = steady_clock::now() + limit;
    while (true) {
        if (auto packet = m_reader.Next())
            return packet;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd p{m_fd, POLLIN, 0};
        if (m_fd < 0 || m_closed || left <= 0 || ::poll(&p, 1, int(left)) != 1)
            return std::nullopt;
        uint8_t buf[4096];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_closed = true;
            return std::nullopt;
        }
        m_reader.Feed(buf, size_t(n));
    }
}

bool DwmPlayHost::WaitNotice(milliseconds limit)
{
    if (!m_host->waitFor([this] { return m_notices->load() > 0; }, limit))
        return false;
    --*m_notices;
    return true;
}

size_t DwmPlayHost::RequestsReceived() const { return m_host->commands().size(); }

} // namespace dwmhost
