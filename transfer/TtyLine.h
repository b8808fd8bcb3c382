// A SerialLine over a tty file descriptor (a serial device or a pty), switched to raw mode and
// to non-blocking reads for the time it is used.
#pragma once

#include "transfer/SerialLine.h"

#include <string>

#include <termios.h>

namespace transfer {

class TtyLine final : public SerialLine {
public:
    // Takes a descriptor the caller keeps open for the line's lifetime; the mode is restored on
    // destruction.
    explicit TtyLine(int fd);
    // Opens the device itself; throws std::system_error naming the path when it cannot.
    explicit TtyLine(const std::string &path);
    ~TtyLine() override;
    TtyLine(const TtyLine &) = delete;
    TtyLine &operator=(const TtyLine &) = delete;

    int read(uint8_t *buf, size_t max, int timeoutMs) override;
    bool write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing) override;
    void purge() override;
    uint32_t speed() const override { return m_speed; }

private:
    void makeRaw();

    int m_fd = -1;
    bool m_owned = false;
    bool m_restore = false;
    int m_savedFlags = -1;
    termios m_saved{};
    uint32_t m_speed = 0;
};

} // namespace transfer
