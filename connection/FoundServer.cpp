// Layouts of the server search.
#include "connection/FoundServer.h"

#include "connection/CycleShell.h"

#include "platform/bytes.h"

#include <arpa/inet.h>

namespace connection {
namespace {

// Converts server search data between structs and little-endian byte layouts, and computes the
// address a search is broadcast to. The field widths below are shared by writers and readers, so
// changing one shifts every field after it. A WHO datagram is checked for its header first and its
// body then goes through the same parser as a direct answer.
constexpr size_t kHeader = 6;
constexpr size_t kNameField = 19, kWhoNameField = 29, kDatagramNameField = 30;

} // namespace

std::vector<uint8_t> FoundServer::record() const
{
    std::vector<uint8_t> out;
    platform::LeWriter w(out);
    // Cutting to 18 characters leaves the last byte of the 19-byte field free. The two texts take
    // 38 bytes, so the port starts at offset 38.
    w.text(std::string_view(name).substr(0, kTextChars), kNameField);
    w.text(std::string_view(address).substr(0, kTextChars), kNameField);
    w.u16(port);
    w.u8(mode);
    w.u8(kind);
    w.u16(availability);
    w.u16(version);
    w.u16(comPort);
    w.u32(0);
    return out;
}

// Bytes beyond the 52 are ignored, and the link field is not read back.
std::optional<FoundServer> FoundServer::fromRecord(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kSize)
        return std::nullopt;
    platform::LeReader r(bytes);
    FoundServer s;
    s.name = r.text(kNameField);
    s.address = r.text(kNameField);
    s.port = r.u16();
    s.mode = r.u8();
    s.kind = r.u8();
    s.availability = r.u16();
    s.version = r.u16();
    s.comPort = r.u16();
    return s;
}

std::vector<uint8_t> BuildWhoDatagram(const std::string &localHostName, uint16_t wtsClientId)
{
    std::vector<uint8_t> out;
    platform::LeWriter w(out);
    w.u16(uint16_t(kWhoCommand));
    w.u16(uint16_t(kWhoMark));
    // The length word counts what follows the header: 45 - 6 = 39, which is 30 + 5 + 2 + 2.
    w.u16(kWhoDatagramSize - kHeader);
    w.text(std::string_view(localHostName).substr(0, kDatagramNameField - 1), kDatagramNameField);
    w.zeros(5);
    w.u16(320);
    w.u16(wtsClientId);
    return out;
}

WhoAnswer ParseWhoAnswer(std::span<const uint8_t> answer)
{
    // A short answer is filled up with zeros, so its absent fields read as 0; a long one is cut to
    // 35 bytes.
    std::vector<uint8_t> padded(answer.begin(), answer.begin() + long(std::min(answer.size(), WhoAnswer::kSize)));
    padded.resize(WhoAnswer::kSize, 0);
    padded[kWhoNameField - 1] = 0; // the name's last byte is not part of it
    platform::LeReader r(padded);
    WhoAnswer a;
    a.name = r.text(kWhoNameField);
    a.mode = r.u8();
    a.kind = r.u8();
    a.availability = r.u16();
    a.version = r.u16();
    return a;
}

std::optional<WhoAnswer> ParseWhoDatagram(std::span<const uint8_t> datagram)
{
    // The size test comes first because the two loads read the first four bytes.
    if (datagram.size() < kHeader || platform::loadLe16(&datagram[0]) != uint16_t(kWhoCommand) ||
        platform::loadLe16(&datagram[2]) != uint16_t(kWhoMark))
        return std::nullopt;
    return ParseWhoAnswer(datagram.subspan(kHeader));
}

uint32_t BroadcastAddress(uint32_t address, uint32_t mask, bool classful)
{
    if (!classful)
        return address | ~mask;
    const uint32_t host = ntohl(address);
    const uint32_t first = host >> 24;
    const uint32_t hostBits = first < 128 ? 0x00FFFFFF : (first & 0xC0) == 0xC0 ? 0x000000FF : 0x0000FFFF;
    return htonl(host | hostBits);
}

} // namespace connection
