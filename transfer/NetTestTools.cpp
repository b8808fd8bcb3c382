/*
 * Measures a TCP link between two machines: one side runs FileRxTest, the other FileTxTest, while
 * ServerTest sends typed lines to a server. In the file test the sender sends four size bytes, low
 * byte first, and then the data; the receiver answers the size with one kAck, which the sender
 * reads only after its data. The sockets do not block, so waits on them go through waitFor, which
 * lets the user's events run and notices a cancel. RxHistogram turns the samples of a receive run
 * into text.
 */
#include "transfer/NetTestTools.h"

#include "platform/filedescriptor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace transfer {

namespace {

constexpr int kSliceMs = 20;

using Clock = std::chrono::steady_clock;

// A non-blocking TCP socket, or one that accept() gave.
class Socket : public platform::Fd {
public:
    Socket() : platform::Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    explicit Socket(int fd) : platform::Fd(fd) {}
    int fd() const { return get(); }
};

// Reads errno, so it must run before another call can change it.
std::string errorText(const char *call) { return std::string("Error: ") + std::to_string(errno) + " - " + call + "()"; }

bool parseAddress(const std::string &text, uint16_t port, sockaddr_in &out)
{
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return ::inet_pton(AF_INET, text.c_str(), &out.sin_addr) == 1;
}

std::string addressText(const sockaddr_in &a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

// Waits in short slices, letting events run, until the socket is ready, the user cancels or
// the time is up.
bool waitFor(int fd, short events, unsigned ms, NetTestUser &user)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, kSliceMs);
        // An error or hang-up on the socket counts as ready too; the socket call that follows
        // finds out which it was.
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
        // Reached after an idle slice or a signal. A cancel and a timeout both give false, so a
        // caller that must tell them apart asks the user again.
        if (user.pumpAndCheckCancel())
            return false;
    }
    return false;
}

