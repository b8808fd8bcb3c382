// Field-by-field packet layout; the answer's own offset table is never consulted.
#include "dbclient/Packet.h"

#include "dbclient/Wire.h"
#include "qdb_api.h"

namespace qdb {

using platform::loadLe32;
using platform::storeLe16;
using platform::storeLe32;

int64_t packetLength(std::span<const Arg> args)
{
    if (args.size() > kMaxArgs)
        return -1;
    int64_t total = 0;
    for (const Arg &a : args) {
        if (!a.valid || a.len < 0)
            return -1;
        total += a.len;
    }
    return total > Arg::kMaxArgBytes ? -1 : int64_t(kHeaderSize) + total;
}

void layPacket(const PacketHeader &h, std::span<const Arg> args, std::vector<uint8_t> &packet)
{
    std::fill(packet.begin(), packet.begin() + kHeaderSize, 0);
    std::memcpy(packet.data(), kIdStr, kIdLength);
    storeLe16(&packet[hdr::kCommand], h.command);
    storeLe16(&packet[hdr::kClientType], h.clientType);
    packet[hdr::kOption1] = h.option1;
    packet[hdr::kDateOpt] = h.dateOpt;
    packet[hdr::kOption3] = h.option3;
    storeLe32(&packet[hdr::kFunId], uint32_t(h.funId));
    packet[hdr::kArgNum] = uint8_t(args.size());
    storeLe32(&packet[hdr::kLenIo], uint32_t(packet.size()));
    storeLe32(&packet[hdr::kUserId], uint32_t(h.userId));
    storeLe32(&packet[hdr::kRetVal], uint32_t(QDB_FAILURE));
    uint32_t offset = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const Arg &a = args[i];
        storeLe32(&packet[hdr::kArgLen + 4 * i], uint32_t(a.len));
        storeLe32(&packet[hdr::kArgOffset + 4 * i], offset);
        uint8_t *span = &packet[kHeaderSize + offset];
        if (a.isWord)
            std::memcpy(span, a.word, size_t(a.len));
        else if (a.in && a.len > 0)
            std::memcpy(span, a.in, size_t(a.len));
        else if (a.len > 0)
            span[0] = 0;
        offset += uint32_t(a.len);
    }
}

bool answersRequest(std::span<const uint8_t> answer, uint32_t lenIo)
{
    return answer.size() == lenIo && answer.size() >= kHeaderSize &&
           std::memcmp(answer.data(), kIdStr, kIdLength) == 0 &&
           loadLe32(&answer[hdr::kLenIo]) == lenIo;
}

void copyAnswer(std::span<const uint8_t> answer, std::span<const Arg> args)
{
    size_t offset = kHeaderSize;
    for (const Arg &a : args) {
        const uint8_t *span = &answer[offset];
        if (a.wordOut)
            *a.wordOut = int32_t(loadLe32(span));
        else if (a.out && a.len > 0)
            std::memcpy(a.out, span, size_t(a.len));
        offset += size_t(a.len);
    }
}

} // namespace qdb
