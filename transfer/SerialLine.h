// The line a file transfer runs on: bytes in, bytes out, with time-outs.
// The COM port plugs in here; until then any tty (a pty in the tests) serves through TtyLine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace transfer {

class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Waits up to timeoutMs for input and reads what is there, at most max bytes.
    // Returns the count, 0 when the time ran out, or -1 when the line is gone (carrier lost).
    virtual int read(uint8_t *buf, size_t max, int timeoutMs) = 0;
    // Writes all of data. False when the line is gone, when timeoutMs passes before the line
    // took it all (the other side stopped reading), or when keepGoing, asked at least every
    // 100 ms while the line is full, says stop.
    virtual bool write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing) = 0;
    // Drops what arrived and was not read yet.
    virtual void purge() = 0;
    // Bits per second of the line, 0 when unknown.
    virtual uint32_t speed() const = 0;
};

} // namespace transfer
