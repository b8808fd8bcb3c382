// The view's host over the session wire: keyboard bytes leave through the emulation link's
// encryption when it encrypts, else through the send path on the emulation connection, and the
// connection state is the session shell's.
#pragma once

#include "terminal/ui/ViewHost.h"

namespace session::crypt {
class CSimpleEncript;
}

namespace terminal::ui {

class SessionKeyboardHost : public ViewHost {
public:
    bool isConnected() const override;
    bool isPasting() const override { return m_pasting && isConnected(); }
    void setPasting(bool on) override { m_pasting = on; }
    long emulationSend(std::span<const uint8_t> bytes, uint16_t pacing) override;
    void queuePendingSend(std::span<const uint8_t> bytes) override;
    void delayMs(uint32_t ms) override;
    // The emulation link's encryption object (not owned); none for a plain link.
    void setLinkEncryption(session::crypt::CSimpleEncript *link) { m_link = link; }

private:
    bool encrypting() const;

    bool m_pasting = false;
    session::crypt::CSimpleEncript *m_link = nullptr;
};

} // namespace terminal::ui
