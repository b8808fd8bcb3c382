/*
 * Plays the host end of a serial packet line from a script. Each request is recorded, clears what
 * the one before left, and takes the next reply, which may hold an answer, raise the pending flag
 * or post a resync signal. A held answer is command, mark, length and data, and TakeAnswerPacket
 * gives it out once, when the clock reaches its ready time.
 */
#include "SerialHostCarrier.h"

#include "session/CPacket.h"

#include "platform/bytes.h"
#include "platform/messagequeue.h"

#include <utility>

namespace sessiontest {

bool SerialHostCarrier::SendPacket(std::span<const uint8_t> request, int blockLevel, platform::TargetId waiter)
{
    requests.emplace_back(request.begin(), request.end());
    levels.push_back(blockLevel);
    const Reply reply = replies.empty() ? Reply::Silence : replies.front();
    if (!replies.empty())
        replies.pop_front();
    m_held.clear();
    m_pending = false;
    m_chatter = reply == Reply::Chatter;
    // A request too short to hold a command counts as command 0.
    const int16_t command = request.size() >= 2 ? int16_t(platform::loadLe16(request.data())) : 0;
    switch (reply) {
    case Reply::Answer: hold(command); break;
    // Well formed, but one above the command asked for.
    case Reply::OtherCommand: hold(int16_t(command + 1)); break;
    case Reply::Pending: m_pending = true; break;
    case Reply::Resync: platform::postMessage(waiter, session::WM_PACKETSIGNAL, 0); break;
    case Reply::Silence:
    case Reply::Chatter: break;
    }
    return true;
}

void SerialHostCarrier::hold(int16_t command)
{
    platform::LeWriter w(m_held);
    w.u16(uint16_t(command));
    w.u16(uint16_t(session::CPacket::kMark));
    w.u16(uint16_t(answerData.size()));
    w.bytes(answerData);
    m_readyAt = m_clock.nowMs() + m_delayMs;
}

std::vector<uint8_t> SerialHostCarrier::TakeAnswerPacket()
{
    if (m_held.empty() || m_clock.nowMs() < m_readyAt)
        return {};
    return std::exchange(m_held, {});
}

bool SerialHostCarrier::TakePendingAnswer() { return std::exchange(m_pending, false); }

int SerialHostCarrier::RecordFailure(size_t, int level)
{
    failedLevels.push_back(level);
    return level > 0 ? level - 1 : 0;
}

} // namespace sessiontest
