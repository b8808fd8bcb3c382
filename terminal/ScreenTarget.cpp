// Posted messages of the asynchronous mode, run as the view would run them.
#include "terminal/ScreenTarget.h"

#include "terminal/EmuCommands.h"

namespace terminal {

bool ScreenTarget::PostMessage(EmuMessage &message)
{
    // The message would wait in a queue, and be run on its own: the run of output ends around it.
    m_window.EndOutput();
    switch (message.message) {
    case WM_BUF_EMULATE:
        for (uint8_t c : message.bytes)
            m_window.PutChar(c);
        break;
    case WM_CAR_EMULATE:
        if (message.data)
            m_window.ExecCommand(int(message.wParam), *message.data);
        break;
    case WM_FLUSHWIN: m_window.FlushOutput(true); break;
    default: break;
    }
    m_window.EndOutput();
    message = {};
    return true;
}

void ScreenTarget::QueueHeldMessage(uint32_t message, int command, const EmuData &data)
{
    m_held.push_back({message, command, data});
}

} // namespace terminal
