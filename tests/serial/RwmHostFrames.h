// The host's side of the terminal's RWM frames on a serial line, written from the protocol's
// description: the work station's answer frames arrive stuffed (ESC, then the byte with bit 7
// set, for ESC and '?'), the host's command frames go out as F7 57 frames whose 16-bit words
// XOR to zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace serial::test {

struct StationFrame {
    uint8_t seqnr = 0, code = 0;
    uint16_t result = 0;
    std::string data;
    bool checkOk = false;
};

// Collects the work station's frames from what the line brings.
class StationFrameReader {
public:
    void feed(const std::string &bytes);
    // The next whole frame, if one came.
    std::optional<StationFrame> next();

private:
    std::string m_raw;  // unstuffed, from the first 0xEE on
    bool m_escape = false;
};

// One host command frame: sequence number, options, command and data.
std::string HostCommandFrame(uint8_t seqnr, uint8_t options, uint16_t command, const std::string &data);

} // namespace serial::test
