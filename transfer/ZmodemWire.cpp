/*
 * Carries ZMODEM headers and data subpackets over the serial line, with their escaping and
 * checksums. Output gathers in one buffer that is flushed when an answer is due, and refill
 * flushes it again before it waits for input. On the way in, readHeader searches the noise for a
 * header and notes its CRC width, which readData then uses for the subpackets that follow. Bytes
 * and frame types come back as numbers from 0 up, failures as negative codes. A failed write is
 * remembered in m_broken, and later reads that need the line report it as a lost carrier.
 */
#include "transfer/ZmodemWire.h"

#include "transfer/ZmodemCrc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace transfer {

using namespace zm;

namespace {

// A wait is cut into slices so that a Cancel reaches it quickly.
constexpr int kSliceMs = 100;
using Clock = std::chrono::steady_clock;
// Characters of noise accepted before a header, beyond the line's speed in bits per second.
constexpr uint32_t kGarbageAllowance = 1400;
// A run this long ends the session; shorter runs occur in ordinary traffic, since CAN and ZDLE are
// the same byte.
constexpr int kCansToCancel = 5;
constexpr int kShortWaitMs = 100;

constexpr char kHexDigits[] = "0123456789abcdef";
// The last index of the table in frameName: the two have to change together.
constexpr int kLastNamedType = 22;

// The four header bytes are shown as one number even when they hold flags, as in a ZRINIT.
std::string headerText(std::string_view what, int type, const Header &h)
{
    std::string s(what);
    s += ' ';
    s += frameName(type);
    s += ' ';
    s += std::to_string(headerPosition(h));
    return s;
}

} // namespace

// Takes frame types as well as the negative results of the read methods, so a trace line can name
// either.
std::string_view zm::frameName(int type)
{
    static constexpr std::string_view names[] = {
        "ZRQINIT", "ZRINIT", "ZSINIT", "ZACK ", "ZFILE", "ZSKIP", "ZNAK ", "ZABORT", "ZFIN ",
        "ZRPOS", "ZDATA", "ZEOF ", "ZFERR", "ZCRC ", "ZCHALLENGE", "ZCOMPL", "ZCAN ",
        "ZFREECNT", "ZCOMMAND", "ZSTDERR",
        // Types past the standard's that a header can still carry, named in the trace.
        "ZTYPE20", "ZTYPE21", "ZTYPE22"};
    if (type >= 0 && type < int(std::size(names)))
        return names[type];
    switch (type) {
    case kCarrierLost: return "Carrier Lost";
    case kTimeout: return "TIMEOUT";
    case kError: return "ERROR";
    case kStopped: return "STOPPED";
    default: return "?";
    }
}

std::string_view zm::endName(int end)
{
    switch (end) {
    case GOTCRCE: return "ZCRCE";
    case GOTCRCG: return "ZCRCG";
    case GOTCRCQ: return "ZCRCQ";
    case GOTCRCW: return "ZCRCW";
    default: return frameName(end);
    }
}

ZmodemWire::ZmodemWire(SerialLine &line, ZmodemProgress &progress, std::function<bool()> keepGoing,
                       std::function<void()> silence)
    : m_line(line), m_progress(progress), m_keepGoing(std::move(keepGoing)), m_silence(std::move(silence))
{
    // Later rebuilds happen only when escapeAll changes, so the table has to be filled once here.
    rebuildEscapeTable();
}

// Marks the bytes that must not travel bare. Bit 7 is ignored, so 0x11 and 0x91 are treated alike:
// 8 of the 256 values are marked normally, and all 64 control values (0x00-0x1F and 0x80-0x9F)
// with escapeAll.
void ZmodemWire::rebuildEscapeTable()
{
    // escapeAll can be changed from outside, as the sender does on a ZRINIT; the senders compare
    // it with this copy to notice a stale table.
    m_escapeTableFor = escapeAll;
    for (int c = 0; c < 256; ++c) {
        bool e = false;
        switch (c & 0x7F) {
        case ZDLE:
        case 0x10:
        case XON:
        case XOFF: e = true; break;
        default: e = escapeAll && (c & 0x60) == 0;
        }
        m_escape[size_t(c)] = e;
    }
}

