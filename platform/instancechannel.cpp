// The instance channel over AF_UNIX stream sockets: a non-blocking listening socket watched by
// socket notifiers on the main thread, one request and one answer per connection; the sending
// side is plain socket calls bounded by poll, so that it works on any thread and never hangs.
#include "platform/instancechannel.h"

#include "platform/filedescriptor.h"
#include "platform/instanceframe.h"
#include "platform/messagequeue.h"
#include "platform/messagetarget.h"
#include "platform/paths.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::instanceframe;

namespace platform {
namespace {

// A peer that has not delivered its whole frame by then is dropped.
constexpr std::chrono::milliseconds kFrameTimeout{2000};
// Out of descriptors, a waiting connection keeps the listening socket readable: the listener
// rests this long instead of spinning on it.
constexpr std::chrono::milliseconds kAcceptPause{100};

std::string hex(MessageId id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(id));
    return text;
}

// For a path that checkPathFits let through.
sockaddr_un socketAddress(const fs::path &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    return addr;
}

// Connects to a socket path; the error number when that fails.
std::variant<std::unique_ptr<Fd>, int> connectTo(const fs::path &path)
{
    const sockaddr_un addr = socketAddress(path);
    auto fd = std::make_unique<Fd>(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd->get() < 0)
        return errno;
    // A local connect completes at once or fails at once; it does not wait for the listener.
    if (::connect(fd->get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0)
        return errno;
    return fd;
}

std::optional<uid_t> peerUid(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return std::nullopt;
    return cred.uid;
}

void checkPathFits(const fs::path &path)
{
    constexpr size_t kLongest = sizeof(sockaddr_un{}.sun_path) - 1;
    if (path.native().size() > kLongest)
        throw InstanceChannelError("instance socket path " + path.string() + " is " +
                                   std::to_string(path.native().size()) + " bytes long; a local socket takes " +
                                   std::to_string(kLongest));
}

using Clock = std::chrono::steady_clock;

// Waits for the socket to be ready for `events` until the deadline; false when time is up.
bool waitReady(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, int(left.count()));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true; // the next call reports the error
    }
}

// The channels this process listens on, so that a message to our own instance does not wait
// on a socket that only this thread would serve.
struct LocalChannels {
    std::mutex mutex;
    std::map<uint32_t, TargetId> windows;
};

LocalChannels &localChannels()
{
    static LocalChannels c;
    return c;
}

std::optional<TargetId> localWindow(uint32_t instance)
{
    LocalChannels &c = localChannels();
    std::lock_guard lock(c.mutex);
    auto it = c.windows.find(instance);
    if (it == c.windows.end())
        return std::nullopt;
    return it->second;
}

Answer deliver(TargetId window, Request request)
{
    if (!carriedBetweenInstances(request.id))
        return {Status::Refused, 0};
    if (request.kind == Kind::Post)
        return {postMessage(window, request.id, request.wParam, request.lParam, std::move(request.data))
                    ? Status::Done
                    : Status::NoTarget,
                0};
    if (!MessageTarget::exists(window))
        return {Status::NoTarget, 0};
    return {Status::Done, sendMessage(window, request.id, request.wParam, request.lParam, std::move(request.data))};
}

} // namespace

fs::path instanceSocketPath(uint32_t instance)
{
    return paths::runtimeDir() / ("instance-" + std::to_string(instance) + ".sock");
}

namespace {

// One peer's connection: its request gathered as it arrives, then its answer written.
struct Connection : std::enable_shared_from_this<Connection> {
    explicit Connection(int descriptor)
        : fd(descriptor), reading(descriptor, QSocketNotifier::Read), writing(descriptor, QSocketNotifier::Write)
    {
        writing.setEnabled(false);
        deadline.setSingleShot(true);
    }

    // First, so that the notifiers go before the descriptor they watch is closed.
    Fd fd;
    QSocketNotifier reading;
    QSocketNotifier writing;
    QTimer deadline;
    RequestReader reader;
    std::vector<uint8_t> unsent; // what is left of the answer
    bool dropped = false;
};

} // namespace

