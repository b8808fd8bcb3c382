// Keyboard bytes through the session's send path.
#include "terminal/ui/SessionKeyboardHost.h"

#include "session/SendPath.h"
#include "session/SessionShell.h"

namespace terminal::ui {

bool SessionKeyboardHost::isConnected() const { return session::shell().IsConnected(); }

long SessionKeyboardHost::emulationSend(std::span<const uint8_t> bytes, uint16_t pacing)
{
    return session::EmuSend(bytes.data(), bytes.size(), 0, pacing);
}

void SessionKeyboardHost::queuePendingSend(std::span<const uint8_t> bytes)
{
    session::QueuePendingSend(session::shell().emulationSocket(), bytes.data(), bytes.size(), 0, 0);
}

void SessionKeyboardHost::delayMs(uint32_t ms) { session::MMDelay(ms, true); }

} // namespace terminal::ui
