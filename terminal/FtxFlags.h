// The flag bytes of a host-started file transfer (FTX_SEND, FTX_REC) and what they ask: a
// dialog or not, the answer the host waits for, how names are listed and the transfer type.
#pragma once

#include <cstdint>

namespace terminal {

struct FtxRequest {
    bool interactive = false;
    int answerKind = 0;  // 0 none, 1 two raw bytes, 2 "%04x\r" typed
    int listingMode = 0;
    int subMode = 0;
    uint16_t transferType = 1;
};

// F1, F2 and F3 are bytes 8, 9 and 10 of the block; F1 bit 0x80 marks the extended form.
FtxRequest DecodeFtxFlags(uint8_t f1, uint8_t f2, uint8_t f3);

} // namespace terminal
