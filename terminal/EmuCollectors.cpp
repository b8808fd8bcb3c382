// The parameter collectors: each takes one byte against its record's template (bytes of 0x80
// and above are markers, others must match), fills EMUDATA and keeps its template position.
#include "terminal/EmuClass.h"

#include <algorithm>
#include <new>

#include "terminal/Format.h"

namespace terminal {

namespace {
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CR = 0x0D;

// Template bytes come out of a std::string, where char may be signed, so callers cast to uint8_t
// before this test; without the cast 0x80 could compare as negative.
bool isMarker(uint8_t t) { return t >= 0x80; }

// The EMUDATA byte that colour markers 0x88, 0x90, 0xA0 and 0xC0 fill.
int colourField(uint8_t marker)
{
    switch (marker) {
    case 0x88: return 0;
    case 0x90: return 1;
    case 0xA0: return 2;
    case 0xC0: return 3;
    default: return -1;
    }
}
} // namespace

// The result says whether the byte was taken. A true result with m_position back at 0 means the
// template is complete; a nonzero position means more bytes are wanted. A record without a
// collector refuses its byte.
bool EmuClass::collect(const SequenceRecord &r, uint8_t b)
{
    m_collected = true;
    const std::string &t = r.string;
    switch (r.collector) {
    case Collector::CursorAddress: return collectCursorAddress(t, b);
    case Collector::OneDigit: return collectOneDigit(t, b);
    case Collector::ColourIndex: return collectColour(t, b, true);
    case Collector::ColourBits: return collectColour(t, b, false);
    case Collector::AttributeBits: return collectAttributeBits(t, b);
    case Collector::StringsAndNumbers: return collectStringsAndNumbers(t, b);
    case Collector::CheckByte: return collectCheckByte(r, b);
    case Collector::EscapeData: return collectEscapeData(t, b);
    case Collector::CommandFrame: return collectCommandFrame(t, b);
    case Collector::None: break;
    }
    return false;
}

// Runs the collector on a scratch parameter block, so the transition table learns what it
// does with one byte; the engine's own state is left as it was.
SequenceAutomaton::Probe EmuClass::probeCollector(size_t record, size_t position, uint8_t b)
{
    const SequenceRecord &r = m_tables.records[record];
    SequenceAutomaton::Probe probe;
    auto scratch = std::make_unique<EmuData>();
    // The collectors write through m_data, so swapping the scratch block in redirects them; the
    // second swap below gives the engine its own block back.
    std::swap(scratch, m_data);
    const size_t savedPosition = m_position;
    // The zero pass must come first, since it sets the verdict that the 0xFF pass is compared
    // with. Two fills show what a step keeps: digit '5' under marker 0x84 leaves 5 from zeros but
    // 251 from ones, as 255 * 10 + 5 wraps in a byte.
    for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
        m_data->bytes().fill(fill);
        m_position = position;
        const bool took = collect(r, b);
        // A verdict that depends on what the block held is no step of the table.
        if (fill && (took != probe.took || m_position != probe.position))
            probe.took = false;
        else if (!fill)
            probe = {took, m_position, {}, {}};
        // Copied after the verdict, because assigning the probe in the zero pass empties both
        // arrays.
        std::copy_n(m_data->bytes().begin(), probe.fromZeros.size(),
                    (fill ? probe.fromOnes : probe.fromZeros).begin());
    }
    m_position = savedPosition;
    std::swap(scratch, m_data);
    return probe;
}

bool EmuClass::collectCursorAddress(const std::string &t, uint8_t b)
{
    if (m_position >= t.size())
        return false;
    uint8_t m = uint8_t(t[m_position]);
    if (!isMarker(m)) {
        if (b != m)
            return false;
        advance(t);
        return true;
    }
    uint8_t &field = (*m_data)[(m & 1) ? 0 : 1]; // odd markers the column, even ones the row
    // Clearing the low bit lets a column marker and its row marker share a case: 0x85 and 0x84
    // both read decimal digits, into bytes 0 and 1.
    switch (m & ~1) {
    case 0x80: field = b; break;
    // Positions sent as one printable byte are offset by 32, so 0x2A gives 10; bytes below 32 give
    // 0.
    case 0x82: field = b >= 32 ? uint8_t(b - 32) : 0; break;
    case 0x84:
        if (b >= '0' && b <= '9') {
            // The position stays on the marker, so digits of any count gather here: '1' then '2'
            // gives 1, then 12. The sum starts from what the field already holds and wraps above
            // 255.
            field = uint8_t(field * 10 + (b - '0'));
            return true;
        }
        // The first non-digit ends the number and meets the next template byte.
        if (m_position + 1 >= t.size())
            return false;
        // With template 0x84 ';' the input "12;" stores 12, and the ';' that ended the number is
        // then matched as the literal. The recursion ends because each round moves one template
        // byte on. A number with no digits passes too and leaves its field unchanged.
        ++m_position;
        return collectCursorAddress(t, b);
    default: return false;
    }
    advance(t);
    return true;
}

