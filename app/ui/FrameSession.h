// What the main frame asks of the current session: connecting, ending the connection, and the
// facts its caption, status bar and instance entry show. The session subsystem plugs its
// profile in here; without one the frame has no session and its session commands say so.
#pragma once

#include <cstdint>
#include <string>

namespace app::ui {

class FrameSession {
public:
    virtual ~FrameSession() = default;

    // The profile's automatic connection at the end of the start-up.
    virtual void StartUp() {}
    // Command 202 (the profile's connect dialog, or its automatic connection at start).
    virtual bool Connect() = 0;
    // Ends a connected session without asking; true once it has ended.
    virtual bool FinishConnection() = 0;
    // Host data waiting on the emulation or the service socket (WM_RECEIVECHAR).
    virtual void OnReceiveChar(uintptr_t socket, intptr_t event) = 0;

    virtual std::string ProfileFile() const = 0;
    virtual std::string HostName() const = 0;
    virtual std::string HostAddress() const { return {}; }
    virtual uint16_t Port() const { return 0; }
    virtual unsigned SessionNumber() const { return 0; }
    // The connected server's version (major x 100 + minor); 320 when not connected.
    virtual unsigned ServerVersion() const { return 320; }
    virtual bool IsChanged() const { return false; }
};

} // namespace app::ui
