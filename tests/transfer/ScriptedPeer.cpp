/*
 * Builds ZMODEM frames byte by byte and writes them to a descriptor, and parses the frames that
 * come back. Each outgoing frame is put together in a string with its CRC and leaves through
 * raw(). Incoming bytes enter through readByte(), which buffers in m_pending what a read brought
 * beyond the byte asked for; zdl() undoes the escaping on top of it. The CRC width is not
 * remembered between calls, so the caller passes the one that fits the header before.
 */
#include "ScriptedPeer.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <unistd.h>

namespace transfer::test {

namespace {
constexpr uint8_t ZDLE = 0x18;
constexpr char kHex[] = "0123456789abcdef";
} // namespace

// High bit first from a zero start with no final inversion, so running it over data plus its own
// CRC, high byte first, gives 0. readHeader() relies on that.
uint16_t ScriptedPeer::crc16(const std::string &s)
{
    uint16_t crc = 0;
    for (unsigned char c : s) {
        crc ^= uint16_t(c << 8);
        for (int i = 0; i < 8; ++i)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Low bit first, started at all ones and inverted at the end; the frames carry it low byte first.
uint32_t ScriptedPeer::crc32(const std::string &s)
{
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : s) {
        crc ^= c;
        for (int i = 0; i < 8; ++i)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

void ScriptedPeer::raw(const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        // A full line is waited for only while giveUp is set and says no; otherwise the rest of
        // the bytes is dropped. The 100 ms limit lets giveUp be asked again even if the line never
        // drains.
        if (n < 0 && errno == EAGAIN && giveUp && !giveUp()) {
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return;
    }
}

void ScriptedPeer::hexHeader(int type, std::array<uint8_t, 4> bytes)
{
    std::string body(1, char(type));
    body.append(bytes.begin(), bytes.end());
    uint16_t crc = crc16(body);
    body += char(crc >> 8);
    body += char(crc & 0xFF);
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // \x18 escape.
    std::string out = "**\x18"
                      "B";
    for (unsigned char c : body) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    // CR, LF with its top bit set, then XON.
    out += "\r\x8a\x11";
    raw(out);
}

void ScriptedPeer::hexHeader(int type, uint32_t position)
{
    // Low byte first, the order PeerHeader::position() reads: 0x01020304 goes out as 04 03 02 01.
    hexHeader(type, {uint8_t(position), uint8_t(position >> 8), uint8_t(position >> 16),
                     uint8_t(position >> 24)});
}

void ScriptedPeer::escaped(uint8_t c, std::string &out)
{
    // The mask makes the forms with bit 7 set escape too: 0x11 leaves as 0x18 0x51 and 0x91 as
    // 0x18 0xD1.
    switch (c & 0x7F) {
    case 0x18:
    case 0x10:
    case 0x11:
    case 0x13:
        out += char(ZDLE);
        out += char(c ^ 0x40);
        return;
    default: out += char(c);
    }
}

void ScriptedPeer::binHeader32(int type, std::array<uint8_t, 4> bytes)
{
    std::string body(1, char(type));
    body.append(bytes.begin(), bytes.end());
    uint32_t crc = crc32(body);
    std::string out = "*\x18"
                      "C";
    for (unsigned char c : body)
        escaped(c, out);
    for (int i = 0; i < 4; ++i)
        escaped(uint8_t(crc >> (8 * i)), out);
    raw(out);
}

void ScriptedPeer::subpacket(const std::string &data, char end, bool crc32bits)
{
    std::string out;
    for (unsigned char c : data)
        escaped(c, out);
    out += char(ZDLE);
    out += end;
    if (crc32bits) {
        // The CRC covers the end character but not the ZDLE before it.
        uint32_t crc = crc32(data + end);
        for (int i = 0; i < 4; ++i)
            escaped(uint8_t(crc >> (8 * i)), out);
    } else {
        uint16_t crc = crc16(data + end);
        escaped(uint8_t(crc >> 8), out);
        escaped(uint8_t(crc), out);
    }
    raw(out);
}

// Returns -1 alike for a time-out, a closed line and a read error. The time-out matters only when
// nothing is buffered.
int ScriptedPeer::readByte(int timeoutMs)
{
    if (!m_pending.empty()) {
        int c = m_pending.front();
        m_pending.erase(m_pending.begin());
        return c;
    }
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return -1;
    uint8_t buf[4096];
    ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n <= 0)
        return -1;
    m_pending.assign(buf + 1, buf + n);
    return buf[0];
}

// The time starts afresh for each byte, so this ends once the line has been quiet for timeoutMs.
std::string ScriptedPeer::drain(int timeoutMs)
{
    std::string s;
    for (int c; (c = readByte(timeoutMs)) >= 0;)
        s += char(c);
    return s;
}

// Gives 0 to 255 for a data byte, 0x100 plus the character for a subpacket end and -1 when nothing
// came. So 0x18 0x51 yields 0x11, and 0x18 'k' yields 0x16B.
int ScriptedPeer::zdl(int timeoutMs)
{
    for (;;) {
        int c = readByte(timeoutMs);
        if (c < 0)
            return c;
        // A bare XON or XOFF is flow control, since as data it would have come escaped.
        if ((c & 0x7F) == 0x11 || (c & 0x7F) == 0x13)
            continue;
        if (c != ZDLE)
            return c;
        c = readByte(timeoutMs);
        if (c >= 'h' && c <= 'k')
            return 0x100 | c;
        if (c == 'l')
            return 0x7F;
        if (c == 'm')
            return 0xFF;
        return c < 0 ? c : c ^ 0x40;
    }
}

PeerHeader ScriptedPeer::readHeader(int timeoutMs)
{
    PeerHeader h;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // One deadline covers the whole search. It is clamped at 0 because poll() takes a negative
    // time as wait for ever.
    auto left = [&] {
        return int(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now()).count()));
    };
    int prev = -1;
    for (;;) {
        int c = readByte(left());
        if (c < 0)
            return h;
        if (!(prev == '*' && c == ZDLE)) {
            prev = c;
            continue;
        }
        int kind = readByte(left());
        std::string body;
        if (kind == 'B') {
            for (int i = 0; i < 7; ++i) {
                // The declarators are evaluated left to right, so the high digit is read first.
                int hi = readByte(left()), lo = readByte(left());
                auto v = [](int d) { return d >= 'a' ? d - 'a' + 10 : d - '0'; };
                body += char(v(hi) << 4 | v(lo));
            }
            if (crc16(body) != 0)
                continue;
        } else if (kind == 'A' || kind == 'C') {
            // Type and four bytes, plus a CRC of two (7) or four (9).
            int n = kind == 'A' ? 7 : 9;
            for (int i = 0; i < n; ++i)
                body += char(zdl(left()));
            auto le32 = [&body](size_t at) {
                uint32_t v = 0;
                for (size_t i = 0; i < 4; ++i)
                    v |= uint32_t(uint8_t(body[at + i])) << (8 * i);
                return v;
            };
            // The inverted CRC-32 does not run to zero, so it is compared with the four bytes
            // stored from index 5.
            if (kind == 'A' ? crc16(body) != 0 : crc32(body.substr(0, 5)) != le32(5))
                continue;
        } else {
            continue;
        }
        h.type = uint8_t(body[0]);
        for (int i = 0; i < 4; ++i)
            h.bytes[size_t(i)] = uint8_t(body[size_t(i) + 1]);
        return h;
    }
}

std::string ScriptedPeer::readSubpacket(int timeoutMs, bool crc32bits, int *end)
{
    std::string data;
    if (end)
        *end = -1;
    for (;;) {
        int c = zdl(timeoutMs);
        if (c < 0)
            return data;
        if (c & 0x100) {
            if (end)
                *end = c & 0xFF;
            // The CRC bytes can be escaped as well, so zdl() takes them off the line; their values
            // are dropped, and the next read starts behind the subpacket.
            for (int i = 0; i < (crc32bits ? 4 : 2); ++i)
                zdl(timeoutMs);
            return data;
        }
        data += char(c);
    }
}

} // namespace transfer::test