bool EmuClass::collectOneDigit(const std::string &t, uint8_t b)
{
    if (m_position >= t.size())
        return false;
    uint8_t m = uint8_t(t[m_position]);
    if (!isMarker(m)) {
        if (b != m)
            return false;
    } else if (m == 0x82) {
        (*m_data)[0] = uint8_t(b - '0');
    } else {
        return false;
    }
    advance(t);
    return true;
}

bool EmuClass::collectColour(const std::string &t, uint8_t b, bool byIndex)
{
    if (m_position >= t.size())
        return false;
    uint8_t m = uint8_t(t[m_position]);
    if (!isMarker(m)) {
        if (b != m)
            return false;
        advance(t);
        return true;
    }
    // A marker other than the four known ones refuses the sequence.
    int field = colourField(m);
    if (field < 0)
        return false;
    // By index, the stored value is the place of the byte in the table's colour map, the first one
    // if it occurs twice, and a byte not in the map refuses the sequence. Otherwise the low three
    // bits are the colour, so '3' (0x33) gives 3.
    if (byIndex) {
        const auto &map = m_tables.colourMap;
        auto at = std::find(map.begin(), map.end(), b);
        if (at == map.end())
            return false;
        (*m_data)[size_t(field)] = uint8_t(at - map.begin());
    } else {
        (*m_data)[size_t(field)] = b & 7;
    }
    advance(t);
    return true;
}

bool EmuClass::collectAttributeBits(const std::string &t, uint8_t b)
{
    if (m_position >= t.size())
        return false;
    uint8_t m = uint8_t(t[m_position]);
    if (!isMarker(m)) {
        if (b != m)
            return false;
        advance(t);
        return true;
    }
    // One byte is read by the whole run of (marker, mask) pairs.
    uint8_t &bits = (*m_data)[0];
    size_t p = m_position;
    // A marker needs its mask byte after it; a lone one at the end of the template is refused.
    if (p + 1 >= t.size())
        return false;
    // Each pair whose mask shares a bit with the byte, within 0x4F, applies its marker. With pairs
    // (0x84, 0x02) and (0x90, 0x08), byte 0x4A sets 0x02 and 0x08, giving 0x0A. Order matters:
    // 0x80 clears what earlier pairs set. The byte is taken even when no pair applies.
    for (; p + 1 < t.size() && isMarker(uint8_t(t[p])); p += 2) {
        if (!(b & uint8_t(t[p + 1]) & 0x4F))
            continue;
        switch (uint8_t(t[p])) {
        case 0x80: bits = 0; break;
        case 0x81: case 0x82: bits |= 0x01; break;
        case 0x84: bits |= 0x02; break;
        case 0x88: bits |= 0x04; break;
        case 0x90: bits |= 0x08; break;
        default: break;
        }
    }
    m_position = p >= t.size() ? 0 : p;
    return true;
}

void EmuClass::storeString(bool advanceCounter)
{
    // The first string's reference goes to offset 0, and any later one to offset 4, replacing what
    // was there. The counter stops at 0xFF because wrapping to 0 would send a later string over
    // the first.
    m_data->setU32(m_stringCounter == 0 ? 0 : 4, m_data->addText(m_string));
    m_string.clear();
    if (advanceCounter && m_stringCounter < 0xFF)
        ++m_stringCounter;
}

