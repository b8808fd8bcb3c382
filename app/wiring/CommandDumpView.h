// The terminal engine's output on its way to the view: while the emulation-command switch is
// on, each command the engine hands out is written into the debug dump first.
#pragma once

#include "shell/CDebug.h"
#include "terminal/EmuClass.h"
#include "terminal/EmuCommands.h"
#include "terminal/EmuView.h"

#include <span>

namespace app::ui {

class CommandDumpView : public terminal::EmuView {
public:
    explicit CommandDumpView(terminal::EmuView &view) : m_view(view) {}
    void PutChar(uint8_t c) override { m_view.PutChar(c); }
    void PutText(std::span<const uint8_t> run) override { m_view.PutText(run); }
    void ExecCommand(int command, terminal::EmuData &data) override
    {
        dump(command, data);
        m_view.ExecCommand(command, data);
    }
    void FlushOutput(bool paintNow) override { m_view.FlushOutput(paintNow); }
    bool PostMessage(terminal::EmuMessage &message) override
    {
        // The view's queue owns the block once it took the message.
        const terminal::EmuData *block = message.message == terminal::WM_CAR_EMULATE ? message.data.get() : nullptr;
        const int command = int(message.wParam);
        const bool taken = m_view.PostMessage(message);
        if (taken && block)
            dump(command, *block);
        return taken;
    }
    void QueueHeldMessage(uint32_t message, int command, const terminal::EmuData &data) override
    {
        dump(command, data);
        m_view.QueueHeldMessage(message, command, data);
    }

private:
    static void dump(int command, const terminal::EmuData &data)
    {
        DebugDump(uint8_t(command), data.bytes(), CDebug::Processed);
    }
    terminal::EmuView &m_view;
};

// Runs the bytes through the engine to the view, through the dump while the switch is on; the
// engine keeps the view itself as its target afterwards.
inline void EmulateToView(terminal::EmuClass &engine, std::span<const uint8_t> bytes, terminal::EmuView &view)
{
    if (!theDebug.m_bClassDbg) {
        engine.Emulate(bytes, &view);
        return;
    }
    CommandDumpView dumping(view);
    engine.Emulate(bytes, &dumping);
    engine.SetView(&view);
}

} // namespace app::ui
