/*
 * Runs one serial line from opening to close, with a reader thread beside the main thread. The two
 * meet in Shared: the reader fills the host's receive buffer, sets posted and sends WM_COMMNOTIFY,
 * then leaves the line alone until ReleaseReceiveBuffer clears the flag. HoldReader keeps it off
 * the port in the same way while the main thread reads for itself. The reader sleeps without a
 * time limit, so a change to connected, posted or hold that should set it going must be followed
 * by a wake on eventFd. Settings live in m_dcb and reach the port through applyDcb.
 */
#include "serial/CSerial.h"

#include "serial/DcbTexts.h"
#include "serial/WireForm.h"

#include "platform/messagequeue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace serial {
namespace {

// Every write must complete within this (the driver queue drains at the line's speed).
constexpr int kWriteTimeoutMs = 5000;
// How long the destructor waits for the reader to end before it leaves it to finish alone.
constexpr auto kReaderJoinTimeout = std::chrono::seconds(2);
// How long a closing line waits for its last bytes (a session's STOP) to go out.
constexpr auto kCloseDrainLimit = std::chrono::seconds(1);

// A closing line sends what was written last and drops only what came in unread; output that
// its flow control still holds after the limit is dropped too, so the close never hangs on it.
void dropUnsent(int fd)
{
    // Stays 0 if the driver cannot tell its output queue; then there is no wait and only the input
    // is dropped.
    const auto end = std::chrono::steady_clock::now() + kCloseDrainLimit;
    int queued = 0;
    while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && std::chrono::steady_clock::now() < end) {
        // With no events asked for, the poll serves as a 10 ms pause that a hang-up or error cuts
        // short.
        pollfd p{fd, 0, 0};
        ::poll(&p, 1, 10);
    }
    ::tcflush(fd, queued > 0 ? TCIOFLUSH : TCIFLUSH);
}

// Indexed by the value of LineOp, so the order here must follow the enum.
constexpr std::array<std::string_view, 6> kOpHeadings{
    "Cannot open the serial port",      "Cannot read the serial port settings", "Cannot apply the serial port settings",
    "Error reading from the serial port", "Error writing to the serial port",  "Error in the serial port test read"};

// Takes errno as an argument because later calls, such as the close after a failed lock, may
// change it.
std::string openFailure(const std::string &name, const std::string &device, int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return "no permission to use " + device + " for " + name +
               ": the user must be a member of the group that owns it (dialout)";
    // What flock with LOCK_NB gives when another open of the device holds the lock.
    case EWOULDBLOCK: return name + " (" + device + ") is in use by another program";
    case ENOENT:
    case ENXIO:
    case ENODEV: return name + ": there is no device " + device;
    default: return name + " (" + device + "): " + std::strerror(err);
    }
}

// The eventfd keeps a count until it is read, so a wake sent before the reader reaches its poll is
// not lost.
void wake(int eventFd)
{
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(eventFd, &one, sizeof one);
}

} // namespace

// Owned jointly by the line and its reader thread; whichever lets go last closes the descriptors.
// A reader that outlives the line can therefore still use fd without meeting a number reused for
// something else.
struct CSerial::Shared {
    int fd = -1;
    int eventFd = -1;
    std::atomic<bool> connected{false};
    // True from the reader's post until the main thread has taken the bytes; meanwhile the buffer
    // belongs to the main thread.
    std::atomic<bool> posted{false};
    // A count, since holds may nest; the reader runs at 0.
    std::atomic<int> hold{0};
    std::mutex passMutex; // held by the reader while it reads into the buffer
    std::span<uint8_t> buffer;
    platform::TargetId window = 0;
    std::mutex endMutex;
    std::condition_variable endSignal;
    // Guarded by endMutex. It lets the destructor wait with a time limit, which a plain thread
    // join cannot do.
    bool ended = false;

    ~Shared()
    {
        if (fd >= 0)
            ::close(fd); // also releases the flock
        if (eventFd >= 0)
            ::close(eventFd);
    }
    size_t waiting() const
    {
        int n = 0;
        return ::ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? size_t(n) : 0;
    }
    // Asks for no more than the driver reports as waiting. 0 stands for nothing there and for a
    // failed read alike, so callers look elsewhere for errors.
    size_t readWaiting(uint8_t *dst, size_t limit)
    {
        const size_t n = std::min(waiting(), limit);
        if (n == 0)
            return 0;
        const ssize_t got = ::read(fd, dst, n);
        return got > 0 ? size_t(got) : 0;
    }
};

