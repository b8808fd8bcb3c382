/*
 * Opens a tty, claims it with a lock, sets it raw and then moves bytes and modem control signals
 * over the one descriptor in m_fd. open works on a local descriptor and stores it only after the
 * last step that can fail, so m_fd is either -1 or a configured line. The other methods check m_fd
 * before they use it. The descriptor is non-blocking, so write and readSome wait in poll and not
 * in the transfer itself.
 */
#include "serial/modem/ModemPort.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace serial::modem {
namespace {

speed_t speedBits(unsigned speed)
{
    // A speed outside this list, such as 14400, gives 115200 and no error.
    switch (speed) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    default: return B115200;
    }
}

std::string openFailure(const std::string &device, int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return "no permission to use " + device + " (the user must be in the group that owns it, dialout)";
    case EWOULDBLOCK: return device + " is in use by another program";
    case ENOENT:
    case ENXIO:
    case ENODEV: return "there is no device " + device;
    default: return device + ": " + std::strerror(err);
    }
}

} // namespace

bool ModemPort::open(const std::string &device, unsigned speed, std::string &why)
{
    // The old line is given up first, so a failed open leaves the port closed, while device()
    // still names the earlier one.
    close();
    struct stat st{};
    if (::stat(device.c_str(), &st) != 0) {
        why = openFailure(device, errno);
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        why = device + " is not a character device";
        return false;
    }
    // O_NOCTTY keeps the line from becoming the controlling terminal, whose hang-up would signal
    // the process. O_NONBLOCK lets the open return without a carrier.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = openFailure(device, errno);
        return false;
    }
    termios t{};
    if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
        why = device + " is not a serial line (not a tty)";
        ::close(fd);
        return false;
    }
    // flock, not TIOCEXCL: the exclusive tty mode does not stop root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = openFailure(device, errno);
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&t);
    // The size bits are cleared first because CS8 is a value within the CSIZE mask. CLOCAL makes
    // the tty ignore the carrier, which is absent until a call connects.
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speedBits(speed));
    ::cfsetospeed(&t, speedBits(speed));
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        why = device + ": cannot set the line: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    m_device = device;
    // The result is not checked: a pty has no DTR and is still usable.
    setDtr(true);
    return true;
}

void ModemPort::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // HUPCL drops DTR; the flock goes with the descriptor
    m_fd = -1;
}

bool ModemPort::write(std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size() && m_fd >= 0) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        // The output queue is full. The two seconds limit each wait for room, not the whole write.
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, 2000) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return false;
    }
    return done == bytes.size();
}

ModemPort::Read ModemPort::readSome(std::string &into, std::chrono::milliseconds wait)
{
    if (m_fd < 0)
        return Read::Ended;
    pollfd p{m_fd, POLLIN, 0};
    // The poll has to come first: with VMIN and VTIME at 0, reading an idle line can return 0,
    // which counts as a hang-up below.
    if (::poll(&p, 1, int(wait.count())) <= 0)
        return Read::Nothing;
    char buf[512];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n > 0) {
        into.append(buf, size_t(n));
        return Read::Data;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return Read::Nothing;
    return Read::Ended; // 0 or EIO: the tty hung up
}

bool ModemPort::ended() const
{
    if (m_fd < 0)
        return true;
    // No events are asked for, since poll reports hang-up, error and a bad descriptor anyway.
    pollfd p{m_fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void ModemPort::flushInput()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
}

void ModemPort::followCarrier(bool follow)
{
    termios t{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &t) != 0)
        return;
    if (follow)
        t.c_cflag &= ~tcflag_t(CLOCAL);
    else
        t.c_cflag |= CLOCAL;
    ::tcsetattr(m_fd, TCSANOW, &t);
}

std::optional<bool> ModemPort::carrier() const
{
    int bits = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCMGET, &bits) != 0)
        return std::nullopt;
    return (bits & TIOCM_CAR) != 0;
}

bool ModemPort::setDtr(bool on)
{
    // TIOCMBIS and TIOCMBIC touch only the bits given, so RTS keeps its state.
    int bit = TIOCM_DTR;
    return m_fd >= 0 && ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

} // namespace serial::modem
