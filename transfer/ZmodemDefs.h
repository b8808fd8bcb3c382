// The published ZMODEM frame vocabulary: frame types, framing characters, header flag bits and
// the subpacket ends, with the names the progress lines show.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace transfer::zm {

// Characters
inline constexpr uint8_t ZPAD = '*';
inline constexpr uint8_t ZDLE = 0x18; // also CAN
inline constexpr uint8_t CAN = 0x18;
inline constexpr uint8_t ZBIN = 'A';
inline constexpr uint8_t ZHEX = 'B';
inline constexpr uint8_t ZBIN32 = 'C';
inline constexpr uint8_t XON = 0x11;
inline constexpr uint8_t XOFF = 0x13;
inline constexpr uint8_t SOH = 0x01;
inline constexpr uint8_t STX = 0x02;
inline constexpr uint8_t EOT = 0x04;
inline constexpr uint8_t ACK = 0x06;
inline constexpr uint8_t NAK = 0x15;
inline constexpr uint8_t SUB = 0x1A;

// Frame types
enum Frame : int {
    ZRQINIT = 0, ZRINIT, ZSINIT, ZACK, ZFILE, ZSKIP, ZNAK, ZABORT, ZFIN, ZRPOS, ZDATA, ZEOF,
    ZFERR, ZCRC, ZCHALLENGE, ZCOMPL, ZCAN, ZFREECNT, ZCOMMAND, ZSTDERR,
};

// Results of reads below 0.
inline constexpr int kError = -1;
inline constexpr int kTimeout = -2;
inline constexpr int kCarrierLost = -3;
inline constexpr int kStopped = -4; // the user aborted: every wait ends

// Subpacket ends as the data reader returns them: the end character with this marker bit.
inline constexpr int kFrameEnd = 0x100;
inline constexpr uint8_t ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k';
inline constexpr uint8_t ZRUB0 = 'l', ZRUB1 = 'm';
inline constexpr int GOTCRCE = kFrameEnd | ZCRCE;
inline constexpr int GOTCRCG = kFrameEnd | ZCRCG;
inline constexpr int GOTCRCQ = kFrameEnd | ZCRCQ;
inline constexpr int GOTCRCW = kFrameEnd | ZCRCW;
inline constexpr int GOTCAN = kFrameEnd | CAN;

// Header bytes: positions are low byte first; flags sit at the other end.
inline constexpr int ZP0 = 0, ZP1 = 1, ZP2 = 2, ZP3 = 3;
inline constexpr int ZF3 = 0, ZF2 = 1, ZF1 = 2, ZF0 = 3;

// ZRINIT capabilities (ZF0)
inline constexpr uint8_t CANFDX = 0x01, CANOVIO = 0x02, CANBRK = 0x04, CANFC32 = 0x20,
                         ESCCTL = 0x40, ESC8 = 0x80;
// ZSINIT flags (ZF0)
inline constexpr uint8_t TESCCTL = 0x40;
// ZFILE conversion (ZF0) and management (ZF1)
inline constexpr uint8_t ZCBIN = 1, ZCNL = 2, ZCRESUM = 3;
inline constexpr uint8_t ZMNEWL = 1, ZMCRC = 2, ZMAPND = 3, ZMCLOB = 4, ZMNEW = 5, ZMDIFF = 6,
                         ZMPROT = 7, ZMMASK = 0x1F;
// ZCOMMAND flag (ZF0 of ZRQINIT and ZCOMMAND)
inline constexpr uint8_t ZCACK1 = 1;

using Header = std::array<uint8_t, 4>;

inline Header positionHeader(uint32_t pos)
{
    return {uint8_t(pos), uint8_t(pos >> 8), uint8_t(pos >> 16), uint8_t(pos >> 24)};
}
inline Header flagsHeader(uint8_t f0, uint8_t f1 = 0, uint8_t f2 = 0, uint8_t f3 = 0)
{
    Header h{};
    h[ZF0] = f0;
    h[ZF1] = f1;
    h[ZF2] = f2;
    h[ZF3] = f3;
    return h;
}
inline uint32_t headerPosition(const Header &h)
{
    return uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
}

// Names shown in the progress lines (four-letter names carry a trailing blank).
std::string_view frameName(int type);
std::string_view endName(int end);

} // namespace transfer::zm