// The two atomic references bind into *m_shared, so m_shared must stay declared before them in the
// class.
CSerial::CSerial(unsigned port, SettingsLocation *location, bool neverShowDialog, LineHost &host)
    : m_nPort(port), m_host(host), m_location(location), m_shared(std::make_shared<Shared>()),
      m_bIsConnected(m_shared->connected), m_bRxPosted(m_shared->posted)
{
    if (!open())
        return;
    const bool complete = LoadComCfg();
    // Without a location LoadComCfg reports complete, so the defaults never bring up the dialog.
    const bool showDialog = !complete && !neverShowDialog;
    m_shared->eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The order counts: no dialog appears if the event could not be made. ConfigureCom fails only
    // on a cancel, which is why that is the text left when the other two causes are ruled out.
    if (m_shared->eventFd < 0 || !ConfigureCom(showDialog, false) || m_host.mainWindow() == 0) {
        if (m_openError.empty())
            m_openError = m_shared->eventFd < 0 ? std::string("cannot make the reader's wake-up event")
                          : m_host.mainWindow() == 0 ? std::string("there is no main window")
                                                     : std::string("the port settings were cancelled");
        ::close(m_shared->fd);
        // Marks the line as closed, so the destructor neither saves nor drains, and Shared does
        // not close the descriptor a second time.
        m_shared->fd = -1;
        return;
    }
    m_bIsConnected = true;
}

CSerial::CSerial(int handle, std::string device, LineHost &host)
    : m_nPort(0), m_host(host), m_location(nullptr), m_device(std::move(device)), m_shared(std::make_shared<Shared>()),
      m_bIsConnected(m_shared->connected), m_bRxPosted(m_shared->posted)
{
    // Stored before the checks, so that the handle is closed with Shared even when the line is
    // refused.
    m_shared->fd = handle;
    SetDefaultDcb(m_dcb);
    ReadWireDcb(handle, m_dcb);
    m_shared->eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (handle < 0 || m_shared->eventFd < 0 || m_host.mainWindow() == 0) {
        m_openError = handle < 0                  ? "the modem call has no line"
                      : m_shared->eventFd < 0     ? "cannot make the reader's wake-up event"
                                                  : "there is no main window";
        return;
    }
    m_bIsConnected = true;
}

bool CSerial::open()
{
    const std::string name = "COM" + std::to_string(m_nPort);
    m_device = ComDevice(m_host.appSettings(), m_nPort).string();
    struct stat st{};
    if (::stat(m_device.c_str(), &st) != 0) {
        m_openError = openFailure(name, m_device, errno);
    } else if (!S_ISCHR(st.st_mode)) {
        m_openError = name + ": " + m_device + " is not a character device";
    } else {
        // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the line from
        // becoming the controlling terminal, and O_CLOEXEC keeps started programs from inheriting
        // the descriptor and with it the lock.
        const int fd = ::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            m_openError = openFailure(name, m_device, errno);
        } else if (!::isatty(fd)) {
            m_openError = name + ": " + m_device + " is not a serial line (not a tty)";
            ::close(fd);
        } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // flock, not TIOCEXCL: the exclusive tty mode does not stop root.
            m_openError = openFailure(name, m_device, errno);
            ::close(fd);
        } else {
            m_shared->fd = fd;
            // What a previous user left in the queues; from now on nothing is dropped.
            ::tcflush(fd, TCIOFLUSH);
        }
    }
    if (m_shared->fd >= 0)
        return true;
    m_host.showError(FormatError(LineOp::Open, m_openError));
    return false;
}

CSerial::~CSerial()
{
    // Comes first because saving asks for the flow control, which may apply settings to the line
    // and needs it open.
    if (m_location && m_shared->fd >= 0)
        SaveComCfg();
    // Must precede the wake: a reader woken while this is still true would use up the event and go
    // back to an endless poll.
    m_bIsConnected = false;
    if (m_thread.joinable()) {
        wake(m_shared->eventFd);
        std::unique_lock lock(m_shared->endMutex);
        if (m_shared->endSignal.wait_for(lock, kReaderJoinTimeout, [&] { return m_shared->ended; })) {
            lock.unlock();
            m_thread.join();
        } else {
            // It holds its own reference to what it shares and ends at its next pass.
            lock.unlock();
            m_thread.detach();
        }
    }
    if (m_shared->fd >= 0)
        dropUnsent(m_shared->fd);
}

