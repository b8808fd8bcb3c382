// The found-server record of the server lists (52 bytes; it also describes COM ports), the
// 45-byte WHO datagram of the broadcast and the server's answer to it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace connection {

struct FoundServer {
    static constexpr size_t kSize = 52, kTextChars = 18;
    std::string name;      // at most 18 characters
    std::string address;   // dotted, at most 18 characters
    uint16_t port = 0;
    uint8_t mode = 0;      // server mode byte
    uint8_t kind = 0;      // 3 Q-Windows server, 2 classic server
    uint16_t availability = 0; // 0: takes no sessions
    uint16_t version = 0;
    uint16_t comPort = 0;

    // The record image; the link field (offset 48) is written as 0: the list is ours.
    std::vector<uint8_t> record() const;
    static std::optional<FoundServer> fromRecord(std::span<const uint8_t> bytes);
};

// What a WHO answer says after its 6-byte header (35 bytes).
struct WhoAnswer {
    static constexpr size_t kSize = 35;
    std::string name; // at most 28 characters
    uint8_t mode = 0, kind = 0;
    uint16_t availability = 0, version = 0;
};

inline constexpr int16_t kWhoCommand = 100, kWhoMark = 1995;
inline constexpr size_t kWhoDatagramSize = 45;

std::vector<uint8_t> BuildWhoDatagram(const std::string &localHostName, uint16_t wtsClientId);
// A whole datagram: none unless it is at least a header of WHO (100, 1995) and the answer.
std::optional<WhoAnswer> ParseWhoDatagram(std::span<const uint8_t> datagram);
// The 35 bytes after the header, as a direct WHO request returns them.
WhoAnswer ParseWhoAnswer(std::span<const uint8_t> answer);

// The directed broadcast address of an interface (all bits the mask clears set), or under the
// old rule the classful one; both in network order.
uint32_t BroadcastAddress(uint32_t address, uint32_t mask, bool classful);

} // namespace connection
