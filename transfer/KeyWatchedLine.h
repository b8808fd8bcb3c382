// A line to a host that reads it as its keyboard whenever no transfer program holds it (the
// host takes PC scan codes, set 1). The bytes a transfer writes are watched as such codes: a
// sender that left early had some of them typed, and '*' (0x2A) is Left Shift down, so after
// the transfer the host is sent the release of every key they left pressed.
#pragma once

#include "transfer/SerialLine.h"

#include <array>
#include <vector>

namespace transfer {

class KeyWatchedLine final : public SerialLine {
public:
    explicit KeyWatchedLine(SerialLine &line) : m_line(line) {}

    int read(uint8_t *buf, size_t max, int timeoutMs) override { return m_line.read(buf, max, timeoutMs); }
    bool write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing) override;
    void purge() override { m_line.purge(); }
    uint32_t speed() const override { return m_line.speed(); }

    // The releases (E0-prefixed for the extended keys) of the keys the written bytes left
    // pressed, in the order of their codes.
    std::vector<uint8_t> heldKeyReleases() const;
    // Writes those releases; from then on no key counts as pressed.
    bool releaseHeldKeys(int timeoutMs);

private:
    void watch(std::span<const uint8_t> codes);

    SerialLine &m_line;
    // By make code, the extended keys at code + 0x80.
    std::array<bool, 256> m_pressed{};
    bool m_extended = false;
    unsigned m_skip = 0; // bytes still to pass of a Pause sequence
};

} // namespace transfer