bool EmuClass::collectStringsAndNumbers(const std::string &t, uint8_t b)
{
    if (m_position >= t.size())
        return false;
    if (m_position == 0)
        m_string.clear();
    uint8_t m = uint8_t(t[m_position]);
    auto append = [&] {
        // Text past the limit is dropped but its bytes are still taken, so an overlong string does
        // not break the sequence.
        if (m_string.size() < kStringMax)
            m_string.push_back(char(b));
    };
    // CR ends a string, skips one number marker and meets the next template byte.
    auto endWithCr = [&] {
        // With template 0x8E 0x80 CR, the CR stores the text, skips the 0x80 and matches the
        // literal CR. If no template byte is left to meet the CR, the sequence is refused.
        storeString(false);
        size_t p = m_position + 1;
        if (p < t.size() && (uint8_t(t[p]) == 0x80 || uint8_t(t[p]) == 0x88))
            ++p;
        if (p >= t.size())
            return false;
        m_position = p;
        return collectStringsAndNumbers(t, b);
    };
    switch (m) {
    case 0x80: case 0x82: case 0x88:
        (*m_data)[8 + size_t(m_numberCounter)] = m == 0x82 ? uint8_t(b - '0') : b;
        if (m_numberCounter < 3)
            ++m_numberCounter;
        // Under 0x88 a byte with its top bit set keeps the marker, and the next byte goes to the
        // next field: 0x81, 0x82, 0x05 fill bytes 8, 9 and 10, and 0x05 ends the run.
        if (!(m == 0x88 && (b & 0x80)))
            advance(t);
        return true;
    case 0x8E:
        if (b == CR)
            return endWithCr();
        append();
        return true;
    case 0x8F:
        if (b == ',' || b == 0) {
            // Read before storeString raises the counter. For "ab,cd," the first comma stores "ab"
            // and stays on the marker, the second stores "cd" and moves on. A zero byte separates
            // strings too but never moves on; once it has ended the second string, only CR leaves
            // the marker.
            bool second = m_stringCounter == 1;
            storeString(true);
            if (b == ',' && second)
                advance(t);
            return true;
        }
        if (b == CR)
            return endWithCr();
        append();
        return true;
    default:
        if (isMarker(m) || b != m)
            return false;
        advance(t);
        return true;
    }
}

bool EmuClass::collectCheckByte(const SequenceRecord &r, uint8_t b)
{
    const std::string &t = r.string;
    if (m_position >= t.size())
        return false;
    uint8_t m = uint8_t(t[m_position]);
    if (m == 0x80) {
        // The mouse cursor command keeps its byte at offset 4; others fill bytes 0 to 3 in order,
        // the last being overwritten by any excess.
        if (r.command == MOUSE_CURSOR) {
            (*m_data)[4] = b;
        } else {
            (*m_data)[std::min<size_t>(m_numberCounter, 3)] = b;
            if (m_numberCounter < 3)
                ++m_numberCounter;
        }
    } else if (m == 0xCC) {
        // m_xor covers the bytes before this one: after 0x1B and 0x41 it is 0x5A, so check byte
        // 0x5A stores 0. A wrong check byte is still taken, and the nonzero result is left in the
        // parameters.
        m_data->setU32(5, uint32_t(m_xor ^ b)); // 0 when the check byte is right
    } else if (isMarker(m) || b != m) {
        return false;
    }
    m_xor ^= b;
    advance(t);
    return true;
}

bool EmuClass::collectEscapeData(const std::string &t, uint8_t b)
{
    constexpr size_t kHeader = 12;
    EmuData &d = *m_data;
    size_t p = m_position;
    // The template fixes only the header bytes it is long enough to cover; the rest of the twelve
    // are taken as they come.
    if (p < t.size() && p < kHeader) {
        if (b != uint8_t(t[p]))
            return false;
    }
    if (p < kHeader) {
        d[p] = b;
        m_position = ++p;
        if (p < kHeader)
            return true;
        uint16_t sum = 0;
        // The last header word is chosen so that all six XOR to 0. XORing it out of a nonzero sum
        // gives the value it should have had, which the trace reports.
        for (size_t w = 0; w < 6; ++w)
            sum ^= d.u16(2 * w);
        if (sum != 0) {
            if (m_host.isOptionOn(kOptionTraceExtFunc)) {
                std::string text = strFormat("\nEmuClass::ExtFunc_Func(0x%02x):", d.u16(4));
                text += strFormat("--> Chk ERROR: computed wChk=0x%04x", uint16_t(sum ^ d.u16(10)));
                m_host.trace(text);
                m_host.messageBox(text);
            }
            m_position = 0;
            return false;
        }
        uint32_t len = d.u32(6);
        if (len == 0) {
            m_position = 0;
            return true;
        }
        if (len > kEscapePayloadMax) {
            m_host.trace(strFormat("escape data: payload of %u bytes refused (at most %u)", len,
                                   kEscapePayloadMax));
            m_position = 0;
            return false;
        }
        d.setU32(12, EmuData::kPayloadHandle);
        return true;
    }
    // The payload grows with what arrives, so a length that never comes costs nothing.
    try {
        d.payload().push_back(b);
    } catch (const std::bad_alloc &) {
        m_position = 0;
        return false;
    }
    // Past the header the position only counts up, which keeps later bytes out of the header
    // branch; the payload's size against the length at offset 6 decides the end.
    m_position = d.payload().size() == d.u32(6) ? 0 : p + 1;
    return true;
}