// --- output

void ZmodemWire::put(std::span<const uint8_t> bytes)
{
    // Flushing first keeps the order: a block too big for the buffer is written directly, but only
    // after what was queued before it. A failure is not returned here, it stays in m_broken.
    if (bytes.size() > m_out.size() - m_outLen)
        flush();
    if (bytes.size() > m_out.size()) {
        writeOut(bytes);
        return;
    }
    std::copy(bytes.begin(), bytes.end(), m_out.begin() + long(m_outLen));
    m_outLen += bytes.size();
}

bool ZmodemWire::flush()
{
    const size_t n = m_outLen;
    // Emptied before the write, so bytes of a failed write are dropped and not sent a second time.
    m_outLen = 0;
    return n == 0 ? !m_broken : writeOut({m_out.data(), n});
}

bool ZmodemWire::writeOut(std::span<const uint8_t> bytes)
{
    // After one failure no further write is tried, which also keeps the message below from
    // repeating.
    if (m_broken)
        return false;
    if (!m_line.write(bytes, writeTimeoutMs, m_keepGoing)) {
        m_broken = true;
        m_progress.message(MessageKind::Error, "Writing to the line stopped: it is gone, full for too long, or the transfer was stopped");
        return false;
    }
    // The streaming sender compares this count to learn that output has reached the line and a
    // look for answers is worth its cost.
    bytesWritten += bytes.size();
    return true;
}

void ZmodemWire::putEscaped(uint8_t c)
{
    if (m_escapeTableFor != escapeAll)
        rebuildEscapeTable();
    // A CR after '@' would spell the "@ CR" that some Telenet gear takes as a command.
    bool cr = (c & 0x7F) == 0x0D && (escapeAll || (m_lastSent & 0x7F) == '@');
    if (m_escape[c] || cr) {
        put(ZDLE);
        // ZDLE and the byte with bit 6 flipped: XON 0x11 goes out as 0x18 0x51, and zdlRead flips
        // it back.
        c ^= 0x40;
    }
    put(c);
    // The byte as it went over the line, after the flip, because the '@' test concerns what
    // equipment on the way sees.
    m_lastSent = c;
}

// Everything after the ZDLE is printable hex up to the line end, so no escaping is needed. The CRC
// covers the type and the four header bytes and goes out high byte first.
void ZmodemWire::sendHexHeader(int type, const Header &h)
{
    auto hex = [this](uint8_t b) {
        put(uint8_t(kHexDigits[b >> 4]));
        put(uint8_t(kHexDigits[b & 0x0F]));
    };
    put(ZPAD);
    put(ZPAD);
    put(ZDLE);
    put(ZHEX);
    uint16_t crc = crc16Update(0, uint8_t(type));
    hex(uint8_t(type));
    for (uint8_t b : h) {
        hex(b);
        crc = crc16Update(crc, b);
    }
    hex(uint8_t(crc >> 8));
    hex(uint8_t(crc));
    // LF with bit 7 set, as the published form has it: it survives lines that strip parity
    // and is no line end for a shell reading this by mistake.
    put(0x0D);
    put(0x8A);
    if (type != ZFIN && type != ZACK)
        put(XON);
    // Data after a hex header carries the 16-bit CRC, whatever txCrc32 says.
    m_txCrc32Data = false;
    m_progress.txLine(headerText("hdr", type, h));
    flush();
}