bool connectWithCancel(Socket &s, const sockaddr_in &to, unsigned ms, NetTestUser &user)
{
    if (::connect(s.fd(), reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return true;
    if (errno != EINPROGRESS || !waitFor(s.fd(), POLLOUT, ms, user))
        return false;
    // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded, and a
    // refused connection shows up here.
    int error = 0;
    socklen_t len = sizeof error;
    return ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

bool sendAll(int fd, const uint8_t *bytes, size_t length, const NetTestTimeouts &t, NetTestUser &user)
{
    while (length > 0) {
        // send may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE, which by default ends the
        // program.
        const ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n, length -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // idleMs limits each wait for room, not the whole send, so a slow line that keeps moving
        // is not cut off.
        if (!waitFor(fd, POLLOUT, t.idleMs, user))
            return false;
    }
    return true;
}

// Reads up to room bytes; 0 at the end of the stream or when the wait ended, -1 on error.
long recvSome(int fd, uint8_t *out, size_t room, const NetTestTimeouts &t, NetTestUser &user)
{
    while (true) {
        const ssize_t n = ::recv(fd, out, room, 0);
        if (n >= 0)
            return long(n);
        if (errno != EAGAIN && errno != EINTR)
            return -1;
        if (!waitFor(fd, POLLIN, t.idleMs, user))
            return 0;
    }
}

std::string rateSummary(uint64_t bytes, uint64_t ms, bool canceled)
{
    // 8 bits times 1000 ms: 1000000 bytes in 2000 ms give 4000000 bps. Zero ms gives 0 rather than
    // a division by zero.
    const uint64_t bps = ms ? bytes * 8000 / ms : 0;
    std::string s = std::to_string(ms) + " ms\n" + std::to_string(bps) + " bps";
    if (canceled)
        s += "\nCANCELLED";
    return s;
}

uint64_t msSince(Clock::time_point start)
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

// size goes in as the wish and comes back as what the system reports, which on Linux is usually
// double the wish; on failure it keeps its value. note can get text on success too, when the two
// differ.
bool SetSocketBufferSize(int socket, int option, uint32_t &size, std::string *note)
{
    int wanted = int(size);
    if (::setsockopt(socket, SOL_SOCKET, option, &wanted, sizeof wanted) != 0) {
        if (note)
            *note = errorText("setsockopt");
        return false;
    }
    int granted = 0;
    socklen_t len = sizeof granted;
    if (::getsockopt(socket, SOL_SOCKET, option, &granted, &len) != 0) {
        if (note)
            *note = errorText("getsockopt");
        return false;
    }
    if (uint32_t(granted) != size && note)
        *note = "Buf size = " + std::to_string(granted) + " bytes (Requested was " + std::to_string(size) + " bytes)";
    size = uint32_t(granted);
    return true;
}

NetTestResult FileRxTest(const std::string &targetPath, const std::string &listenAddress, NetTestUser &user,
                         uint16_t port, NetTestTimeouts t, bool keepSamples)
{
    NetTestResult r;
    sockaddr_in here{};
    if (targetPath.empty() || !parseAddress(listenAddress, port, here))
        return r.summary = "Error: the address to listen on is not a numeric IPv4 address", r;
    Socket listener;
    uint32_t bufferSize = kSocketBufferSize;
    // Set before listen, because an accepted connection takes its receive buffer size from the
    // listening socket.
    SetSocketBufferSize(listener.fd(), SO_RCVBUF, bufferSize, nullptr);
    const int yes = 1;
    ::setsockopt(listener.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listener.fd(), reinterpret_cast<sockaddr *>(&here), sizeof here) != 0)
        return r.summary = "Error: bind()", r;
    if (::listen(listener.fd(), 5) != 0)
        return r.summary = "Error: listen()", r;
    user.showLine(1, addressText(here));
    user.showLine(0, "Waiting for sender...");
    if (!waitFor(listener.fd(), POLLIN, t.acceptMs, user))
        return r.summary = "No sender connected", r;
    sockaddr_in peer{};
    socklen_t peerLen = sizeof peer;
    Socket conn(::accept4(listener.fd(), reinterpret_cast<sockaddr *>(&peer), &peerLen, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (conn.fd() < 0)
        return r.summary = "Error: accept()", r;
    // Asked before the target is opened, so refusing a sender leaves an existing file as it was.
    if (!user.acceptPeer(addressText(peer)))
        return r.summary = "The sender " + addressText(peer) + " was refused", r;

    // An existing file is emptied, a link as the last path element is refused, and 0600 applies
    // only to a file created here.
    const int out = ::open(targetPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return r.summary = "Error trying to open the file '" + targetPath + "': " + std::strerror(errno), r;
    user.showLine(0, "Waiting for size of file '" + targetPath + "'...");
    uint8_t sizeBytes[4];
    size_t got = 0;
    while (got < 4) {
        const long n = recvSome(conn.fd(), sizeBytes + got, 4 - got, t, user);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    // Bytes 00 10 00 00 give 4096. The top byte is widened first, since shifting it as an int
    // could reach the sign bit. A short read gives 0, which the next test refuses along with a
    // real size of 0.
    const uint32_t size = got == 4 ? uint32_t(sizeBytes[0] | sizeBytes[1] << 8 | sizeBytes[2] << 16 | uint32_t(sizeBytes[3]) << 24) : 0;
    if (size == 0 || size > kTestFileMax) {
        ::close(out);
        ::unlink(targetPath.c_str());
        return r.summary = got < 4 ? "The sender sent no size" : "The size " + std::to_string(size) + " is refused", r;
    }
    r.expected = size;
    user.showLine(0, "Receiving '" + targetPath + "' (" + std::to_string(size) + " bytes): Sending ACK...");
    sendAll(conn.fd(), &kAck, 1, t, user);
    user.showLine(0, "Receiving '" + targetPath + "' (" + std::to_string(size) + " bytes)");

    std::vector<uint8_t> buffer(std::min<size_t>(size, kRxBufferMax));
    size_t fill = 0;
    bool canceled = false, written = true;
    const bool toDisk = user.useDisk(kWriteToDiskQuestion);
    const auto start = Clock::now();
    while (r.bytes < size) {
        // Nothing past size is taken. The flush below keeps free space in the buffer, so room is
        // not 0 here and a result of 0 does mean the end of the stream or of the wait.
        const size_t room = std::min<size_t>({kSocketBufferSize, buffer.size() - fill, size_t(size - r.bytes)});
        const long n = recvSome(conn.fd(), buffer.data() + fill, room, t, user);
        if (n <= 0) {
            canceled = user.pumpAndCheckCancel();
            break;
        }
        fill += size_t(n), r.bytes += uint64_t(n);
        user.showProgress(r.bytes, size);
        // fill is recorded before a flush and nextRead after it, so a flushed sample shows the
        // filled buffer and the size of the read into the emptied one.
        RxSample sample{msSince(start), uint32_t(n), r.bytes, 0, uint32_t(fill), 0, false};
        // Flushes when a full-size read would no longer fit. A file smaller than kSocketBufferSize
        // is thus flushed after each read.
        if (buffer.size() - fill < kSocketBufferSize) {
            // After a failed write no further one is tried, but receiving goes on so that the rate
            // is still measured. Without toDisk the data is dropped and written stays true.
            written = written && (!toDisk || platform::writeAll(out, {buffer.data(), fill}));
            fill = 0;
            sample.flushed = true;
        }
        if (keepSamples && r.samples.size() < kMaxRxSamples) {
            sample.bps = sample.ms ? r.bytes * 8000 / sample.ms : 0;
            sample.nextRead = uint32_t(std::min<size_t>({kSocketBufferSize, buffer.size() - fill, size_t(size - r.bytes)}));
            r.samples.push_back(sample);
        }
    }
    written = written && (!toDisk || platform::writeAll(out, {buffer.data(), fill}));
    // close stands first so that it runs even after a failed write; it can also report a write
    // error that came late.
    written = ::close(out) == 0 && written;
    r.ok = written && r.bytes == size;
    r.summary = "Received " + std::to_string(r.bytes) + "/" + std::to_string(size) + " bytes of '" + targetPath +
                "'\nRcv bufsize=" + std::to_string(bufferSize) + " bytes\n" +
                rateSummary(r.bytes, msSince(start), canceled);
    if (!written)
        r.summary += "\nThe file could not be written";
    return r;
}

std::string RxHistogram(const NetTestResult &result)
{
    std::string text = result.summary + "\n----------------------------------\n";
    const size_t count = result.samples.size();
    uint64_t before = 0;
    for (size_t i = 0; i < count; ++i) {
        const RxSample &s = result.samples[i];
        // Time since the previous sample: samples at 5, 12 and 130 ms have gaps 5, 7 and 118, and
        // the last, being 100 ms or more, gets the marker.
        const uint64_t gap = s.ms - std::min(before, s.ms);
        before = s.ms;
        char line[256];
        std::snprintf(line, sizeof line, "\n[%zu/%zu]-Packet=%llu/%llu [%u] bytes- %llu (%llu) msec- [%u] %llu bps [%u bytes]",
                      i + 1, count, static_cast<unsigned long long>(s.received),
                      static_cast<unsigned long long>(result.expected), s.bytes, static_cast<unsigned long long>(s.ms),
                      static_cast<unsigned long long>(gap), s.fill, static_cast<unsigned long long>(s.bps), s.nextRead);
        text += line;
        if (gap > 99)
            text += "<<<<<<<<<<<<<<<<<<";
        if (s.flushed)
            text += "\n";
    }
    return text;
}

NetTestResult FileTxTest(const std::string &sourcePath, const std::string &receiverAddress, NetTestUser &user,
                         uint16_t port, NetTestTimeouts t)
{
    NetTestResult r;
    sockaddr_in to{};
    if (sourcePath.empty() || !parseAddress(receiverAddress, port, to))
        return r.summary = "Error: the receiver's address is not a numeric IPv4 address", r;
    const int in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    // The tests run in order, so fstat sees only a good descriptor. S_ISREG is needed because a
    // read-only open also succeeds on a folder.
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 ||
        uint64_t(st.st_size) > kTestFileMax) {
        if (in >= 0)
            ::close(in);
        return r.summary = "\nThe file '" + sourcePath + "' was not found (or is empty or too large)", r;
    }
    const uint32_t size = uint32_t(st.st_size);
    r.expected = size;
    Socket s;
    user.showLine(1, addressText(to));
    user.showLine(0, "Waiting for receiver at " + addressText(to) + "...");
    if (!connectWithCancel(s, to, t.connectMs, user)) {
        ::close(in);
        return r.summary = "connect() failed", r;
    }
    const bool fromDisk = user.useDisk(kReadFromDiskQuestion);
    uint32_t block = kSocketBufferSize;
    SetSocketBufferSize(s.fd(), SO_SNDBUF, block, nullptr);
    // The granted size may be larger than asked; the clamp keeps a block between 1024 bytes and
    // kSocketBufferSize.
    block = std::clamp<uint32_t>(block, 1024, kSocketBufferSize);
    user.showLine(0, "Sending size of file '" + sourcePath + "' (" + std::to_string(size) + " bytes) to " +
                         addressText(to) + "...");
    const uint8_t sizeBytes[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    bool ok = sendAll(s.fd(), sizeBytes, 4, t, user);
    user.showLine(0, "Sending '" + sourcePath + "' to " + addressText(to) + "...");
    std::vector<uint8_t> buffer(block);
    const auto start = Clock::now();
    while (ok && r.bytes < size) {
        const size_t want = size_t(std::min<uint64_t>(block, size - r.bytes));
        // Without the disk the zero-filled buffer is sent as it is, so that file reads do not
        // count in the rate.
        const ssize_t n = fromDisk ? ::read(in, buffer.data(), want) : ssize_t(want);
        // A file that got shorter meanwhile ends the loop here, and r.ok turns out false because
        // bytes stays below size.
        if (n <= 0)
            break;
        ok = sendAll(s.fd(), buffer.data(), size_t(n), t, user);
        if (ok)
            r.bytes += uint64_t(n);
        user.showProgress(r.bytes, size);
    }
    ::close(in);
    // The receiver's acknowledgement is read before the close: a close with an unread byte
    // resets the connection and throws away what the receiver has not read yet.
    if (ok) {
        ::shutdown(s.fd(), SHUT_WR);
        uint8_t drain[64];
        // Runs until the receiver closes, fails or stays silent for idleMs; the shutdown above
        // closed only the sending side, so reading still works.
        while (recvSome(s.fd(), drain, sizeof drain, t, user) > 0) {
        }
    }
    r.ok = ok && r.bytes == size;
    r.summary = "Sent " + std::to_string(r.bytes) + "/" + std::to_string(size) + " bytes of '" + sourcePath +
                "'\nBufSize = " + std::to_string(block) + " bytes\n" + rateSummary(r.bytes, msSince(start), !ok);
    return r;
}

NetTestResult ServerTest(const std::string &serverAddress, NetTestUser &user, uint16_t port, NetTestTimeouts t)
{
    NetTestResult r;
    sockaddr_in to{};
    if (!parseAddress(serverAddress, port, to))
        return r.summary = "Error: the server's address is not a numeric IPv4 address", r;
    Socket s;
    user.showLine(1, addressText(to));
    user.showLine(0, "Waiting for OrvexWS Server at " + addressText(to) + "...");
    if (!connectWithCancel(s, to, t.connectMs, user))
        return r.summary = "connect() failed", r;
    const std::string hello = kServerTestService;
    if (!sendAll(s.fd(), reinterpret_cast<const uint8_t *>(hello.data()), hello.size(), t, user))
        return r.summary = "The greeting could not be sent", r;
    uint8_t answer = 0;
    // The server's acknowledgement; a silent server ends the test after the idle time.
    if (recvSome(s.fd(), &answer, 1, t, user) != 1 || answer != kAck)
        return r.summary = "The server did not acknowledge the test", r;
    std::string line;
    // An empty line or false from nextLine ends the test normally. The CR added to each line
    // counts in bytes, so "abc" adds 4.
    while (user.nextLine(&line) && !line.empty()) {
        line += '\r';
        if (!sendAll(s.fd(), reinterpret_cast<const uint8_t *>(line.data()), line.size(), t, user))
            return r.summary = "The text could not be sent", r;
        r.bytes += line.size();
    }
    // No answer to the lines is read, so success means that the socket took them, not that the
    // server handled them.
    r.ok = true;
    r.summary = "Sent " + std::to_string(r.bytes) + " bytes";
    return r;
}

} // namespace transfer
