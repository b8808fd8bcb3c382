/*
 * Owns the executor that is live, its socket link and those already replaced. A new connection or
 * a close retires the live executor, which stays allocated until a delete message names it,
 * because its own batch may still be running further up the call stack. Read notices are switched
 * off while a batch is assembled and switched on again afterwards, so the socket drives one
 * executor at a time. The raw link pointer belongs to the live executor and is cleared whenever
 * that one goes.
 */
#include "remotegui/RemoteGuiConnection.h"

#include <algorithm>

#include "remotegui/DwmSocketLink.h"
#include "session/CQWSWSock.h"
#include "session/crypt/CSimpleEncript.h"

namespace remotegui {

using session::wsock;

RemoteGuiConnection::RemoteGuiConnection(DwmHost &host, MediaMaker makeMedia, platform::TargetId mainWindow)
    : m_host(host), m_makeMedia(std::move(makeMedia)), m_mainWindow(mainWindow)
{
}

RemoteGuiConnection::~RemoteGuiConnection() = default;

namespace {

// The link of a replayed recording: nothing to read, and answers are dropped.
class ReplayLink final : public DwmLink {
public:
    long Available(bool &error) override
    {
        error = false;
        return 0;
    }
    long Receive(uint8_t *, size_t) override { return 0; }
    // Reports the full length as sent, so a replay looks like a connection that accepts every
    // answer.
    long Send(std::span<const uint8_t> bytes) override { return long(bytes.size()); }
    void Close() override {}
};

} // namespace

// Leaves m_liveLink null for an executor made here, so socket notices and ResumeReading pass it
// by.
CDwm &RemoteGuiConnection::ReplayExecutor()
{
    if (!m_live.dwm) {
        m_live.media = m_makeMedia();
        m_live.dwm = std::make_unique<CDwm>(m_host, *m_live.media, std::make_unique<ReplayLink>(), false);
    }
    return *m_live.dwm;
}

bool RemoteGuiConnection::TakeConnection(int socket, std::unique_ptr<session::crypt::CSimpleEncript> link)
{
    // Done before Retire: if the notices cannot be set up, the executor now live stays in place.
    if (wsock().WSAAsyncSelect(session::SOCKET(socket), m_mainWindow, connection::WM_DWMSOCKET,
                               session::FD_READ) != 0) {
        m_host.Trace("\nAsyncSelect for DWM failed");
        return false;
    }
    const int on = 1;
    wsock().setsockopt(session::SOCKET(socket), session::WS_SOL_SOCKET, session::WS_SO_KEEPALIVE, &on, sizeof on);
    Retire();
    auto owned = std::make_unique<DwmSocketLink>(socket, std::move(link));
    // Taken before the move below, after which the executor owns the link.
    m_liveLink = owned.get();
    m_live.media = m_makeMedia();
    m_live.dwm = std::make_unique<CDwm>(m_host, *m_live.media, std::move(owned), false);
    return true;
}

void RemoteGuiConnection::Retire()
{
    if (!m_live.dwm)
        return;
    m_live.dwm->SetReadyToDie(true);
    // Moving the Executor moves only its pointers, so this reference stays valid once the object
    // is in m_retired.
    CDwm &old = *m_live.dwm;
    m_retired.push_back(std::move(m_live));
    m_live = {};
    m_liveLink = nullptr;
    // Not inside a batch of its own: nothing will end one, so it goes now through the queue.
    if (old.IsReadyToDie())
        m_host.PostDelete(old);
}

bool RemoteGuiConnection::IsEncrypting() const { return m_liveLink && m_liveLink->IsEncrypting(); }

void RemoteGuiConnection::AsyncSelect(int socket, platform::TargetId window, platform::MessageId message, long events)
{
    wsock().WSAAsyncSelect(session::SOCKET(socket), window, message, events);
    // Bytes the link object decrypted ahead would otherwise wait for a socket notice that
    // never comes.
    if ((events & session::FD_READ) && m_liveLink && m_liveLink->socket() == socket && m_liveLink->HasWaitingBytes())
        m_host.PostSocketNotice(socket);
}

void RemoteGuiConnection::ConnectionClosed()
{
    // Must precede Retire, which clears m_liveLink.
    if (m_liveLink)
        m_liveLink->Detach();
    Retire();
}

void RemoteGuiConnection::OnSocketNotice(int socket, long event, bool busy)
{
    if (event & session::FD_CLOSE)
        m_host.Trace("\nFD_CLOSE - DWM Socket (wParam=" + std::to_string(socket) + ")!!");
    if (!(event & session::FD_READ) || !m_live.dwm || !m_liveLink || m_liveLink->socket() != socket)
        return;
    // No further read notice may arrive while the batch below is running.
    wsock().WSAAsyncSelect(session::SOCKET(socket), m_mainWindow, connection::WM_DWMSOCKET, 0);
    CDwm &dwm = *m_live.dwm;
    bool error = false;
    const long n = dwm.GetAvailableBytes(error);
    if (!error && n > 0)
        dwm.AssembleCmd(size_t(n), nullptr);
    // A command in the batch may have replaced the live executor; comparing addresses first keeps
    // the socket from being re-armed for the old one.
    if (busy || live() != &dwm || dwm.IsBroken())
        return;
    AsyncSelect(socket, m_mainWindow, connection::WM_DWMSOCKET, session::FD_READ);
}

void RemoteGuiConnection::ResumeReading()
{
    // A batch that runs re-arms the socket itself when it ends.
    if (!m_live.dwm || !m_liveLink || m_liveLink->socket() < 0 || m_live.dwm->IsBroken() || m_live.dwm->IsReading())
        return;
    AsyncSelect(m_liveLink->socket(), m_mainWindow, connection::WM_DWMSOCKET, session::FD_READ);
}

// The pointer is only compared, never followed, so a message for an executor already gone does
// nothing.
void RemoteGuiConnection::OnDelete(const void *dwm)
{
    auto it = std::find_if(m_retired.begin(), m_retired.end(), [dwm](const auto &e) { return e.dwm.get() == dwm; });
    if (it != m_retired.end()) {
        if (it->dwm->IsReadyToDie())
            m_retired.erase(it);
        return;
    }
    if (m_live.dwm && m_live.dwm.get() == dwm && m_live.dwm->IsReadyToDie()) {
        m_live = {};
        m_liveLink = nullptr;
    }
}

} // namespace remotegui
