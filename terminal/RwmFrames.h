// The RWM carrier's frames without any window: the host's command frame as the engine's
// collector hands it over, the work station's answer frame with its XOR check word, and the
// byte stuffing of serial lines. The serial lines' packet exchange uses the same pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace terminal {

// Answer codes of the work station's frames.
enum RwmAnswerCode : uint8_t {
    rwmConfig = 0, rwmAck = 6, rwmScreenSize = 16, rwmNak = 21, rwmPacketRequest = 101
};

// Options of a command frame.
inline constexpr uint8_t kRwmNotAck = 0x01, kRwmCmdDataBuf = 0x02;

inline constexpr size_t kRwmHeader = 10;
// A frame's data stays within 4000 bytes; the answer buffer holds 4010.
inline constexpr size_t kRwmAnswerBuffer = 4010;
inline constexpr size_t kRwmFrameMax = 4000;

// A command frame as collected: F7 57, the check result (0 when the XOR was right), the
// sequence number, the options, the command, the data length and the data.
struct RwmCommandFrame {
    uint16_t checkResult;
    uint8_t seqnr;
    uint8_t options;
    uint16_t command;
    std::span<const uint8_t> data;
    // None when the bytes are shorter than the header or the data length they announce.
    static std::optional<RwmCommandFrame> FromCollected(std::span<const uint8_t> bytes);
};

// The XOR of the 16-bit little-endian words, an odd last byte counted with a zero byte.
uint16_t RwmCheckWord(std::span<const uint8_t> bytes);

// One answer frame: 0xEE, the sequence number, the check word, the code, options 0, the
// result, 10 + the data length, the data.
std::vector<uint8_t> BuildRwmAnswer(uint8_t seqnr, uint8_t code, uint16_t result,
                                    std::span<const uint8_t> data);

// How the link carries the frames: network links send them as they are; serial lines escape
// ESC and '?', DC1 and DC3 under XON/XOFF, 'e' and 'g' under the e/g flow control.
enum class RwmLink { Network, Serial, SerialXonXoff, SerialEg };

inline bool IsSerial(RwmLink link) { return link != RwmLink::Network; }

// The link of a line: `flowControl` is the serial port's code (2 XON/XOFF with DC1/DC3, 5
// XON/XOFF with 'e'/'g', others no flow-control characters).
RwmLink RwmLinkOfLine(bool serial, int flowControl);

// The frame as the link sends it: every byte of the line's escape set becomes ESC, byte | 0x80.
std::vector<uint8_t> StuffRwmFrame(std::span<const uint8_t> frame, RwmLink link);

} // namespace terminal
