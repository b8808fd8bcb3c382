// The other end of a ZMODEM or XMODEM line, played by a test from the published frame forms:
// it writes headers and subpackets and reads the engine's headers. Its CRCs are bitwise, its
// encoder and decoder its own, so a fault in the engine's frame layer is not mirrored here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace transfer::test {

struct PeerHeader {
    int type = -1; // -1: none within the time
    std::array<uint8_t, 4> bytes{};
    uint32_t position() const
    {
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
               uint32_t(bytes[3]) << 24;
    }
};

class ScriptedPeer {
public:
    explicit ScriptedPeer(int fd) : m_fd(fd) {}

    // On a non-blocking descriptor: raw() waits while the line is full and gives up once this
    // says so (the engine stopped reading).
    std::function<bool()> giveUp;

    void raw(const std::string &bytes);
    void hexHeader(int type, std::array<uint8_t, 4> bytes);
    void hexHeader(int type, uint32_t position);
    // Binary header with CRC-32; the subpackets after it carry CRC-32 as well.
    void binHeader32(int type, std::array<uint8_t, 4> bytes);
    // A data subpacket with CRC-16 (after a hex header) or CRC-32.
    void subpacket(const std::string &data, char end, bool crc32);

    // Reads on until a header arrives (hex or binary), or timeoutMs passes.
    PeerHeader readHeader(int timeoutMs);
    // The data of the subpacket that follows a binary header (ZCRCW etc. end it).
    // end gets the end character ('h' .. 'k'), or -1 when none came.
    std::string readSubpacket(int timeoutMs, bool crc32, int *end = nullptr);
    int readByte(int timeoutMs);
    // Everything that arrives within timeoutMs.
    std::string drain(int timeoutMs);

    static uint16_t crc16(const std::string &s);
    static uint32_t crc32(const std::string &s);

private:
    void escaped(uint8_t c, std::string &out);
    int zdl(int timeoutMs);

    int m_fd;
    std::vector<uint8_t> m_pending;
};

} // namespace transfer::test
