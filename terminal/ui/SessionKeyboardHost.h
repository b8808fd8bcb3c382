// The view's host over the session wire: keyboard bytes leave through the send path on the
// emulation connection, and the connection state is the session shell's.
#pragma once

#include "terminal/ui/ViewHost.h"

namespace terminal::ui {

class SessionKeyboardHost : public ViewHost {
public:
    bool isConnected() const override;
    bool isPasting() const override { return m_pasting && isConnected(); }
    void setPasting(bool on) override { m_pasting = on; }
    long emulationSend(std::span<const uint8_t> bytes, uint16_t pacing) override;
    void queuePendingSend(std::span<const uint8_t> bytes) override;
    void delayMs(uint32_t ms) override;

private:
    bool m_pasting = false;
};

} // namespace terminal::ui
