// The send side's subpacket length and line level, adapted to the repositioning requests of
// the receiver: repeated errors at one position halve the length and then raise the level (the
// assumed extra time per character); error-free runs win both back.
#pragma once

#include <cstdint>
#include <limits>

namespace transfer {

class AdaptiveBlockLength {
public:
    static constexpr unsigned kMaxLength = 1024;
    static constexpr int kMaxLevel = 3;

    // speed in bits per second (0 unknown); receiverBuffer 0 means the receiver streams.
    void start(uint32_t speed, unsigned receiverBuffer, int level);
    // Length of the next subpacket.
    unsigned length() const { return m_level > 0 && m_length > 256 ? 256 : m_length; }
    int level() const { return m_level; }
    uint64_t lastErrorPosition() const { return m_lastErrorPos; }

    // After each subpacket sent; rateBps is the transfer rate of the file so far.
    void afterBlock(uint64_t rateBps);
    // The receiver asked for pos again.
    void reposition(uint64_t pos, uint64_t rateBps);

    // The rate the line should reach at a level, in bits per second.
    uint64_t expectedRate(int level) const;
    // Rate as a percentage of the expected rate at the current level (0 when that is 0).
    uint64_t efficiency(uint64_t rateBps) const;

private:
    unsigned m_length = 128;
    unsigned m_limit = kMaxLength;
    unsigned m_saved = 0;
    int m_level = 0;
    uint32_t m_speed = 0;
    uint64_t m_lastErrorPos = std::numeric_limits<uint64_t>::max();
    unsigned m_blocks = 0;
    unsigned m_blocksAtError = 0;
    unsigned m_repeats = 0;
};

} // namespace transfer
