// ZMODEM on the session's own line: the emulation stream read (decrypted when the link is)
// and written through the program's send path, so a host program's "sz" reaches the PC as on a
// serial line.
#pragma once

#include "transfer/SerialLine.h"

#include <cstdint>
#include <functional>
#include <span>

namespace app::ui {

class FrameSession;

class SessionZmodemLine final : public transfer::SerialLine {
public:
    using Send = std::function<bool(std::span<const uint8_t>)>;
    SessionZmodemLine(FrameSession &session, Send send);

    int read(uint8_t *buf, size_t max, int timeoutMs) override;
    // The program's send path takes the whole block at once (it queues what the socket does not
    // take yet), so there is no full line to wait on.
    bool write(std::span<const uint8_t> data, int, const std::function<bool()> &) override { return m_send(data); }
    void purge() override;
    uint32_t speed() const override { return 0; }

private:
    FrameSession &m_session;
    Send m_send;
};

} // namespace app::ui
