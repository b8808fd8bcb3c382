/*
 * Moves the packet header between wire bytes and a DwmHeader, and spells a mode word out for the
 * trace. Read and Write share the offsets in hdr and go field by field, so struct padding never
 * reaches the wire.
 */
#include "remotegui/DwmPacket.h"

#include <cstdio>

#include "platform/bytes.h"

namespace remotegui {

using platform::loadLe16;
using platform::loadLe32;
using platform::storeLe16;
using platform::storeLe32;

DwmHeader DwmHeader::Read(std::span<const uint8_t> packet)
{
    const uint8_t *p = packet.data();
    // The values fill the struct by position, so this order must follow DwmHeader's declaration.
    return {loadLe16(p + hdr::cmd), loadLe16(p + hdr::mode), loadLe32(p + hdr::len),
            int32_t(loadLe32(p + hdr::rc)), loadLe16(p + hdr::pid), loadLe16(p + hdr::version)};
}

void DwmHeader::Write(std::span<uint8_t> packet) const
{
    uint8_t *p = packet.data();
    storeLe16(p + hdr::cmd, cmd);
    storeLe16(p + hdr::mode, mode);
    storeLe32(p + hdr::len, len);
    storeLe32(p + hdr::rc, uint32_t(rc));
    storeLe16(p + hdr::pid, pid);
    storeLe16(p + hdr::version, version);
}

std::string DescribeMode(uint16_t mode)
{
    char head[32];
    std::snprintf(head, sizeof head, "mode=0x%02x -> ", mode);
    std::string out = head;
    // Bit 0 gives a word either way; the other named bits appear only when set, so 0x12 reads
    // LAST_PACKET, ONLY_LOCAL, MSG_GROUP.
    out += (mode & CMODE_WAIT_FOR_OTHER) ? "WAIT_FOR_OTHER" : "LAST_PACKET";
    static constexpr struct {
        uint16_t bit;
        const char *name;
    } kBits[] = {{CMODE_ONLY_LOCAL, ", ONLY_LOCAL"}, {CMODE_NOT_REPEAT, ", NOT_REPEAT"},
                 {CMODE_CALL_BACK, ", CALL_BACK"},   {CMODE_MSG_GROUP, ", MSG_GROUP"},
                 {CMODE_MCI_GROUP, ", MCI_GROUP"},   {CMODE_IMG_GROUP, ", IMG_GROUP"}};
    for (const auto &b : kBits)
        if (mode & b.bit)
            out += b.name;
    return out;
}

} // namespace remotegui
