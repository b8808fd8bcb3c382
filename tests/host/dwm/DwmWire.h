// The host's side of the DWM wire, written from the protocol's tables alone: commands encoded
// field by field, answers and event records decoded, a stream cut into answers, and scripts of
// commands played line by line. No code of the work station is used here.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace dwmhost {

using Bytes = std::vector<uint8_t>;

struct Header {
    uint16_t cmd = 0, mode = 0;
    uint32_t len = 0;
    int32_t rc = 0;
    uint16_t pid = 0, version = 0;
};

// One packet: header then params; len is set to the whole length unless given.
Bytes Command(uint16_t cmd, const Bytes &params = {}, uint16_t mode = 0, uint16_t pid = 0, uint16_t version = 0,
              std::optional<uint32_t> len = std::nullopt);
// The second packet of a command with texts: up to four zero-terminated strings, then an
// optional 18-byte record.
Bytes StringsPacket(const std::vector<std::string> &texts, const std::optional<std::array<uint8_t, 18>> &trailer = {});

void PutU16(Bytes &b, uint16_t v);
void PutU32(Bytes &b, uint32_t v);
// A command's parameter area from 16-bit or 32-bit values, little-endian.
Bytes Words(std::initializer_list<int> values);
Bytes Longs(std::initializer_list<int> values);

// An answer or event packet as it came from the work station.
struct Packet {
    Header header;
    Bytes body; // bytes after the header, len - 16 of them
};
std::optional<Header> ReadHeader(const uint8_t *p, size_t n);

// The 99-byte event record.
struct EventRecord {
    uint16_t event = 0, pid = 0, window = 0, wParam1 = 0, wParam2 = 0;
    uint32_t lParam1 = 0, lParam2 = 0;
    uint16_t user = 0, procSeg = 0;
    uint32_t proc = 0;
    uint16_t callbackSeg = 0;
    uint32_t callback = 0;
    uint16_t procWin = 0;
    std::array<uint8_t, 30> runTime{};
    std::array<uint8_t, 11> msgTime{};
};
std::optional<EventRecord> ReadEvent(const Bytes &body);

// Cuts the work station's stream into packets; a packet may come in pieces.
class AnswerReader {
public:
    void Feed(const uint8_t *p, size_t n);
    std::optional<Packet> Next();
    size_t pending() const { return m_buf.size(); }

private:
    Bytes m_buf;
};

// A script line: "<cmd> [mode=<n>] [pid=<n>] [version=<n>] [len=<n>] [hex=<bytes>] [text=<s>]...".
// Lines with text= are sent as two packets (the first with WAIT_FOR_OTHER). Empty lines and
// lines starting with '#' are skipped. None when a line is malformed; error says which.
std::optional<std::vector<Bytes>> ParseScript(const std::string &script, std::string &error);

std::string Hex(const uint8_t *p, size_t n);

} // namespace dwmhost