// Works once per line: m_thread stays joinable even after the reader has ended on a failure.
// Buffer and window are set before the thread starts, so the reader can use them without a lock.
bool CSerial::StartWatchThread()
{
    if (!IsConnected() || m_thread.joinable())
        return false;
    m_shared->buffer = m_host.receiveBuffer().first(std::min(m_host.receiveBuffer().size(), kReceiveBufferSize));
    m_shared->window = m_host.mainWindow();
    m_thread = std::thread(CommWatchProc, m_shared);
    return true;
}

// One pass waits, reads at most a buffer full and posts it. The loop ends when connected goes
// false or the line fails; a failure is posted after the loop.
void CSerial::CommWatchProc(std::shared_ptr<Shared> s)
{
    std::string failure;
    while (s->connected) {
        const bool waitingForMain = s->posted || s->hold > 0;
        pollfd fds[2] = {{s->eventFd, POLLIN, 0}, {s->fd, POLLIN, 0}};
        // While the main thread has the buffer or a hold, only the event is watched. Unread bytes
        // would make the line readable at once each time, and the loop would spin.
        const int n = ::poll(fds, waitingForMain ? 1 : 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = std::string("waiting for the serial port: ") + std::strerror(errno);
            break;
        }
        if (fds[0].revents & POLLIN) {
            // Reading sets the count back to 0, so several wakes cost one pass.
            uint64_t count;
            [[maybe_unused]] ssize_t r = ::read(s->eventFd, &count, sizeof count);
        }
        // After a wait on the event alone fds[1] was not polled; the next pass looks at the flags
        // afresh.
        if (waitingForMain || !s->connected)
            continue;
        const short ev = fds[1].revents;
        if (ev == 0)
            continue;
        // The flags are tested again under the lock because a hold may have come during the poll.
        // HoldReader raises the count before it takes this lock, so either this pass sees the hold
        // or HoldReader waits for the pass to end.
        std::lock_guard pass(s->passMutex);
        // Once the line is let go the buffer may be gone: nothing more goes into it.
        if (s->hold > 0 || s->posted || !s->connected)
            continue;
        // Data first: an error or a hang-up that comes with bytes must not keep them back.
        const size_t got = s->readWaiting(s->buffer.data(), s->buffer.size());
        if (got > 0) {
            // Set before the post: the main thread might otherwise release the buffer first, and
            // the flag set afterwards would stop the reader for good.
            s->posted = true;
            platform::postMessage(s->window, platform::WM_COMMNOTIFY, got, 0);
            continue;
        }
        if (ev & (POLLHUP | POLLERR | POLLNVAL)) {
            failure = (ev & POLLNVAL) ? "the serial port was closed" : "the other end hung up the serial line";
            break;
        }
        // Readable with nothing waiting: an end of file on the device.
        uint8_t probe;
        // A length of 0 takes no byte, so one that arrived since the count is not lost.
        const ssize_t r = ::read(s->fd, &probe, 0);
        if (r < 0 && errno != EAGAIN && errno != EINTR) {
            failure = std::string("reading from the serial port: ") + std::strerror(errno);
            break;
        }
    }
    // When the destructor has already cleared the flag the line is closing on purpose, and no
    // error is posted.
    if (!failure.empty() && s->connected.exchange(false)) {
        const std::vector<uint8_t> text(failure.begin(), failure.end());
        platform::postMessage(s->window, WM_SERIALLINEERROR, 0, 0, text);
    }
    std::lock_guard lock(s->endMutex);
    s->ended = true;
    s->endSignal.notify_all();
}

void CSerial::ReleaseReceiveBuffer()
{
    // Cleared before the wake, so that the woken reader finds the buffer free and watches the line
    // again.
    m_bRxPosted = false;
    if (m_shared->eventFd >= 0)
        wake(m_shared->eventFd);
}

void CSerial::HoldReader(bool hold)
{
    if (hold) {
        // Raised before the lock is taken; a pass that starts later finds it and leaves the buffer
        // alone.
        ++m_shared->hold;
        // A pass that began before the hold has finished once the lock is free.
        std::lock_guard pass(m_shared->passMutex);
    } else {
        // Lowers the count by one but not below 0, so a release without a hold does nothing. A
        // failed exchange reloads held. From 2 to 1 the reader stays held; from 1 to 0 it is
        // woken.
        int held = m_shared->hold.load();
        while (held > 0 && !m_shared->hold.compare_exchange_weak(held, held - 1)) {
        }
        if (held == 1 && m_shared->eventFd >= 0)
            wake(m_shared->eventFd);
    }
}

