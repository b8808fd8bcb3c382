/*
 * Reads the fields of a received command frame and builds answer frames for the way back. The
 * functions share no state. An answer must be complete, check word included, before it is stuffed,
 * because the check word is computed over the unescaped bytes.
 */
#include "terminal/RwmFrames.h"

#include "platform/bytes.h"

namespace terminal {

namespace {
constexpr uint8_t kEsc = 0x1B, kAnswerMarker = 0xEE;

bool escaped(uint8_t b, RwmLink link)
{
    switch (link) {
    case RwmLink::Network: return false;
    case RwmLink::Serial: return b == kEsc || b == '?';
    case RwmLink::SerialXonXoff: return b == kEsc || b == '?' || b == 0x11 || b == 0x13;
    case RwmLink::SerialEg: return b == kEsc || b == '?' || b == 'e' || b == 'g';
    }
    return false;
}
} // namespace

RwmLink RwmLinkOfLine(bool serial, int flowControl)
{
    if (!serial)
        return RwmLink::Network;
    switch (flowControl) {
    case 2: return RwmLink::SerialXonXoff;
    case 5: return RwmLink::SerialEg;
    default: return RwmLink::Serial;
    }
}

// The data is a view into bytes, so the buffer must outlive the frame. Bytes after the announced
// data are ignored: 14 bytes can announce up to 4 of data, while 5 gives none.
std::optional<RwmCommandFrame> RwmCommandFrame::FromCollected(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kRwmHeader)
        return std::nullopt;
    const uint16_t length = platform::loadLe16(&bytes[8]);
    if (length > bytes.size() - kRwmHeader)
        return std::nullopt;
    return RwmCommandFrame{platform::loadLe16(&bytes[2]), bytes[4], bytes[5],
                           platform::loadLe16(&bytes[6]), bytes.subspan(kRwmHeader, length)};
}

uint16_t RwmCheckWord(std::span<const uint8_t> bytes)
{
    uint16_t sum = 0;
    // The bytes 01 02 03 give 0x0201 ^ 0x0003 = 0x0202.
    for (size_t i = 0; i < bytes.size(); i += 2)
        sum ^= uint16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
    return sum;
}

std::vector<uint8_t> BuildRwmAnswer(uint8_t seqnr, uint8_t code, uint16_t result,
                                    std::span<const uint8_t> data)
{
    std::vector<uint8_t> frame(kRwmHeader + data.size());
    frame[0] = kAnswerMarker;
    frame[1] = seqnr;
    frame[4] = code;
    frame[5] = 0;
    platform::storeLe16(&frame[6], result);
    platform::storeLe16(&frame[8], uint16_t(frame.size()));
    std::copy(data.begin(), data.end(), frame.begin() + kRwmHeader);
    // Comes last, while its own field is still zero and does not affect the sum.
    platform::storeLe16(&frame[2], RwmCheckWord(frame));
    return frame;
}

std::vector<uint8_t> StuffRwmFrame(std::span<const uint8_t> frame, RwmLink link)
{
    std::vector<uint8_t> out;
    out.reserve(frame.size() * (IsSerial(link) ? 2 : 1));
    for (uint8_t b : frame) {
        // ESC becomes 1B 9B and '?' becomes 1B BF. With the top bit set, the second byte is never
        // in the escape set itself.
        if (escaped(b, link)) {
            out.push_back(kEsc);
            out.push_back(uint8_t(b | 0x80));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

} // namespace terminal
