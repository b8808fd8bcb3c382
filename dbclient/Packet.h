// The request packet: the 161-byte header and the arguments back to back, and the copy of a
// whole answer back into the caller's output arguments.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbclient/Arg.h"

namespace qdb {

struct PacketHeader {
    uint16_t command = 0, clientType = 0;
    uint8_t option1 = 0, dateOpt = 0, option3 = 0;
    int32_t funId = 0, userId = -1;
};

// kHeaderSize plus the arguments, or -1 when an argument is invalid or they are too large.
int64_t packetLength(std::span<const Arg> args);

// Lays the header and arguments into packet (already sized by packetLength).
void layPacket(const PacketHeader &header, std::span<const Arg> args, std::vector<uint8_t> &packet);

// True when answer has the identification and the length of the request it answers.
bool answersRequest(std::span<const uint8_t> answer, uint32_t lenIo);

// Copies each output argument's span, laid by our own running offsets, back to the caller.
void copyAnswer(std::span<const uint8_t> answer, std::span<const Arg> args);

} // namespace qdb