size_t CSerial::GetInputBufCount() const { return m_shared->fd >= 0 ? m_shared->waiting() : 0; }

size_t CSerial::ReadComChar(uint8_t *buffer, uint32_t length)
{
    // A length of 70000 gives 4464 (70000 - 65536), while 0 or 65536 gives 1000, for which the
    // buffer must then have room.
    const uint32_t limit = (length & 0xFFFF) ? (length & 0xFFFF) : 1000;
    return m_shared->fd >= 0 ? m_shared->readWaiting(buffer, limit) : 0;
}

size_t CSerial::WriteComChar(const uint8_t *data, size_t length)
{
    if (m_shared->fd < 0)
        return 0;
    // One limit for the whole call, with a millisecond more per byte: 256 bytes get 5256 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs + int(length));
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_shared->fd, data + done, length - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        // EAGAIN means the output queue is full; the poll below waits for room. Other errors end
        // the call with the count so far.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{m_shared->fd, POLLOUT, 0};
        ::poll(&p, 1, int(left.count()));
    }
    return done;
}

// Drops both directions, including output not yet sent.
void CSerial::FlushCom()
{
    if (m_shared->fd >= 0)
        ::tcflush(m_shared->fd, TCIOFLUSH);
}

// Returns the count read, 0 when nothing came in time, and -1 when the line is closed or has
// failed with no bytes left to deliver.
int CSerial::read(uint8_t *buf, size_t max, int timeoutMs)
{
    if (m_shared->fd < 0)
        return -1;
    pollfd p{m_shared->fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return 0;
    // Capped because ReadComChar looks at the low 16 bits alone: 65536 would turn into 1000.
    const size_t got = ReadComChar(buf, uint32_t(std::min<size_t>(max, 0xFFFF)));
    if (got > 0)
        return int(got);
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
}

// 600 bytes go out as 256, 256 and 88. The limit and keepGoing are consulted between pieces, so
// one piece is tried even with a limit of 0, and a stuck piece may run to WriteComChar's own
// time-out.
bool CSerial::write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing)
{
    // In pieces a port drains in well under a second, so a cancel between them is heard soon.
    constexpr size_t kPiece = 256;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (size_t done = 0; done < data.size();) {
        const size_t n = std::min(kPiece, data.size() - done);
        const size_t written = WriteComChar(data.data() + done, n);
        done += written;
        // Tested before the limit, so data that went out completely counts as success even if
        // late.
        if (done == data.size())
            break;
        if (written < n || std::chrono::steady_clock::now() >= deadline || (keepGoing && !keepGoing()))
            return false;
    }
    return true;
}

bool CSerial::LoadComCfg()
{
    if (!m_location) {
        SetDefaultDcb(m_dcb);
        return true;
    }
    return serial::LoadComCfg(*m_location, m_nPort, m_dcb);
}

void CSerial::SaveComCfg()
{
    if (m_location)
        serial::SaveComCfg(*m_location, m_nPort, m_dcb, GetFlowControl());
}

// More than a query: an unknown pair changes m_dcb and sets the port anew, so IsXonXoff and
// SaveComCfg can do so too.
int CSerial::GetFlowControl()
{
    const int code = FlowControlCode(m_dcb);
    if (code >= 0)
        return code;
    // An XON/XOFF pair this program does not know: the port runs without it.
    m_dcb.fInX = false;
    std::string reason;
    applyDcb(reason);
    return 0;
}

// The reason must come in empty, as its text is what tells that MakeWireForm failed.
bool CSerial::applyDcb(std::string &reason)
{
    const WireForm form = MakeWireForm(m_dcb, reason);
    if (!reason.empty())
        return false;
    if (!ApplyWireForm(m_shared->fd, form)) {
        reason = std::strerror(errno);
        return false;
    }
    // A driver may accept a speed and run at another, so the speed is read back and compared.
    if (const uint32_t back = ReadWireSpeed(m_shared->fd); back != form.speed) {
        reason = "the port runs at " + std::to_string(back) + " instead of " + std::to_string(form.speed) + " bits per second";
        return false;
    }
    return true;
}

