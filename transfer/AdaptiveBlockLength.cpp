/*
 * Chooses how much the sender puts in each subpacket. start sets the first length from the line
 * speed, afterBlock counts what was sent, and reposition counts the receiver's repeated requests.
 * Both compare the measured rate with expectedRate, so start must run first. m_saved holds the
 * length before the first cut; 0 means no recovery is under way.
 */
#include "transfer/AdaptiveBlockLength.h"

#include <algorithm>

namespace transfer {

namespace {
constexpr uint64_t kGoodEfficiency = 75; // percent
constexpr unsigned kRepeatsBeforeShrink = 4;
constexpr unsigned kBlocksPerLevelStep = 10;
} // namespace

void AdaptiveBlockLength::start(uint32_t speed, unsigned receiverBuffer, int level)
{
    m_speed = speed;
    m_level = std::clamp(level, 0, kMaxLevel);
    unsigned len = 128;
    if (speed == 0 || speed >= 2400)
        len = 1024;
    else if (speed > 1200)
        len = 512;
    else if (speed > 300)
        len = 256;
    m_limit = receiverBuffer ? std::min(receiverBuffer, kMaxLength) : kMaxLength;
    m_length = std::min(len, m_limit);
    m_saved = 0;
    m_lastErrorPos = std::numeric_limits<uint64_t>::max();
    m_blocks = m_blocksAtError = m_repeats = 0;
}

uint64_t AdaptiveBlockLength::expectedRate(int level) const
{
    uint64_t perChar = m_speed ? 10000 / m_speed : 0;
    if (perChar + uint64_t(level) == 0)
        return 65535;
    // At 9600 bits per second perChar is 1, so level 0 gives 10000 and level 1 gives 5000.
    return 10000 / (perChar + uint64_t(level));
}

uint64_t AdaptiveBlockLength::efficiency(uint64_t rateBps) const
{
    uint64_t expected = expectedRate(m_level);
    return expected ? rateBps * 100 / expected : 0;
}

void AdaptiveBlockLength::afterBlock(uint64_t rateBps)
{
    ++m_blocks;
    unsigned sinceError = m_blocks - m_blocksAtError;
    if (m_saved == 0) {
        if (m_level > 0 && sinceError % kBlocksPerLevelStep == 0 && efficiency(rateBps) > kGoodEfficiency) {
            --m_level;
            if (m_level == 0)
                m_length = m_limit;
        }
        return;
    }
    if (sinceError <= kRepeatsBeforeShrink)
        return;
    // Recovery lowers the level first, then doubles the length: from 256 with 1024 saved, 512,
    // then 1024, then m_saved is cleared.
    if (m_length == m_saved)
        m_saved = 0;
    else if (m_level == 0)
        m_length = std::min(m_length * 2, m_saved);
    else if (efficiency(rateBps) > kGoodEfficiency)
        --m_level;
    m_repeats = 0;
}

void AdaptiveBlockLength::reposition(uint64_t pos, uint64_t rateBps)
{
    m_blocksAtError = m_blocks;
    if (pos == m_lastErrorPos) {
        ++m_repeats;
        // The first request for a position sets the count to 0, so cutting starts with the fifth
        // repeat and goes on with each further one.
        if (m_repeats > kRepeatsBeforeShrink) {
            if (m_saved == 0)
                m_saved = m_length;
            if (m_length > 256)
                m_length /= 2;
            else
                m_level = std::min(m_level + 1, kMaxLevel);
        } else if (m_level < kMaxLevel && 2 * rateBps < expectedRate(m_level + 1)) {
            ++m_level;
        }
    } else {
        m_repeats = 0;
    }
    m_lastErrorPos = pos;
}

} // namespace transfer
