// The host's side of the terminal's RWM frames on a serial line, written from the protocol's
// description: the work station's answer frames arrive stuffed (ESC, then the byte with bit 7
// set, for ESC and '?') among its keystrokes, the host's command frames go out as F7 57 frames
// whose 16-bit words XOR to zero.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace demohost {

struct StationFrame {
    uint8_t seqnr = 0, code = 0;
    uint16_t result = 0;
    std::string data;
    bool checkOk = false;
};

// Collects the work station's frames from what the line brings.
class StationFrameReader {
public:
    // Takes what the line brought; returns the bytes outside any frame (the keystrokes).
    std::string feed(const std::string &bytes);
    // The next whole frame, if one came.
    std::optional<StationFrame> next();

private:
    std::string m_raw; // the frame being read, unstuffed, from its 0xEE on
    bool m_escape = false;
    std::deque<StationFrame> m_frames;
};

// One host command frame: sequence number, options, command and data.
std::string HostCommandFrame(uint8_t seqnr, uint8_t options, uint16_t command, const std::string &data);

} // namespace demohost
