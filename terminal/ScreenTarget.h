// Drives one terminal window from the engine without a view: direct output goes to the window,
// posted messages run at once, held commands are kept for the caller. Serves the stream player,
// tests, the fuzzer and the benchmark.
#pragma once

#include <vector>

#include "terminal/CWSWnd.h"
#include "terminal/EmuView.h"

namespace terminal {

class ScreenTarget : public EmuView {
public:
    explicit ScreenTarget(CWSWnd &window) : m_window(window) {}

    void PutChar(uint8_t c) override { m_window.PutChar(c); }
    void PutText(std::span<const uint8_t> run) override { m_window.PutText(run); }
    void ExecCommand(int command, EmuData &data) override { m_window.ExecCommand(command, data); }
    void FlushOutput(bool paintNow) override { m_window.FlushOutput(paintNow); }
    bool PostMessage(EmuMessage &message) override;
    void QueueHeldMessage(uint32_t message, int command, const EmuData &data) override;

    struct HeldCommand {
        uint32_t message;
        int command;
        EmuData data;
    };
    const std::vector<HeldCommand> &held() const { return m_held; }

private:
    CWSWnd &m_window;
    std::vector<HeldCommand> m_held;
};

} // namespace terminal
