// What the emulation engine needs of the window that receives its output (the terminal view)
// and of the application around it. The engine calls these and nothing else, so it runs and is
// tested without windows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "terminal/EmuData.h"

namespace terminal {

// One posted window message of the asynchronous mode; the receiver owns what it carries.
struct EmuMessage {
    uint32_t message = 0; // WM_CAR_EMULATE, WM_BUF_EMULATE or WM_FLUSHWIN
    uint32_t wParam = 0;  // command number or byte count
    std::unique_ptr<EmuData> data;
    std::vector<uint8_t> bytes;
};

class EmuView {
public:
    virtual ~EmuView() = default;

    virtual void PutChar(uint8_t c) = 0;
    // A run of printable bytes that the first-byte map leaves as they are.
    virtual void PutText(std::span<const uint8_t> run)
    {
        for (uint8_t c : run)
            PutChar(c);
    }
    virtual void ExecCommand(int command, EmuData &data) = 0;
    // Writes the batched output; paintNow also paints what changed at once.
    virtual void FlushOutput(bool paintNow) = 0;
    // Takes the message (moving out of it) and returns true, or refuses it when the queue is full.
    virtual bool PostMessage(EmuMessage &message) = 0;
    // Keeps a command for later while the view holds emulation.
    virtual void QueueHeldMessage(uint32_t message, int command, const EmuData &data) = 0;
};

class EmuHost {
public:
    virtual ~EmuHost() = default;

    // Lets the application work off every pending message.
    virtual void PeekAndPump() {}
    virtual uint32_t genFlags() const { return 0; }
    virtual bool isOptionOn(uint32_t /*bit*/) const { return false; }
    virtual uint64_t tickMs() const;
    virtual void trace(std::string_view /*text*/) {}
    virtual void messageBox(std::string_view /*text*/) {}
    // The application's activity bit while a block is parsed.
    virtual void setBusy(bool /*busy*/) {}
    // False while a terminal window is in selection mode.
    virtual bool outputAllowed() const { return true; }
};

} // namespace terminal
