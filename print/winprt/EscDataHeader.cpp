// The escape-data header; see EscDataHeader.h.
#include "print/winprt/EscDataHeader.h"

#include "platform/bytes.h"

namespace print::winprt {

// Reads the header field by field as little-endian values, so neither struct padding nor the
// machine's byte order matters, and computes its check word.
EscDataHeader EscDataHeader::Parse(std::span<const uint8_t, kEscDataHeaderSize> b)
{
    using platform::loadLe16;
    return {loadLe16(&b[0]), loadLe16(&b[2]), loadLe16(&b[4]), platform::loadLe32(&b[6]), loadLe16(&b[10])};
}

uint16_t EscDataHeader::ComputedCheck() const
{
    // The length counts as two words: 0xFDFD, version 100, command 1 and length 0x00010002 give
    // 0xFD9B.
    return uint16_t(wHdr ^ wVersion ^ wCmd ^ uint16_t(dwLen) ^ uint16_t(dwLen >> 16));
}

} // namespace print::winprt
