// A host with the remote GUI for the work station program itself: it serves one session on
// 127.0.0.1 (START_DWM accepted), writes the profile that points orvexws at it, and once the
// work station has taken the DWM connection, sends command bytes and reads the answers.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/host/dwm/DwmWire.h"

namespace sessiontest {
class CycleTestHost;
}

namespace dwmhost {

class DwmPlayHost {
public:
    // The host ends by itself after lifetime; port 0: one the system picks.
    explicit DwmPlayHost(std::chrono::seconds lifetime, uint16_t port = 0);
    ~DwmPlayHost();
    DwmPlayHost(const DwmPlayHost &) = delete;
    DwmPlayHost &operator=(const DwmPlayHost &) = delete;

    // Empty when the host listens; else why it does not.
    std::string startError() const;
    uint16_t port() const;
    // The profile (account DWM) that connects to this host; false when it cannot be written.
    bool WriteProfile(const std::string &path) const;

    bool WaitForDwm(std::chrono::milliseconds limit);
    // While held, the answer to the session's START waits: the work station takes the DWM
    // connection and its commands while it still waits for its session.
    void HoldSessionStart(bool hold);
    // False when the connection took not all the bytes.
    bool Send(const Bytes &bytes) const;
    // The next answer or event packet; none when none came in time or the connection closed.
    std::optional<Packet> Answer(std::chrono::milliseconds limit);
    // Whether the work station closed the DWM connection (seen by Answer).
    bool closed() const { return m_closed; }
    // Waits for one 0xEF event notice on the terminal session.
    bool WaitNotice(std::chrono::milliseconds limit);
    // The session requests the host has received (it answers no file request).
    size_t RequestsReceived() const;

private:
    std::unique_ptr<sessiontest::CycleTestHost> m_host;
    std::shared_ptr<std::atomic<int>> m_notices = std::make_shared<std::atomic<int>>(0);
    int m_fd = -1;
    AnswerReader m_reader;
    bool m_closed = false;
};

} // namespace dwmhost