bool EmuClass::collectCommandFrame(const std::string &t, uint8_t b)
{
    constexpr size_t kFrameHeader = 10;
    EmuData &d = *m_data;
    const uint64_t now = m_host.tickMs();
    size_t p = m_position;
    // The deadline is renewed by each byte, so it limits the gap between bytes and not the length
    // of the whole frame. The first byte has no deadline to meet.
    if (p != 0 && now > m_frameDeadline) {
        m_host.trace(strFormat("ERROR-> WM_CMD TIMEOUT!!! \nCurrTime=[%llu]-Timeout elapsed at [%llu]",
                               (unsigned long long)now, (unsigned long long)m_frameDeadline));
        // The late byte may begin something new, so it replaces the abandoned frame's bytes as the
        // only pending one and the search starts over with it.
        m_pending[0] = b;
        m_pendingCount = 1;
        m_restartSearch = true;
        m_position = 0;
        return false;
    }
    m_frameDeadline = now + kFrameTimeoutMs;
    if (p < t.size()) {
        if (p == 0)
            m_escSeen = false;
        if (b != uint8_t(t[p]))
            return false;
        d[p] = b;
        m_position = p + 1;
        return true;
    }
    // Serial lines with XON/XOFF send ESC, byte | 0x80 in place of a byte.
    if (m_xonXoff) {
        // An XON byte 0x11 arrives as ESC, 0x91 and is restored by the mask. Testing m_escSeen
        // first lets a stuffed ESC (ESC, 0x9B) through as data. The position does not move on the
        // ESC, so the restored byte overwrites it.
        if (m_escSeen) {
            b &= 0x7F;
            m_escSeen = false;
        } else if (b == ESC) {
            m_escSeen = true;
            d[p] = b;
            return true;
        }
    }
    d[p++] = b;
    if (p == kFrameHeader) {
        uint16_t length = d.u16(8);
        if (length < kFrameHeader) {
            // Its bytes are a broken frame, not screen input: they vanish with it.
            m_host.trace(strFormat("WM_CMD: frame length %u is shorter than its header", length));
            m_position = 0;
            m_dropSequence = true;
            return false;
        }
        // The length counts the header and is also the end test below, so lowering it here ends
        // the frame at kFrameMax bytes.
        if (length > kFrameMax)
            d.setU16(8, kFrameMax);
    }
    if (p >= kFrameHeader && p == d.u16(8)) {
        // A length of 13 is padded to 14 bytes and summed as seven words. The sum is taken before
        // words 2 and 8 are rewritten, since both are part of it. Afterwards offset 2 holds the
        // sum, 0 for an intact frame, and offset 8 the data length without header or padding, here
        // 3.
        if (p & 1)
            d[p++] = 0; // an odd frame is checked as if a zero byte followed
        uint16_t sum = 0;
        for (size_t w = 0; w < p / 2; ++w)
            sum ^= d.u16(2 * w);
        d.setU16(2, sum);
        d.setU16(8, uint16_t(d.u16(8) - kFrameHeader));
        // A bad checksum is only traced here; the frame still completes, with the nonzero sum in
        // its parameters.
        if (sum != 0)
            m_host.trace(strFormat("\n----chk=%04x:Checksum Error: QWSwinmger will answer NAK packet !!---",
                                   sum));
        m_position = 0;
        return true;
    }
    m_position = p;
    return true;
}

} // namespace terminal