// With the dialog, settings the port refuses bring it up again, starting from the values just
// entered, until they apply or the user cancels. Without it there is one try, and true is returned
// even if that fails.
bool CSerial::ConfigureCom(bool showDialog, bool save)
{
    for (;;) {
        if (showDialog) {
            // A copy, so that a cancel leaves m_dcb as it was.
            DCB working = m_dcb;
            bool disabled = false;
            std::string device = m_device;
            if (!m_host.runSettingsDialog(m_nPort, working, disabled, device))
                return false;
            // The open line keeps its device; the choice counts from the next opening.
            if (m_nPort != 0 && !device.empty() && device != m_device)
                SetComDevice(m_host.appSettings(), m_nPort, device);
            m_bDisabled = disabled;
            SetComStatus(m_host.appSettings(), m_nPort, disabled ? kStatusDisabled : kStatusUnset);
            if (!(working == m_dcb)) {
                m_dcb = working;
                m_dcb.XonChar = kXonChar;
                m_dcb.XoffChar = kXoffChar;
            }
        }
        std::string reason;
        if (applyDcb(reason))
            break;
        m_host.showError(FormatError(LineOp::ApplySettings, reason));
        if (!showDialog) {
            // The port keeps its previous state; the defaults are what is saved later.
            SetDefaultDcb(m_dcb);
            break;
        }
    }
    if (save)
        SaveComCfg();
    return true;
}

// Asks the line itself rather than m_dcb; 0 when it is closed or cannot be read.
uint32_t CSerial::GetBaudRate() const
{
    DCB dcb;
    if (m_shared->fd < 0 || !ReadWireDcb(m_shared->fd, dcb))
        return 0;
    return ShownSpeed(dcb.BaudRate);
}

std::string CSerial::GetComDescription()
{
    // Works on a copy and calls FlowControlCode directly, because GetFlowControl could change the
    // port while it is merely being described.
    DCB dcb = m_dcb;
    if (m_shared->fd < 0 || !ReadWireDcb(m_shared->fd, dcb))
        return {};
    return FormatComCfg(m_nPort, dcb, FlowControlCode(dcb));
}

std::string CSerial::TestRead()
{
    const int fd = m_shared->fd;
    if (fd < 0)
        return FormatError(LineOp::TestRead, "the port is not open");
    std::string report = GetComDescription();
    serial_icounter_struct counts{};
    // The two kinds of overrun are added up: 2 and 3 are shown as 5.
    if (::ioctl(fd, TIOCGICOUNT, &counts) == 0)
        report += "\nLine errors: frame " + std::to_string(counts.frame) + ", overrun " +
                  std::to_string(counts.overrun + counts.buf_overrun) + ", parity " + std::to_string(counts.parity) +
                  ", break " + std::to_string(counts.brk);
    else
        report += "\nLine errors: not counted by this device";
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) == 0) {
        std::string set;
        // With CTS and DSR set, the text becomes "CTS | DSR".
        for (const auto &[bit, name] : {std::pair{TIOCM_CTS, "CTS"}, std::pair{TIOCM_DSR, "DSR"},
                                        std::pair{TIOCM_CAR, "RLSD"}, std::pair{TIOCM_RNG, "RING"}})
            if (lines & bit)
                set += (set.empty() ? "" : " | ") + std::string(name);
        report += "\nModem lines: " + (set.empty() ? std::string("none") : set);
    } else {
        report += "\nModem lines: not kept by this device";
    }
    // The reader stays off the port while the byte is read here.
    HoldReader(true);
    // Counted under the same hold as the read, so the reader cannot take the bytes in between.
    report += "\nWaiting: " + std::to_string(GetInputBufCount()) + " bytes";
    uint8_t byte = 0;
    // This takes the byte out of the input; it appears in the report and does not reach the
    // receive buffer.
    const ssize_t n = ::read(fd, &byte, 1);
    HoldReader(false);
    char read[32];
    if (n == 1)
        std::snprintf(read, sizeof read, "0x%02x", unsigned(byte));
    else
        std::snprintf(read, sizeof read, "nothing");
    return report + "\nRead: " + read;
}

std::string CSerial::FormatError(LineOp op, const std::string &detail)
{
    std::string report(kOpHeadings[size_t(op)]);
    report += "\n" + detail + "\n";
    // An open line is described from its present settings; a closed one by name and device alone,
    // such as "COM3 (/dev/ttyS2)".
    report += m_shared->fd >= 0 ? GetComDescription() : "COM" + std::to_string(m_nPort) + " (" + m_device + ")";
    return report;
}

} // namespace serial
