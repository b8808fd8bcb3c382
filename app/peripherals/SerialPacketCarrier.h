// The packet carrier of the session's serial line in the program: the terminal view's RWM
// frames carry the requests and answers, the view is muted while an exchange runs, and the
// port's record of good and failed blocks (its statistics file) gives the block levels.
#pragma once

#include "session/SessionShell.h"
#include "terminal/CRwmp.h"
#include "transfer/SerialBlockStats.h"

#include <QPointer>

#include <filesystem>

namespace terminal::ui {
class COrvexwsView;
}

namespace app::ui {

// The run's one record of serial blocks: the line in use loads its port's file into it and
// saves it back, and the diagnostics show it.
transfer::SerialBlockStats &ProgramSerialStats();

class SerialPacketCarrier final : public session::PacketCarrier, private terminal::RwmPacketWaiter {
public:
    // The statistics of COM port `port` are read now and written back at the end.
    SerialPacketCarrier(terminal::ui::COrvexwsView *view, unsigned port);
    ~SerialPacketCarrier() override;
    SerialPacketCarrier(const SerialPacketCarrier &) = delete;
    SerialPacketCarrier &operator=(const SerialPacketCarrier &) = delete;

    bool viewExists() const { return !m_view.isNull(); }
    void MarkCharReceived();
    // The serial send path: it stops a paced send while the host's answer is pending.
    bool pendingAnswer() const;
    void MarkSendTime();

    bool SendPacket(std::span<const uint8_t> request, int blockLevel, platform::TargetId waiter) override;
    std::vector<uint8_t> TakeAnswerPacket() override;
    bool TakePendingAnswer() override;
    bool LastCarRec() const override;
    void MuteTerminal(bool mute) override;
    int LevelForSize(size_t length) override { return m_stats.GetLevelForSize(length); }
    void RecordSent(size_t length) override { m_stats.RecordResult(true, length); }
    int RecordFailure(size_t length, int level) override { return m_stats.RecordFailure(length, level); }
    int KeepAlive() override;

private:
    // The carrier's signal goes to the waiting packet as WM_PACKETSIGNAL; a packet that is gone
    // by then is no target any more and the message is dropped.
    void PacketSignal(int code) override;

    QPointer<terminal::ui::COrvexwsView> m_view;
    platform::TargetId m_waiter = 0;
    transfer::SerialBlockStats &m_stats;
    std::filesystem::path m_statsFile;
};

} // namespace app::ui