// The type, the header bytes and the CRC are all escaped, while the lead-in is sent bare so that
// the receiver can recognise it. The 32-bit CRC goes out low byte first, the 16-bit one high byte
// first.
void ZmodemWire::sendBinaryHeader(int type, const Header &h)
{
    put(ZPAD);
    put(ZDLE);
    if (txCrc32) {
        put(ZBIN32);
        uint32_t crc = crc32Update(0xFFFFFFFFu, uint8_t(type));
        putEscaped(uint8_t(type));
        for (uint8_t b : h) {
            crc = crc32Update(crc, b);
            putEscaped(b);
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i)
            putEscaped(uint8_t(crc >> (8 * i)));
    } else {
        put(ZBIN);
        uint16_t crc = crc16Update(0, uint8_t(type));
        putEscaped(uint8_t(type));
        for (uint8_t b : h) {
            crc = crc16Update(crc, b);
            putEscaped(b);
        }
        putEscaped(uint8_t(crc >> 8));
        putEscaped(uint8_t(crc));
    }
    // sendData takes its CRC width from here and not from txCrc32, so the subpackets match the
    // header they follow.
    m_txCrc32Data = txCrc32;
    m_progress.txLine(headerText("hdr", type, h));
    // A ZDATA header waits in the buffer to leave together with its first subpacket; the other
    // types expect an answer and go at once.
    if (type != ZDATA)
        flush();
}

// The quick path for file data. It relies on sendData having brought the escape table up to date,
// and sends CR the long way because its escaping depends on the byte before it.
void ZmodemWire::putDataByte(uint8_t b)
{
    if (m_escape[b] || (b & 0x7F) == 0x0D) {
        putEscaped(b);
        return;
    }
    if (m_outLen == m_out.size())
        flush();
    m_out[m_outLen++] = b;
    m_lastSent = b;
}

void ZmodemWire::sendData(std::span<const uint8_t> data, uint8_t end)
{
    if (m_escapeTableFor != escapeAll)
        rebuildEscapeTable();
    if (m_txCrc32Data) {
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t b : data) {
            crc = crc32Update(crc, b);
            putDataByte(b);
        }
        // The end character is part of the CRC, the ZDLE before it is not; readData counts the
        // same way.
        crc = ~crc32Update(crc, end);
        put(ZDLE);
        put(end);
        for (int i = 0; i < 4; ++i)
            putEscaped(uint8_t(crc >> (8 * i)));
    } else {
        uint16_t crc = 0;
        for (uint8_t b : data) {
            crc = crc16Update(crc, b);
            putDataByte(b);
        }
        crc = crc16Update(crc, end);
        put(ZDLE);
        put(end);
        putEscaped(uint8_t(crc >> 8));
        putEscaped(uint8_t(crc));
    }
    if (end == ZCRCW)
        put(XON);
    dataLine(true, end | kFrameEnd, data.size());
    // Streamed subpackets share the output buffer; any other end waits for an answer.
    if (end != ZCRCG)
        flush();
}

// Only ZCRCG lines are thinned out: one that comes 40 ms after the last shown line of its
// direction is dropped, while the other ends are shown every time.
void ZmodemWire::dataLine(bool sent, int end, size_t length)
{
    // A streamed subpacket is one of thousands a second: the line shows one of them now and then.
    auto &last = sent ? m_lastTxData : m_lastRxData;
    const auto now = Clock::now();
    if (end == GOTCRCG && now - last < std::chrono::milliseconds(kSliceMs))
        return;
    last = now;
    const std::string text = "data " + std::string(endName(end)) + " " + std::to_string(length) + " bytes";
    sent ? m_progress.txLine(text) : m_progress.rxLine(text);
}

void ZmodemWire::sendCancel()
{
    // Queued output is thrown away so that the cancel is not held up behind data nobody needs any
    // more.
    m_outLen = 0;
    // Ten CANs, twice the run that counts as a cancel here, then ten backspaces to wipe them from
    // a terminal or command line.
    static constexpr uint8_t seq[] = {CAN, CAN, CAN, CAN, CAN, CAN, CAN, CAN, CAN, CAN,
                                      8,   8,   8,   8,   8,   8,   8,   8,   8,   8};
    put(seq);
    flush();
    m_progress.txLine("^X CAN");
    m_inPos = m_inLen = 0;
}