struct InstanceChannel::Listener {
    uint32_t instance;
    TargetId window;
    ErrorHandler onError;
    fs::path path;
    Fd listening;
    // The socket file this listener made, so that its end removes that one and no other.
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<QSocketNotifier> accepting;
    // Held by the listener alone: a connection's weak pointer expires exactly when the
    // connection or the whole channel is gone.
    std::vector<std::shared_ptr<Connection>> connections;

    Listener(uint32_t n, TargetId w, ErrorHandler e)
        : instance(n), window(w), onError(std::move(e)), path(instanceSocketPath(n)),
          listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        if (!listening)
            throw InstanceChannelError("instance " + std::to_string(n) + " cannot make its socket: " +
                                       std::strerror(errno));
        detail::requireMainThread("InstanceChannel");
        checkPathFits(path);
        const std::string cannot = "instance " + std::to_string(n) + " cannot listen on " + path.string() + ": ";
        removeStaleSocket();
        const sockaddr_un addr = socketAddress(path);
        if (::bind(listening.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0)
            throw InstanceChannelError(cannot + std::strerror(errno));
        // The folder is private already; the socket is made the user's alone all the same.
        struct stat st {};
        if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &st) != 0 ||
            ::listen(listening.get(), SOMAXCONN) != 0) {
            const int err = errno;
            ::unlink(path.c_str());
            throw InstanceChannelError(cannot + std::strerror(err));
        }
        device = st.st_dev;
        inode = st.st_ino;
        accepting.emplace(listening.get(), QSocketNotifier::Read);
        QObject::connect(&*accepting, &QSocketNotifier::activated, &*accepting, [this] { accept(); });
        LocalChannels &c = localChannels();
        std::lock_guard lock(c.mutex);
        c.windows[instance] = window;
    }

    ~Listener()
    {
        // Removed while it still listens, so that a new instance of this number cannot have
        // taken the path for a dead one's in between.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
            ::unlink(path.c_str());
    }

    void report(const std::string &what) const
    {
        std::string text = "instance channel " + std::to_string(instance) + ": " + what;
        if (onError)
            onError(text);
        else
            qWarning("%s", text.c_str());
    }

    void removeStaleSocket() const
    {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return;
        if (!S_ISSOCK(st.st_mode))
            throw InstanceChannelError(path.string() + " exists and is not a socket");
        auto probe = connectTo(path);
        if (std::holds_alternative<std::unique_ptr<Fd>>(probe))
            throw InstanceChannelError("instance " + std::to_string(instance) + " is already listening on " +
                                       path.string());
        // Nobody listens: the socket of an instance that died.
        if (std::get<int>(probe) == ECONNREFUSED)
            ::unlink(path.c_str());
    }

    void accept()
    {
        for (;;) {
            const int fd = ::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    rest(std::strerror(errno));
                return;
            }
            // Not make_shared: a connection's memory goes with it, not with the last weak pointer.
            std::shared_ptr<Connection> connection(new Connection(fd));
            std::optional<uid_t> uid = peerUid(fd);
            if (uid != ::geteuid()) {
                report(uid ? "refused a connection from uid " + std::to_string(*uid) + " (this instance runs as uid " +
                                 std::to_string(::geteuid()) + ")"
                           : "refused a connection whose user cannot be told");
                continue; // closed as it goes
            }
            serve(std::move(connection));
        }
    }

    void rest(const char *why)
    {
        report(std::string("cannot take a connection: ") + why);
        accepting->setEnabled(false);
        QTimer::singleShot(kAcceptPause, &*accepting, [this] { accepting->setEnabled(true); });
    }

    void serve(std::shared_ptr<Connection> connection)
    {
        Connection *c = connection.get();
        QObject::connect(&c->reading, &QSocketNotifier::activated, &c->reading, [this, c] { read(*c); });
        QObject::connect(&c->writing, &QSocketNotifier::activated, &c->writing, [this, c] { write(*c); });
        QObject::connect(&c->deadline, &QTimer::timeout, &c->deadline, [this, c] { timeUp(*c); });
        c->deadline.start(kFrameTimeout);
        connections.push_back(std::move(connection));
    }

    void read(Connection &c)
    {
        uint8_t bytes[4096];
        for (;;) {
            const ssize_t n = ::recv(c.fd.get(), bytes, sizeof bytes, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                if (c.reader.state() == RequestReader::State::NeedMore)
                    report("the peer closed the connection after " + std::to_string(c.reader.received()) + " of " +
                           std::to_string(c.reader.expected()) + " bytes");
                drop(c);
                return;
            }
            const auto before = c.reader.state();
            const auto state = c.reader.feed({bytes, size_t(n)});
            if (state == RequestReader::State::Broken) {
                report("broken frame: " + c.reader.error());
                drop(c);
                return;
            }
            if (state == RequestReader::State::Complete && before == RequestReader::State::NeedMore) {
                // Nothing of the connection or the listener is touched after this: either may be gone.
                answer(c);
                return;
            }
        }
    }

    void answer(Connection &c)
    {
        const MessageId id = c.reader.request().id;
        const std::weak_ptr<Connection> alive = c.weak_from_this();
        Answer a = deliver(window, c.reader.request());
        // A sent close request may end the window and the channel with it, and a handler that
        // runs a nested loop may outlive the peer.
        if (alive.expired())
            return;
        if (a.status == Status::Refused)
            report("refused message " + hex(id) + ": it does not travel between instances");
        if (c.dropped)
            return;
        c.unsent = encodeAnswer(a);
        write(c);
    }

    // The answer is a few bytes into a socket whose buffer nothing else fills, so it goes at
    // once; should it not all the same, the write notifier carries the rest, within the
    // connection's deadline.
    void write(Connection &c)
    {
        while (!c.unsent.empty()) {
            const ssize_t n = ::send(c.fd.get(), c.unsent.data(), c.unsent.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!c.writing.isEnabled()) {
                    c.writing.setEnabled(true);
                    c.deadline.start(kFrameTimeout);
                }
                return;
            }
            if (n < 0) {
                // A peer that hung up first learns nothing more; anything else is ours to tell.
                if (errno != EPIPE && errno != ECONNRESET)
                    report("cannot answer: " + std::string(std::strerror(errno)));
                break;
            }
            c.unsent.erase(c.unsent.begin(), c.unsent.begin() + n);
        }
        drop(c);
    }

    void timeUp(Connection &c)
    {
        const std::string within = " within " + std::to_string(kFrameTimeout.count()) + " ms";
        if (c.reader.state() == RequestReader::State::NeedMore)
            report("no whole frame" + within + " (" + std::to_string(c.reader.received()) + " of " +
                   std::to_string(c.reader.expected()) + " bytes)");
        else if (!c.unsent.empty())
            report("the peer took no answer" + within);
        else
            return;
        drop(c);
    }

    // Hangs up at once and forgets the connection through a queued call, since a drop may come
    // from inside the connection's own notifier; not a deferred delete, which waits for a loop
    // level that the program's own pumps never leave.
    void drop(Connection &c)
    {
        if (c.dropped)
            return;
        c.dropped = true;
        c.reading.setEnabled(false);
        c.writing.setEnabled(false);
        c.deadline.stop();
        ::shutdown(c.fd.get(), SHUT_RDWR);
        QMetaObject::invokeMethod(
            &*accepting,
            [this, gone = &c] { std::erase_if(connections, [gone](const auto &p) { return p.get() == gone; }); },
            Qt::QueuedConnection);
    }
};

