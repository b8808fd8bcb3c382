// The view's host over the session wire: keyboard bytes leave through the emulation link's
// encryption when it encrypts, else through the send path on the emulation connection, and the
// connection state is the session shell's.
#pragma once

#include "terminal/ui/ViewHost.h"

#include <functional>

namespace session::crypt {
class CSimpleEncript;
}

namespace terminal::ui {

class SessionKeyboardHost : public ViewHost {
public:
    bool isConnected() const override;
    bool serialLine() const override;
    int serialFlowControl() const override;
    uint32_t ownAddress() const override;
    bool isPasting() const override { return m_pasting && isConnected(); }
    void setPasting(bool on) override { m_pasting = on; }
    long emulationSend(std::span<const uint8_t> bytes, uint16_t pacing) override;
    void queuePendingSend(std::span<const uint8_t> bytes) override;
    void delayMs(uint32_t ms) override;
    // Where the emulation link's encryption object is found at each send: the link changes
    // with every connection, so its owner is asked rather than a pointer kept. Null answers
    // (or no source) mean a plain link.
    using LinkSource = std::function<session::crypt::CSimpleEncript *()>;
    void setLinkEncryption(LinkSource source) { m_linkSource = std::move(source); }

private:
    // The link's object when it encrypts, else null.
    session::crypt::CSimpleEncript *encryptingLink() const;

    bool m_pasting = false;
    LinkSource m_linkSource;
};

} // namespace terminal::ui
