// Decoding of the transfer flag bytes; see FtxFlags.h.
#include "terminal/FtxFlags.h"

namespace terminal {

FtxRequest DecodeFtxFlags(uint8_t f1, uint8_t f2, uint8_t f3)
{
    const bool extended = f1 & 0x80;
    FtxRequest r;
    r.interactive = extended && (f2 & 0x02);
    r.answerKind = extended && (f2 & 0x08) ? (f1 & 0x08 ? 2 : 1) : 0;
    r.listingMode = extended && (f2 & 0x04) ? 2 : (f1 & 0x40) ? 1 : 0;
    r.subMode = extended ? (f2 >> 5) & 3 : 0;
    const uint8_t selector = (f1 & 7) == 3 && (f2 & 0x80) ? f3 : f1;
    switch (selector & 7) {
    case 1: r.transferType = 0x80; break;
    case 2: r.transferType = 2; break;
    case 4: r.transferType = 4; break;
    case 5: r.transferType = 0x200; break;
    default: r.transferType = (selector & 0x10) ? 0x100 : extended && (f2 & 0x01) ? 9 : 1; break;
    }
    if (extended && (f2 & 0x80) && (f3 & 0x08))
        r.transferType |= 0x400;
    return r;
}

} // namespace terminal