InstanceChannel::InstanceChannel(uint32_t instance, TargetId window, ErrorHandler onError)
    : m_listener(std::make_unique<Listener>(instance, window, std::move(onError)))
{
}

InstanceChannel::~InstanceChannel()
{
    {
        LocalChannels &c = localChannels();
        std::lock_guard lock(c.mutex);
        c.windows.erase(m_listener->instance);
    }
}

InstanceLink::InstanceLink(uint32_t instance) : m_instance(instance), m_path(instanceSocketPath(instance))
{
    checkPathFits(m_path);
}

void InstanceLink::post(MessageId id, WParam wParam, LParam lParam, std::span<const uint8_t> data,
                        std::chrono::milliseconds timeout) const
{
    transfer(false, id, wParam, lParam, data, timeout);
}

LResult InstanceLink::send(MessageId id, WParam wParam, LParam lParam, std::span<const uint8_t> data,
                           std::chrono::milliseconds timeout) const
{
    return transfer(true, id, wParam, lParam, data, timeout);
}

LResult InstanceLink::transfer(bool send, MessageId id, WParam wParam, LParam lParam, std::span<const uint8_t> data,
                               std::chrono::milliseconds timeout) const
{
    const std::string who = "instance " + std::to_string(m_instance);
    auto fail = [&](const std::string &what) { throw InstanceChannelError(who + ": " + what); };
    if (!carriedBetweenInstances(id))
        fail("message " + hex(id) + " does not travel between instances");
    if (data.size() > kMaxDataSize)
        fail(std::to_string(data.size()) + " bytes of data for message " + hex(id) + " exceed the limit of " +
             std::to_string(kMaxDataSize));
    Request request{send ? Kind::Send : Kind::Post, id, wParam, lParam, {data.begin(), data.end()}};

    std::optional<Answer> answer;
    if (auto window = localWindow(m_instance); window && (!send || detail::onMainThread())) {
        answer = deliver(*window, std::move(request));
    } else {
        auto connection = connectTo(m_path);
        if (const int *err = std::get_if<int>(&connection)) {
            if (*err == ENOENT)
                fail("not running (no socket " + m_path.string() + ")");
            if (*err == ECONNREFUSED)
                fail("not running (nobody listens on " + m_path.string() + ")");
            fail("cannot connect to " + m_path.string() + ": " + std::strerror(*err));
        }
        const int fd = std::get<std::unique_ptr<Fd>>(connection)->get();
        std::optional<uid_t> uid = peerUid(fd);
        if (uid != ::geteuid())
            fail(m_path.string() + " is served by " + (uid ? "uid " + std::to_string(*uid) : "an unknown user") +
                 ", not by this user (uid " + std::to_string(::geteuid()) + ")");

        const auto deadline = Clock::now() + timeout;
        const std::string late = "no answer within " + std::to_string(timeout.count()) + " ms";
        std::vector<uint8_t> bytes = encodeRequest(request);
        for (size_t sent = 0; sent < bytes.size();) {
            if (!waitReady(fd, POLLOUT, deadline))
                fail(late);
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                fail("closed the connection before taking the message (" + std::string(std::strerror(errno)) + ")");
            sent += n > 0 ? size_t(n) : 0;
        }
        uint8_t reply[kAnswerSize];
        size_t got = 0;
        while (got < kAnswerSize) {
            if (!waitReady(fd, POLLIN, deadline))
                fail(late);
            ssize_t n = ::recv(fd, reply + got, kAnswerSize - got, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                fail(got == 0 ? "closed the connection without an answer"
                              : "answered with " + std::to_string(got) + " of " + std::to_string(kAnswerSize) + " bytes");
            got += n > 0 ? size_t(n) : 0;
        }
        answer = decodeAnswer(reply);
        if (!answer)
            fail("answered with a broken frame");
    }
    if (answer->status == Status::Refused)
        fail("refused message " + hex(id) + ": it does not travel between instances");
    if (answer->status == Status::NoTarget)
        fail("has no window for message " + hex(id) + " any more");
    return answer->result;
}

} // namespace platform
