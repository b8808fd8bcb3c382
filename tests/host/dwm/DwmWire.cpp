/*
 * Encodes and decodes DWM packets: a 16-byte little-endian header, then the parameters.
 * ParseScript turns text lines into packets through Command and StringsPacket, which share one
 * header layout with ReadHeader. In the other direction AnswerReader gathers stream bytes and cuts
 * them at the header's len, and ReadEvent picks the fields out of a packet's body.
 */
#include "DwmWire.h"

#include <cstdio>
#include <sstream>

namespace dwmhost {

// Low byte first, whatever the machine's own order: 0x1234 becomes 34 12.
void PutU16(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void PutU32(Bytes &b, uint32_t v)
{
    PutU16(b, uint16_t(v));
    PutU16(b, uint16_t(v >> 16));
}

Bytes Words(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        PutU16(b, uint16_t(v));
    return b;
}

Bytes Longs(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        PutU32(b, uint32_t(v));
    return b;
}

static uint16_t U16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
// Built from single bytes, so p needs no alignment; the caller makes sure four bytes are there.
static uint32_t U32(const uint8_t *p) { return U16(p) | uint32_t(U16(p + 2)) << 16; }

Bytes Command(uint16_t cmd, const Bytes &params, uint16_t mode, uint16_t pid, uint16_t version,
              std::optional<uint32_t> len)
{
    Bytes b;
    PutU16(b, cmd);
    PutU16(b, mode);
    // The default counts the header too: four parameter bytes give 20. A len passed in is written
    // as it is and leaves the bytes sent unchanged, so a test can announce another length.
    PutU32(b, len.value_or(uint32_t(16 + params.size())));
    PutU32(b, 0);
    PutU16(b, pid);
    PutU16(b, version);
    b.insert(b.end(), params.begin(), params.end());
    return b;
}

// The texts "ab" and "c" become 61 62 00 63 00, giving a len of 21. An empty text still adds its
// zero byte, which keeps the later ones in their places.
Bytes StringsPacket(const std::vector<std::string> &texts, const std::optional<std::array<uint8_t, 18>> &trailer)
{
    Bytes data;
    for (const std::string &t : texts) {
        data.insert(data.end(), t.begin(), t.end());
        data.push_back(0);
    }
    if (trailer)
        data.insert(data.end(), trailer->begin(), trailer->end());
    // Of the second packet's header only len counts.
    return Command(0, data);
}

std::optional<Header> ReadHeader(const uint8_t *p, size_t n)
{
    if (n < 16)
        return std::nullopt;
    return Header{U16(p), U16(p + 2), U32(p + 4), int32_t(U32(p + 8)), U16(p + 12), U16(p + 14)};
}

std::optional<EventRecord> ReadEvent(const Bytes &body)
{
    // The highest offset read below is 98, so this one check covers all the fields. Offsets count
    // from the start of the body, after the header; the gaps between them are not decoded, and
    // bytes past 99 are ignored.
    if (body.size() < 99)
        return std::nullopt;
    const uint8_t *p = body.data();
    EventRecord e;
    e.event = U16(p + 10);
    e.pid = U16(p + 12);
    e.window = U16(p + 14);
    e.wParam1 = U16(p + 16);
    e.wParam2 = U16(p + 18);
    e.lParam1 = U32(p + 20);
    e.lParam2 = U32(p + 24);
    e.user = U16(p + 40);
    e.procSeg = U16(p + 42);
    e.proc = U32(p + 44);
    e.callbackSeg = U16(p + 48);
    e.callback = U32(p + 50);
    e.procWin = U16(p + 54);
    std::copy(p + 58, p + 88, e.runTime.begin());
    std::copy(p + 88, p + 99, e.msgTime.begin());
    return e;
}

void AnswerReader::Feed(const uint8_t *p, size_t n) { m_buf.insert(m_buf.end(), p, p + n); }

std::optional<Packet> AnswerReader::Next()
{
    const auto h = ReadHeader(m_buf.data(), m_buf.size());
    // A len under 16 would put the body's end before its start. Otherwise an incomplete packet
    // stays buffered until Feed brings the rest.
    if (!h || h->len < 16 || m_buf.size() < h->len)
        return std::nullopt;
    Packet out{*h, Bytes(m_buf.begin() + 16, m_buf.begin() + h->len)};
    // Bytes of a following packet stay: with 30 buffered and a len of 20, the body gets 4 and 10
    // remain.
    m_buf.erase(m_buf.begin(), m_buf.begin() + h->len);
    return out;
}

static bool ParseNumber(const std::string &s, uint32_t &v)
{
    char *end = nullptr;
    // Base 0 takes the base from the prefix: 0x10 is 16, 010 is 8 and 10 is ten. Trailing
    // characters make the number malformed.
    const unsigned long n = std::strtoul(s.c_str(), &end, 0);
    if (s.empty() || *end != 0 || n > 0xFFFFFFFFul)
        return false;
    v = uint32_t(n);
    return true;
}

// Appends to out, so several hex= words on one line join up in order: "0a1f" adds the bytes 0A and
// 1F.
static bool ParseHex(const std::string &s, Bytes &out)
{
    if (s.size() % 2)
        return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        uint32_t v = 0;
        if (!ParseNumber("0x" + s.substr(i, 2), v))
            return false;
        out.push_back(uint8_t(v));
    }
    return true;
}

// One malformed line drops the packets already built. The line number in error starts at 1 and
// counts skipped lines too.
std::optional<std::vector<Bytes>> ParseScript(const std::string &script, std::string &error)
{
    std::vector<Bytes> packets;
    std::istringstream lines(script);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        uint32_t cmd = 0, mode = 0, pid = 0, version = 0, len = 0;
        bool hasLen = false;
        Bytes params;
        std::vector<std::string> texts;
        bool ok = ParseNumber(word, cmd) && cmd <= 0xFFFF;
        while (ok && words >> word) {
            const size_t eq = word.find('=');
            // Split at the first '=', so text=a=b gives "a=b". Words end at white space, so a text
            // cannot contain a space.
            const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
            if (key == "mode")
                ok = ParseNumber(value, mode);
            else if (key == "pid")
                ok = ParseNumber(value, pid);
            else if (key == "version")
                ok = ParseNumber(value, version);
            else if (key == "len")
                ok = hasLen = ParseNumber(value, len);
            else if (key == "hex")
                ok = ParseHex(value, params);
            else if (key == "text")
                texts.push_back(value);
            else
                ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": " + line;
            return std::nullopt;
        }
        // Bit 0 announces the strings packet that follows, whatever mode the line gave: mode=2
        // with a text is sent as 3.
        if (!texts.empty())
            mode |= 1;
        packets.push_back(Command(uint16_t(cmd), params, uint16_t(mode), uint16_t(pid), uint16_t(version),
                                  hasLen ? std::optional<uint32_t>(len) : std::nullopt));
        if (!texts.empty())
            packets.push_back(StringsPacket(texts));
    }
    return packets;
}

std::string Hex(const uint8_t *p, size_t n)
{
    std::string out;
    // Room for two digits and the closing zero; %02x keeps the leading zero, so 0A FF prints as
    // "0aff".
    char two[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        out += two;
    }
    return out;
}

} // namespace dwmhost
