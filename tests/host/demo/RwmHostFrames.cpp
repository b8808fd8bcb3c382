/*
 * Translates between raw line bytes and RWM frames in both directions. Incoming bytes are split
 * into keystrokes, handed straight back, and frames, which are unstuffed, cut by their length word
 * and queued until next() takes them. A frame may be spread over several feed() calls, as the
 * partial frame and a pending ESC are kept between them. Outgoing frames are built whole and not
 * stuffed.
 */
#include "RwmHostFrames.h"

namespace demohost {
namespace {

constexpr uint8_t kEsc = 0x1B, kAnswerMarker = 0xEE;
constexpr size_t kHeader = 10;

// Low byte first: D0 07 reads as 0x07D0, 2000.
uint16_t word(const std::string &s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// An odd last byte counts as a word with a zero high byte.
uint16_t xorOfWords(const std::string &frame)
{
    uint16_t x = 0;
    for (size_t i = 0; i < frame.size(); i += 2)
        x ^= uint16_t(uint8_t(frame[i]) | (i + 1 < frame.size() ? uint8_t(frame[i + 1]) << 8 : 0));
    return x;
}

void putWord(std::string &s, uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}

} // namespace

std::string StationFrameReader::feed(const std::string &bytes)
{
    std::string outside;
    for (const char c : bytes) {
        if (m_raw.empty()) {
            // Stuffing is a frame's: outside one an ESC byte is a key's make code.
            if (uint8_t(c) == kAnswerMarker)
                m_raw += c;
            else
                outside += c;
            continue;
        }
        if (m_escape) {
            m_escape = false;
            // ESC 9B gives back 1B, and ESC BF gives back 3F.
            m_raw += char(uint8_t(c) & 0x7F);
        } else if (uint8_t(c) == kEsc) {
            m_escape = true;
            continue;
        } else {
            m_raw += c;
        }
        if (m_raw.size() < kHeader)
            continue;
        // The length counts the 10 header bytes too, so a frame without data says 10.
        const size_t length = word(m_raw, 8);
        if (length < kHeader) {
            m_raw.clear(); // no frame's header: what was read is dropped
            continue;
        }
        if (m_raw.size() < length)
            continue;
        StationFrame f;
        f.seqnr = uint8_t(m_raw[1]);
        f.code = uint8_t(m_raw[4]);
        f.result = word(m_raw, 6);
        f.data = m_raw.substr(kHeader);
        // A damaged frame is queued as well, so the caller must look at checkOk.
        f.checkOk = xorOfWords(m_raw) == 0;
        m_frames.push_back(std::move(f));
        m_raw.clear();
    }
    return outside;
}

std::optional<StationFrame> StationFrameReader::next()
{
    if (m_frames.empty())
        return std::nullopt;
    StationFrame f = std::move(m_frames.front());
    m_frames.pop_front();
    return f;
}

std::string HostCommandFrame(uint8_t seqnr, uint8_t options, uint16_t command, const std::string &data)
{
    std::string frame = "\xF7\x57";
    putWord(frame, 0); // the check word, filled in below
    frame += char(seqnr);
    frame += char(options);
    putWord(frame, command);
    putWord(frame, uint16_t(kHeader + data.size()));
    frame += data;
    // Taken while the check word is zero, so storing it brings the total to zero. With all fields
    // 0 and no data, 57F7 XOR 000A gives 57FD, stored as FD 57.
    const uint16_t check = xorOfWords(frame);
    frame[2] = char(check & 0xFF);
    frame[3] = char(check >> 8);
    return frame;
}

} // namespace demohost
