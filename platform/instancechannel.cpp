// The instance channel over AF_UNIX stream sockets: a QLocalServer on the main thread listens,
// one request and one answer travel per connection, and the sending side is plain blocking
// socket calls bounded by poll, so that it works on any thread and never hangs.
#include "platform/instancechannel.h"

#include "platform/filedescriptor.h"
#include "platform/instanceframe.h"
#include "platform/messagequeue.h"
#include "platform/messagetarget.h"
#include "platform/paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <variant>
#include <mutex>
#include <optional>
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

std::string hex(MessageId id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(id));
    return text;
}

// Connects to a socket path; the error number when that fails.
std::variant<std::unique_ptr<Fd>, int> connectTo(const fs::path &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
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

struct InstanceChannel::Listener {
    uint32_t instance;
    TargetId window;
    ErrorHandler onError;
    fs::path path;
    QLocalServer server;

    Listener(uint32_t n, TargetId w, ErrorHandler e)
        : instance(n), window(w), onError(std::move(e)), path(instanceSocketPath(n))
    {
        detail::requireMainThread("InstanceChannel");
        checkPathFits(path);
        removeStaleSocket();
        server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server.listen(QString::fromStdString(path.string())))
            throw InstanceChannelError("instance " + std::to_string(n) + " cannot listen on " + path.string() + ": " +
                                       server.errorString().toStdString());
        // The folder is private already; the socket is made the user's alone all the same.
        if (::chmod(path.c_str(), 0600) != 0)
            throw InstanceChannelError("cannot make " + path.string() + " private: " + std::strerror(errno));
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] { accept(); });
        LocalChannels &c = localChannels();
        std::lock_guard lock(c.mutex);
        c.windows[instance] = window;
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
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            std::optional<uid_t> uid = peerUid(int(socket->socketDescriptor()));
            if (uid != ::geteuid()) {
                report(uid ? "refused a connection from uid " + std::to_string(*uid) + " (this instance runs as uid " +
                                 std::to_string(::geteuid()) + ")"
                           : "refused a connection whose user cannot be told");
                drop(socket);
                continue;
            }
            serve(socket);
        }
    }

    void serve(QLocalSocket *socket)
    {
        auto reader = std::make_shared<RequestReader>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader] {
            QByteArray bytes = socket->readAll();
            const auto before = reader->state();
            auto state = reader->feed({reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())});
            if (state == RequestReader::State::Broken) {
                report("broken frame: " + reader->error());
                drop(socket);
            } else if (state == RequestReader::State::Complete && before == RequestReader::State::NeedMore) {
                answer(socket, *reader);
            }
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, reader] {
            if (reader->state() == RequestReader::State::NeedMore)
                report("the peer closed the connection after " + std::to_string(reader->received()) + " of " +
                       std::to_string(reader->expected()) + " bytes");
            drop(socket);
        });
        QTimer::singleShot(kFrameTimeout, socket, [this, socket, reader] {
            if (reader->state() != RequestReader::State::NeedMore)
                return;
            report("no whole frame within " + std::to_string(kFrameTimeout.count()) + " ms (" +
                   std::to_string(reader->received()) + " of " + std::to_string(reader->expected()) + " bytes)");
            drop(socket);
        });
    }

    void answer(QLocalSocket *socket, const RequestReader &reader)
    {
        const MessageId id = reader.request().id;
        QPointer<QLocalSocket> alive(socket);
        Answer a = deliver(window, reader.request());
        // A sent close request may end the window and the channel with it, and a handler that
        // runs a nested loop may outlive the peer.
        if (!alive)
            return;
        if (a.status == Status::Refused)
            report("refused message " + hex(id) + ": it does not travel between instances");
        if (socket->state() != QLocalSocket::ConnectedState)
            return;
        std::vector<uint8_t> bytes = encodeAnswer(a);
        socket->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        socket->flush();
        socket->disconnectFromServer();
    }

    // Closes a connection and deletes it once its signals are done; a queued call, because a
    // deferred delete waits for a loop level that the program's own pumps never leave.
    void drop(QLocalSocket *socket)
    {
        QObject::disconnect(socket, nullptr, socket, nullptr);
        socket->abort();
        QMetaObject::invokeMethod(&server, [s = QPointer<QLocalSocket>(socket)] { delete s.data(); },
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
    m_listener->server.close();
}

const fs::path &InstanceChannel::socketPath() const { return m_listener->path; }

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
