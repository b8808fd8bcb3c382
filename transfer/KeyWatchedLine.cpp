#include "transfer/KeyWatchedLine.h"

namespace transfer {

namespace {

constexpr uint8_t kExtendedPrefix = 0xE0, kPausePrefix = 0xE1, kBreakBit = 0x80;
// The Pause key's E1 1D 45 E1 9D C5: each E1 takes the two bytes after it, and presses nothing.
constexpr unsigned kPauseTail = 2;
// 0x60 and 0x61 are no keys: their releases would be the prefixes.

} // namespace

bool KeyWatchedLine::write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing)
{
    // What went out only in part may still have reached the host.
    watch(data);
    return m_line.write(data, timeoutMs, keepGoing);
}

void KeyWatchedLine::watch(std::span<const uint8_t> codes)
{
    for (const uint8_t b : codes) {
        if (m_skip) {
            --m_skip;
        } else if (b == kPausePrefix) {
            m_skip = kPauseTail;
            m_extended = false;
        } else if (b == kExtendedPrefix) {
            m_extended = true;
        } else if (uint8_t(b | kBreakBit) != kExtendedPrefix && uint8_t(b | kBreakBit) != kPausePrefix) {
            const size_t key = (b & ~kBreakBit) | (m_extended ? kBreakBit : 0);
            m_pressed[key] = (b & kBreakBit) == 0;
            m_extended = false;
        }
    }
}

std::vector<uint8_t> KeyWatchedLine::heldKeyReleases() const
{
    std::vector<uint8_t> releases;
    for (size_t key = 1; key < m_pressed.size(); ++key) {
        if (!m_pressed[key])
            continue;
        if (key & kBreakBit)
            releases.push_back(kExtendedPrefix);
        releases.push_back(uint8_t(key | kBreakBit));
    }
    return releases;
}

bool KeyWatchedLine::releaseHeldKeys(int timeoutMs)
{
    const std::vector<uint8_t> releases = heldKeyReleases();
    m_pressed = {};
    m_extended = false;
    m_skip = 0;
    return releases.empty() || m_line.write(releases, timeoutMs, {});
}

} // namespace transfer
