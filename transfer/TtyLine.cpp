#include "transfer/TtyLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace transfer {

namespace {

constexpr int kWriteSliceMs = 100;

uint32_t baudOf(speed_t s)
{
    struct Entry {
        speed_t code;
        uint32_t bps;
    };
    static constexpr Entry table[] = {
        {B300, 300},       {B1200, 1200},     {B2400, 2400},     {B4800, 4800},
        {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
        {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const Entry &e : table)
        if (e.code == s)
            return e.bps;
    return 0;
}

} // namespace

TtyLine::TtyLine(int fd) : m_fd(fd) { makeRaw(); }

TtyLine::TtyLine(const std::string &path)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open line " + path);
    m_owned = true;
    makeRaw();
}

TtyLine::~TtyLine()
{
    if (m_savedFlags >= 0)
        fcntl(m_fd, F_SETFL, m_savedFlags);
    if (m_restore)
        tcsetattr(m_fd, TCSANOW, &m_saved); // not TCSADRAIN: a receiver that stopped reading would hold us
    if (m_owned)
        ::close(m_fd);
}

void TtyLine::makeRaw()
{
    m_savedFlags = fcntl(m_fd, F_GETFL);
    if (m_savedFlags >= 0)
        fcntl(m_fd, F_SETFL, m_savedFlags | O_NONBLOCK);
    termios t{};
    if (tcgetattr(m_fd, &t) != 0)
        return; // not a tty (a pipe or a socket pair): nothing to switch
    m_saved = t;
    m_restore = true;
    cfmakeraw(&t);
    // Flow control would eat the XON/XOFF that the protocols send as pacing hints.
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(m_fd, TCSANOW, &t);
    m_speed = baudOf(cfgetospeed(&t));
}

int TtyLine::read(uint8_t *buf, size_t max, int timeoutMs)
{
    // Read first and wait only when nothing is there: while data flows, one call per block.
    for (bool waited = false;;) {
        ssize_t n = ::read(m_fd, buf, max);
        if (n > 0)
            return int(n);
        if (n == 0)
            return -1; // end of file: the other end hung up
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return -1; // EIO: the other end hung up
        if (waited || timeoutMs == 0)
            return 0;
        pollfd p{m_fd, POLLIN, 0};
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            return 0;
        waited = true;
    }
}

bool TtyLine::write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(m_fd, data.data() + done, data.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
        // The line is full: wait in short slices, so a cancel or a signal is heard at once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || (keepGoing && !keepGoing()))
            return false;
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, int(std::min<int64_t>(left, kWriteSliceMs)));
    }
    return true;
}

void TtyLine::purge() { tcflush(m_fd, TCIFLUSH); }

} // namespace transfer
