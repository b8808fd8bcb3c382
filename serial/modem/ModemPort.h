// The modem's serial device: opened for this program alone, raw 8N1, its lines and modem
// control signals. Non-blocking; the call driver waits on it with poll.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace serial::modem {

class ModemPort {
public:
    ModemPort() = default;
    ~ModemPort() { close(); }
    ModemPort(const ModemPort &) = delete;
    ModemPort &operator=(const ModemPort &) = delete;

    // False with the reason in words (missing device, no permission, in use, not a tty).
    bool open(const std::string &device, unsigned speed, std::string &why);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string &device() const { return m_device; }

    bool write(std::string_view bytes);
    enum class Read { Data, Nothing, Ended };
    // Appends what arrives within the time (at most one poll).
    Read readSome(std::string &into, std::chrono::milliseconds wait);
    // Whether the other end has gone (hang-up or error), without reading anything.
    bool ended() const;
    // Input not yet read is dropped.
    void flushInput();

    // With true, the tty hangs up when DCD drops (CLOCAL off); during dialing it must not.
    void followCarrier(bool follow);
    // DCD; nullopt when the device has no modem control lines (a pty).
    std::optional<bool> carrier() const;
    // Sets or clears DTR; false when the device has no modem control lines.
    bool setDtr(bool on);

private:
    int m_fd = -1;
    std::string m_device;
};

} // namespace serial::modem