void ZmodemWire::sendAttention(std::span<const uint8_t> attention)
{
    for (uint8_t c : attention) {
        if (c == 0xDD)
            continue;
        if (c == 0xDE) {
            flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        put(c);
    }
    flush();
}

void ZmodemWire::purge()
{
    m_inPos = m_inLen = 0;
    m_line.purge();
}

// --- input

int ZmodemWire::refill(int timeoutMs)
{
    // To be called only when the buffer is used up: anything unread in it is lost here.
    m_inPos = m_inLen = 0;
    // Our request has to be on the line before we wait for its answer, or both sides would sit
    // waiting.
    if (!flush())
        return kCarrierLost;
    for (int waited = 0;;) {
        // A timeout of 250 ms becomes reads of 100, 100 and 50 ms. A timeout of 0 still makes one
        // read.
        int slice = std::min(kSliceMs, std::max(0, timeoutMs - waited));
        int n = m_line.read(m_in.data(), m_in.size(), slice);
        if (n < 0)
            return kCarrierLost;
        if (n > 0) {
            // A sender that streams without a pause never lets a read come back empty: the
            // Cancel button and a repaint must still get their turn.
            if (Clock::now() - m_lastAsked >= std::chrono::milliseconds(kSliceMs) && !askKeepGoing())
                return kStopped;
            bytesRead += unsigned(n);
            m_inLen = size_t(n);
            // The first byte is returned directly and counted as taken; it stays in the buffer, so
            // a caller can step back over it.
            m_inPos = 1;
            return m_in[0];
        }
        waited += slice;
        if (!askKeepGoing())
            return kStopped;
        if (waited >= timeoutMs) {
            m_silence();
            return kTimeout;
        }
    }
}

bool ZmodemWire::askKeepGoing()
{
    m_lastAsked = Clock::now();
    return m_keepGoing();
}

// Adds what the line holds to the unread bytes without waiting or consuming any. False means the
// line is broken or lost; no new bytes is still true.
bool ZmodemWire::takeWaiting()
{
    if (m_broken)
        return false;
    // Moving the unread bytes to the front overwrites those already taken, so a byte read before
    // this call can no longer be put back.
    std::copy(m_in.begin() + long(m_inPos), m_in.begin() + long(m_inLen), m_in.begin());
    m_inLen -= m_inPos;
    m_inPos = 0;
    if (m_inLen == m_in.size())
        return true; // the line keeps the rest
    const int n = m_line.read(m_in.data() + m_inLen, m_in.size() - m_inLen, 0);
    if (n < 0)
        return false;
    bytesRead += unsigned(n);
    m_inLen += size_t(n);
    return true;
}

// Looks only at buffered bytes and consumes none. The run must be unbroken: four CANs, a letter
// and four more CANs are no cancel.
bool ZmodemWire::cancelWaiting() const
{
    int run = 0;
    for (size_t i = m_inPos; i < m_inLen; ++i)
        if ((run = m_in[i] == CAN ? run + 1 : 0) >= kCansToCancel)
            return true;
    return false;
}

bool ZmodemWire::inputPending()
{
    if (m_inPos < m_inLen || m_broken)
        return true; // a broken line is "something to read": the read reports it
    // Reads with no wait, so a streaming sender can look for answers between subpackets without
    // stalling.
    int n = m_line.read(m_in.data(), m_in.size(), 0);
    if (n <= 0)
        return n < 0; // a lost line is "something to read": the read reports it
    bytesRead += unsigned(n);
    m_inPos = 0;
    m_inLen = size_t(n);
    return true;
}

// For the parts of a header sent as plain text: drops the parity bit and flow control characters.
// The timeout starts afresh for each byte.
int ZmodemWire::readStripped(int timeoutMs)
{
    for (;;) {
        int c = readByte(timeoutMs);
        if (c < 0)
            return c;
        c &= 0x7F;
        if (c != XON && c != XOFF)
            return c;
    }
}

// Builds the value high digit first: '1' then '8' gives 0x18. A character that is no digit is
// consumed and ends the read with kError.
int ZmodemWire::readHexByte(int timeoutMs)
{
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        int c = readStripped(timeoutMs);
        if (c < 0)
            return c;
        // Only lower-case digits: upper case belongs to no ZMODEM sender and marks noise.
        if (c >= '0' && c <= '9')
            v = v << 4 | (c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v << 4 | (c - 'a' + 10);
        else
            return kError;
    }
    return v;
}

// Returns one decoded data byte, a subpacket end with kFrameEnd set, GOTCAN, or a negative code.
// Callers test for negative first, since a negative number would also show the kFrameEnd bit.
int ZmodemWire::zdlRead(int timeoutMs)
{
    for (;;) {
        int c = readByte(timeoutMs);
        if (c < 0)
            return c;
        // Bytes with bit 5 or 6 set are neither ZDLE nor control characters and need no decoding.
        if (c & 0x60)
            return c;
        if (c == ZDLE)
            break;
        int low = c & 0x7F;
        if (low == XON || low == XOFF || escapeAll)
            continue; // pacing characters, or control characters a line slipped in
        return c;
    }
    // The ZDLE just read counts as the first CAN, so four more in a row make a cancel.
    int cans = 1;
    for (;;) {
        int c = readByte(timeoutMs);
        if (c < 0)
            return c;
        if (c == CAN) {
            if (++cans >= kCansToCancel)
                return GOTCAN;
            continue;
        }
        switch (c) {
        case ZCRCE:
        case ZCRCG:
        case ZCRCQ:
        case ZCRCW: return c | kFrameEnd;
        case ZRUB0: return 0x7F;
        case ZRUB1: return 0xFF;
        default: break;
        }
        int low = c & 0x7F;
        if (low == XON || low == XOFF || (escapeAll && (c & 0x60) == 0))
            continue;
        // The escaped form of a control byte: 0x58 becomes 0x18 and 0xD8 becomes 0x98.
        if ((c & 0x60) == 0x40)
            return c ^ 0x40;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", unsigned(c) & 0xFFu); // a byte: two digits
        m_progress.message(MessageKind::Error, std::string("Bad escape sequence ") + hex);
        return kError;
    }
}

// Skips noise until a header arrives, then returns its type with its bytes in h. A damaged header
// ends the search as well: the caller gets kError and decides what to answer. The timeout applies
// to each byte, so the whole search can take longer.
int ZmodemWire::readHeader(Header &h, int timeoutMs)
{
    uint32_t speed = m_line.speed() ? m_line.speed() : 9600;
    // At 9600 bits per second the 11000th noise byte gives up with kError; XON and XOFF are not
    // counted. An unknown speed of 0 is taken as 9600.
    uint32_t garbage = speed + kGarbageAllowance;
    int cans = 0;
    auto noise = [&]() {
        if (--garbage == 0) {
            m_progress.message(MessageKind::Error, "Garbage count excedeed");
            m_progress.rxLine("Noise");
            return true;
        }
        return false;
    };
    for (;;) {
        int c = readByte(timeoutMs);
        // Once a CAN has come, silence counts like another one: a single CAN and four time-outs
        // end as ZCAN, so a cancel that lost bytes still works.
        if (c == kTimeout && cans > 0) {
            if (++cans >= kCansToCancel)
                return reportHeader(ZCAN, h);
            continue;
        }
        if (c < 0)
            return reportHeader(c, h);
        if (c == CAN) {
            if (++cans >= kCansToCancel)
                return reportHeader(ZCAN, h);
            continue;
        }
        if (cans > 0 && c == ZCRCW) {
            // ZDLE "k" ends every ZCRCW subpacket: only when nothing follows is it a cut-off
            // frame; otherwise it is the tail of data we skip, and the search goes on.
            int next = readByte(kShortWaitMs);
            if (next == kTimeout)
                return reportHeader(kError, h);
            if (next < 0)
                return reportHeader(next, h);
            unread();
            cans = 0;
            continue;
        }
        cans = 0;
        if ((c & 0x7F) != ZPAD) {
            if ((c & 0x7F) != XON && (c & 0x7F) != XOFF && noise())
                return reportHeader(kError, h);
            continue;
        }
        // A pad with bit 7 set: something on the way sets it, and binary data will not pass.
        m_eightBitSuspected = (c & 0x80) != 0;
        // "*" seen: more pads may follow, then ZDLE and the header's kind.
        do
            c = readStripped(timeoutMs);
        while (c == ZPAD);
        if (c < 0)
            return reportHeader(c, h);
        if (c != ZDLE) {
            if (noise())
                return reportHeader(kError, h);
            continue;
        }
        c = readStripped(timeoutMs);
        if (c < 0)
            return reportHeader(c, h);
        int result;
        switch (c) {
        case ZBIN: result = readBinaryHeader(h, false, timeoutMs); break;
        case ZBIN32: result = readBinaryHeader(h, true, timeoutMs); break;
        case ZHEX: result = readHexHeader(h, timeoutMs); break;
        case CAN:
            cans = 2; // the ZDLE was one
            continue;
        default:
            if (noise())
                return reportHeader(kError, h);
            continue;
        }
        // Tells the sender that the other side speaks ZMODEM, so that it skips the opening
        // exchange for the next file.
        if (result >= 0)
            headerSeen = true;
        return reportHeader(result, h);
    }
}

int ZmodemWire::readHexHeader(Header &h, int timeoutMs)
{
    int type = readHexByte(timeoutMs);
    if (type < 0)
        return type;
    uint16_t crc = crc16Update(0, uint8_t(type));
    for (uint8_t &b : h) {
        int c = readHexByte(timeoutMs);
        if (c < 0)
            return c;
        // h is filled before the CRC is checked, so its contents mean nothing unless a type is
        // returned.
        b = uint8_t(c);
        crc = crc16Update(crc, b);
    }
    for (int i = 0; i < 2; ++i) {
        int c = readHexByte(timeoutMs);
        if (c < 0)
            return c;
        crc = crc16Update(crc, uint8_t(c));
    }
    // Running the CRC on over its own two received bytes leaves 0 when nothing was damaged.
    if (crc != 0) {
        return badHeaderCrc();
    }
    // CR and LF follow; a short read here is harmless.
    int c = readByte(timeoutMs);
    if (c >= 0 && (c & 0x7F) == 0x0D)
        readByte(timeoutMs);
    else if (c >= 0)
        --m_inPos; // not a line end: the next header search sees it
    rxCrc32 = false;
    return type;
}

int ZmodemWire::readBinaryHeader(Header &h, bool crc32, int timeoutMs)
{
    uint8_t raw[9];
    // The type, four header bytes and then a CRC of 4 or 2 bytes: 9 or 7 after unescaping.
    size_t need = crc32 ? 9 : 7;
    for (size_t i = 0; i < need; ++i) {
        int c = zdlRead(timeoutMs);
        if (c == GOTCAN)
            return ZCAN;
        if (c < 0)
            return c;
        if (c & kFrameEnd) {
            m_progress.message(MessageKind::Error, "Bad header");
            return kError;
        }
        raw[i] = uint8_t(c);
    }
    bool good;
    if (crc32) {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < 9; ++i)
            crc = crc32Update(crc, raw[i]);
        good = crc == kCrc32Residue;
    } else {
        good = crc16({raw, 7}) == 0;
    }
    if (!good) {
        return badHeaderCrc();
    }
    // h is written only once the CRC has matched, so a damaged binary header leaves it as it was.
    std::copy(raw + 1, raw + 5, h.begin());
    rxCrc32 = crc32;
    return raw[0];
}

