// A serial line whose packet carrier plays the host: it answers a request with the answer data
// it holds, stays silent, asks for patience, resynchronises, answers for another request or
// keeps sending characters, one reply per request in the order given.
#pragma once

#include "session/Clock.h"
#include "session/SessionShell.h"

#include <deque>
#include <vector>

namespace sessiontest {

class SerialHostCarrier final : public session::SerialLine, public session::PacketCarrier {
public:
    enum class Reply { Answer, Silence, Pending, Resync, OtherCommand, Chatter };

    // Answers become readable answerDelayMs after their request, on `clock`.
    SerialHostCarrier(session::Clock &clock, uint64_t answerDelayMs) : m_clock(clock), m_delayMs(answerDelayMs) {}

    // session::SerialLine
    bool IsConnected() const override { return connected; }
    size_t WriteComChar(const uint8_t *, size_t length) override { return length; }
    bool ReassignComHandle(bool) override { return connected; }
    bool hasPendingAnswer() override { return m_pending; }
    void markSendTime() override {}
    session::PacketCarrier *carrier() override { return withCarrier ? this : nullptr; }

    // session::PacketCarrier
    bool SendPacket(std::span<const uint8_t> request, int blockLevel, platform::TargetId waiter) override;
    std::vector<uint8_t> TakeAnswerPacket() override;
    bool TakePendingAnswer() override;
    bool LastCarRec() const override { return m_chatter; }
    void MuteTerminal(bool mute) override { mutes.push_back(mute); }
    int LevelForSize(size_t) override { return 4; }
    void RecordSent(size_t) override { ++recordedGood; }
    // Each failure lowers the level by one.
    int RecordFailure(size_t length, int level) override;
    int KeepAlive() override { return ++keepAlives; }

    bool connected = true;
    bool withCarrier = true;
    std::vector<uint8_t> answerData;
    std::deque<Reply> replies; // none left: silence
    std::vector<std::vector<uint8_t>> requests;
    std::vector<int> levels, failedLevels;
    std::vector<bool> mutes;
    int recordedGood = 0;
    int keepAlives = 0;

private:
    void hold(int16_t command);

    session::Clock &m_clock;
    uint64_t m_delayMs;
    std::vector<uint8_t> m_held;
    uint64_t m_readyAt = 0;
    bool m_pending = false;
    bool m_chatter = false;
};

} // namespace sessiontest
