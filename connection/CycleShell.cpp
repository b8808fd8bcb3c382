// The stand-in cycle shell: safe answers, the application's sockets in plain fields and the
// inter-instance locks as named locks.
#include "connection/CycleShell.h"

#include "session/crypt/CSimpleEncript.h"
#include "connection/CServers.h"
#include "connection/SessionCycle.h"

#include "platform/namedlock.h"

#include <map>

namespace connection {
namespace {

// Not owned: whoever installs a shell must keep it alive until another, or null, is set.
CycleShell *g_cycleShell = nullptr;

// A lock wait gives up after this long, as the wait dialog's cancel would.
constexpr uint64_t kLockWaitMs = 30000;

} // namespace

struct CycleShell::Locks {
    // An entry is made at the first LockSema for its name and stays after unlocking, so later
    // calls reuse the same lock object.
    std::map<std::string, std::unique_ptr<platform::NamedLock>> byName;
};

CycleShell::CycleShell() : m_locks(std::make_unique<Locks>()) {}
// Defined here because the header only forward-declares Locks and CSimpleEncript, and unique_ptr
// needs the complete types to delete them.
CycleShell::~CycleShell() = default;

std::vector<LocalInterface> CycleShell::broadcastInterfaces() const { return systemBroadcastInterfaces(); }

int CycleShell::ask(const Question &q)
{
    switch (q.buttons) {
    case Buttons::Ok: return session::IDOK;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return session::IDNO;
    case Buttons::RetryCancel: return session::IDCANCEL;
    case Buttons::PortOrCancel: return 0;
    }
    return session::IDCANCEL;
}

int CycleShell::messageBox(const std::string &text, session::BoxKind kind)
{
    // Indexed by the value of BoxKind, so the order must match that enum: value 1 picks
    // RetryCancel, which the base ask() answers with IDCANCEL.
    constexpr Buttons kButtons[] = {Buttons::Ok, Buttons::RetryCancel, Buttons::YesNoDefaultNo};
    return ask({0, text, kButtons[size_t(kind)]});
}

bool CycleShell::LockSema(const std::string &name)
{
    auto &lock = m_locks->byName[name];
    if (!lock)
        lock = std::make_unique<platform::NamedLock>(name);
    // Polled so the program stays responsive while another instance holds the lock.
    const uint64_t end = clock().nowMs() + kLockWaitMs;
    while (!lock->tryLock()) {
        // Tested only after a failed try, so a free lock is taken even when packetcanceled is
        // already set.
        if (session::packetcanceled || clock().nowMs() >= end)
            return false;
        PeekAndPump();
        clock().idle(std::chrono::milliseconds(10), -1);
    }
    return true;
}

void CycleShell::UnlockSema(const std::string &name)
{
    // Uses find, since operator[] would add an empty entry for a name never locked.
    if (auto it = m_locks->byName.find(name); it != m_locks->byName.end())
        it->second->unlock();
}

bool CycleShell::LockDisconnecting(bool take)
{
    const bool held = IsActivity(activity::kDisconnectLock);
    // Returning before SetActivity leaves the bit off, so a later release won't unlock a lock this
    // shell never got.
    if (take && !held && !LockSema(kDisconnectingSema))
        return false;
    if (!take && held)
        UnlockSema(kDisconnectingSema);
    SetActivity(activity::kDisconnectLock, take);
    return true;
}

RemoteGuiSink &CycleShell::remoteGui() const
{
    static RemoteGuiSink none;
    return m_remoteGui ? *m_remoteGui : none;
}

void CycleShell::SetEncryptObj(std::unique_ptr<session::crypt::CSimpleEncript> link) { m_link = std::move(link); }

CycleShell &cycleShell()
{
    // Keeps its own fields: sockets or flags set on it don't carry over to a shell installed
    // later.
    static CycleShell standIn;
    return g_cycleShell ? *g_cycleShell : standIn;
}

void setCycleShell(CycleShell *s)
{
    g_cycleShell = s;
    setSessionShell(s);
}

} // namespace connection