int ZmodemWire::badHeaderCrc()
{
    if (m_eightBitSuspected)
        m_progress.message(MessageKind::Error, "8 bit transparent path required");
    m_progress.message(MessageKind::Error, "Bad CRC");
    return kError;
}

int ZmodemWire::badSubpacket()
{
    m_progress.message(MessageKind::Error, "Bad data subpacket");
    return kError;
}

// Passes the result through unchanged, so each exit of readHeader can trace and return in one
// step.
int ZmodemWire::reportHeader(int result, const Header &h)
{
    // The failed reads are told in the line as well: what the receiver waits on shows there.
    if (result >= kCarrierLost && result <= kLastNamedType)
        m_progress.rxLine(headerText("hdr", result, h));
    else if (result >= 0) {
        char text[48];
        std::snprintf(text, sizeof text, "hdr 0x%02x? %u", unsigned(result), headerPosition(h));
        m_progress.rxLine(text);
    }
    // A stop asked for by the user is left out, as it is no error of the line.
    if (result == ZNAK || result == ZCAN || (result < 0 && result != kStopped))
        m_progress.message(MessageKind::ErrorUncounted, std::string("Got ") + std::string(frameName(result)));
    return result;
}

// Decodes one subpacket into buf and returns how it ended (GOTCRCE, GOTCRCG, GOTCRCQ or GOTCRCW),
// ZCAN, or a negative code. buf and len are filled before the CRC is checked, so they may be used
// only when an end code came back.
int ZmodemWire::readData(uint8_t *buf, size_t max, size_t &len, int timeoutMs)
{
    len = 0;
    // Fixed by the last good header, which is why a header must be read before its data.
    bool crc32 = rxCrc32;
    uint32_t c32 = 0xFFFFFFFFu;
    uint16_t c16 = 0;
    for (;;) {
        // Plain bytes waiting in the buffer go straight through: most of a subpacket.
        while (m_inPos < m_inLen && len < max && (m_in[m_inPos] & 0x60)) {
            uint8_t b = m_in[m_inPos++];
            buf[len++] = b;
            if (crc32)
                c32 = crc32Update(c32, b);
            else
                c16 = crc16Update(c16, b);
        }
        int c = zdlRead(timeoutMs);
        if (c == GOTCAN) {
            m_progress.message(MessageKind::Error, crc32 ? "Sender Canceled" : "Sender Cancelled");
            return ZCAN;
        }
        if (c < 0) {
            if (c == kTimeout)
                m_progress.message(MessageKind::ErrorUncounted, "TIMEOUT");
            return c;
        }
        if (c & kFrameEnd) {
            uint8_t end = uint8_t(c);
            if (crc32) {
                c32 = crc32Update(c32, end);
                for (int i = 0; i < 4; ++i) {
                    // CRC bytes are escaped like data, so they are read through zdlRead; a frame
                    // end among them means the subpacket was cut or garbled.
                    int b = zdlRead(timeoutMs);
                    if (b < 0 || (b & kFrameEnd))
                        return b < 0 ? b : badSubpacket();
                    c32 = crc32Update(c32, uint8_t(b));
                }
                // With the received CRC run through as well, an intact subpacket leaves this fixed
                // remainder, so the sent value need not be put together.
                if (c32 != kCrc32Residue) {
                    m_progress.rxLine("Bad CRC");
                    return kError;
                }
            } else {
                c16 = crc16Update(c16, end);
                for (int i = 0; i < 2; ++i) {
                    int b = zdlRead(timeoutMs);
                    if (b < 0 || (b & kFrameEnd))
                        return b < 0 ? b : badSubpacket();
                    c16 = crc16Update(c16, uint8_t(b));
                }
                if (c16 != 0) {
                    m_progress.rxLine("Bad CRC");
                    return kError;
                }
            }
            dataLine(false, c, len);
            return c;
        }
        // Tested only when another data byte arrives: with max 1024, exactly 1024 bytes and then
        // an end are accepted, the 1025th byte is an error.
        if (len >= max) {
            m_progress.message(MessageKind::Error, "Data subpacket too long");
            return kError;
        }
        buf[len++] = uint8_t(c);
        if (crc32)
            c32 = crc32Update(c32, uint8_t(c));
        else
            c16 = crc16Update(c16, uint8_t(c));
    }
}

} // namespace transfer
