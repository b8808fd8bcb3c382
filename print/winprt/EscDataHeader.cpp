// The escape-data header; see EscDataHeader.h.
#include "print/winprt/EscDataHeader.h"

#include "platform/bytes.h"

namespace print::winprt {

EscDataHeader EscDataHeader::Parse(std::span<const uint8_t, kEscDataHeaderSize> b)
{
    using platform::loadLe16;
    return {loadLe16(&b[0]), loadLe16(&b[2]), loadLe16(&b[4]), platform::loadLe32(&b[6]), loadLe16(&b[10])};
}

uint16_t EscDataHeader::ComputedCheck() const
{
    return uint16_t(wHdr ^ wVersion ^ wCmd ^ uint16_t(dwLen) ^ uint16_t(dwLen >> 16));
}

std::array<uint8_t, kEscDataHeaderSize> EscDataHeader::Bytes() const
{
    std::array<uint8_t, kEscDataHeaderSize> b{};
    platform::storeLe16(&b[0], wHdr);
    platform::storeLe16(&b[2], wVersion);
    platform::storeLe16(&b[4], wCmd);
    platform::storeLe32(&b[6], dwLen);
    platform::storeLe16(&b[10], wChk);
    return b;
}

std::string MakeEscDataBlock(uint16_t command, std::span<const uint8_t> data, uint16_t version)
{
    EscDataHeader h{0xFDFD, version, command, uint32_t(data.size()), 0};
    h.wChk = h.ComputedCheck();
    const auto head = h.Bytes();
    std::string block(head.begin(), head.end());
    block.append(data.begin(), data.end());
    return block;
}

} // namespace print::winprt
