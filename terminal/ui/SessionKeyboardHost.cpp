// Keyboard bytes through the session's send path.
#include "terminal/ui/SessionKeyboardHost.h"

#include "session/SendPath.h"
#include "session/SessionShell.h"
#include "session/crypt/CSimpleEncript.h"

namespace terminal::ui {

bool SessionKeyboardHost::isConnected() const { return session::shell().IsConnected(); }

bool SessionKeyboardHost::serialLine() const { return session::shell().serialLine() != nullptr; }

uint32_t SessionKeyboardHost::ownAddress() const { return session::shell().ownAddress(); }

int SessionKeyboardHost::serialFlowControl() const
{
    session::SerialLine *line = session::shell().serialLine();
    return line ? line->flowControl() : 0;
}

session::crypt::CSimpleEncript *SessionKeyboardHost::encryptingLink() const
{
    session::crypt::CSimpleEncript *link = m_linkSource ? m_linkSource() : nullptr;
    return link && link->IsEncrypting() && !serialLine() ? link : nullptr;
}

long SessionKeyboardHost::emulationSend(std::span<const uint8_t> bytes, uint16_t pacing)
{
    // Keys must never pass an encrypted link in the clear.
    if (session::crypt::CSimpleEncript *link = encryptingLink())
        return link->Send(bytes);
    return session::EmuSend(bytes.data(), bytes.size(), 0, pacing);
}

void SessionKeyboardHost::queuePendingSend(std::span<const uint8_t> bytes)
{
    // The encryption object keeps what its socket does not take yet, in order.
    if (session::crypt::CSimpleEncript *link = encryptingLink()) {
        link->Send(bytes);
        return;
    }
    session::QueuePendingSend(bytes.data(), bytes.size(), 0, 0);
}

void SessionKeyboardHost::delayMs(uint32_t ms) { session::MMDelay(ms, true); }

} // namespace terminal::ui
