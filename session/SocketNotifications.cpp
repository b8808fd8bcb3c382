// Socket notices posted as messages.
#include "session/SocketNotifications.h"

#include "session/SocketEvents.h"
#include "session/WsaErrors.h"

#include "platform/messagequeue.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>

namespace session {

struct SocketNotifications::Entry {
    platform::TargetId target = 0;
    platform::MessageId message = 0;
    long events = 0;
    bool closed = false;
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};

SocketNotifications::SocketNotifications() = default;
SocketNotifications::~SocketNotifications() = default;

void SocketNotifications::select(int socket, platform::TargetId target, platform::MessageId message,
                                 long events)
{
    forget(socket);
    if (events == 0)
        return;
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->message = message;
    entry->events = events;
    if (events & (FD_READ | FD_CLOSE | FD_ACCEPT | FD_OOB)) {
        entry->read = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        QObject::connect(entry->read.get(), &QSocketNotifier::activated,
                         [this, socket] { onReadable(socket); });
    }
    if (events & (FD_WRITE | FD_CONNECT)) {
        entry->write = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
        QObject::connect(entry->write.get(), &QSocketNotifier::activated,
                         [this, socket] { onWritable(socket); });
    }
    m_entries[socket] = std::move(entry);
}

void SocketNotifications::rearm(int socket, long event)
{
    auto it = m_entries.find(socket);
    if (it == m_entries.end() || it->second->closed)
        return;
    Entry &e = *it->second;
    if ((event & (FD_READ | FD_ACCEPT)) && e.read)
        e.read->setEnabled(true);
    if ((event & FD_WRITE) && e.write)
        e.write->setEnabled(true);
}

void SocketNotifications::forget(int socket) { m_entries.erase(socket); }

void SocketNotifications::onReadable(int socket)
{
    Entry &e = *m_entries.at(socket);
    e.read->setEnabled(false);
    int listening = 0;
    socklen_t len = sizeof listening;
    if (::getsockopt(socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening) {
        if (e.events & FD_ACCEPT)
            platform::postMessage(e.target, e.message, platform::WParam(socket), WSAMAKESELECTREPLY(FD_ACCEPT, 0));
        return;
    }
    int type = 0;
    len = sizeof type;
    ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &len);
    uint8_t probe;
    const ssize_t n = ::recv(socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    const int error = n < 0 ? errno : 0;
    if (n > 0 || type != SOCK_STREAM || error == EAGAIN || error == EWOULDBLOCK) {
        if (e.events & FD_READ)
            platform::postMessage(e.target, e.message, platform::WParam(socket), WSAMAKESELECTREPLY(FD_READ, 0));
        return;
    }
    // End of stream or a reset: the connection is over, said once.
    e.closed = true;
    if (e.events & FD_CLOSE)
        platform::postMessage(e.target, e.message, platform::WParam(socket),
                              WSAMAKESELECTREPLY(FD_CLOSE, wsaErrorFromErrno(error)));
}

void SocketNotifications::onWritable(int socket)
{
    Entry &e = *m_entries.at(socket);
    e.write->setEnabled(false);
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len);
    if (e.events & FD_CONNECT) {
        e.events &= ~FD_CONNECT;
        platform::postMessage(e.target, e.message, platform::WParam(socket),
                              WSAMAKESELECTREPLY(FD_CONNECT, wsaErrorFromErrno(error)));
        if (error)
            return;
    }
    if (e.events & FD_WRITE)
        platform::postMessage(e.target, e.message, platform::WParam(socket), WSAMAKESELECTREPLY(FD_WRITE, 0));
}

} // namespace session
