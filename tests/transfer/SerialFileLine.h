// A serial line whose packet carrier takes the work station's file requests straight to the
// host's file service and hands back its answers one packet at a time, the blocks the host
// streams after a request included; a new request drops what the last one left.
#pragma once

#include "HostFileStore.h"

#include "session/SessionShell.h"

#include <deque>
#include <memory>
#include <vector>

namespace ftxtest {

class SerialFileLine final : public session::SerialLine, public session::PacketCarrier {
public:
    explicit SerialFileLine(std::shared_ptr<sessiontest::HostFileStore> files) : m_files(std::move(files)) {}

    // session::SerialLine
    bool IsConnected() const override { return true; }
    size_t WriteComChar(const uint8_t *, size_t length) override { return length; }
    bool ReassignComHandle(bool) override { return true; }
    bool hasPendingAnswer() override { return false; }
    void markSendTime() override {}
    session::PacketCarrier *carrier() override { return this; }

    // session::PacketCarrier
    bool SendPacket(std::span<const uint8_t> request, int blockLevel, platform::TargetId waiter) override;
    std::vector<uint8_t> TakeAnswerPacket() override;
    bool TakePendingAnswer() override { return false; }
    bool LastCarRec() const override { return false; }
    void MuteTerminal(bool) override {}
    int LevelForSize(size_t) override { return 0; }
    void RecordSent(size_t) override {}
    int RecordFailure(size_t, int level) override { return level; }

    // The command of every request the line carried.
    std::vector<int16_t> requests;

private:
    std::shared_ptr<sessiontest::HostFileStore> m_files;
    std::deque<std::vector<uint8_t>> m_answers; // whole packets, header first
};

} // namespace ftxtest
