// The 12-byte header of an escape-data block: marker 0xFD 0xFD, command-set version, command,
// 32-bit length of the argument block, and a check word that makes the exclusive or of the
// six 16-bit words 0. All little-endian.
#pragma once

#include <cstdint>
#include <span>

namespace print::winprt {

inline constexpr uint8_t kEscDataMarker = 0xFD;
inline constexpr size_t kEscDataHeaderSize = 12;
// The newest command set this renderer speaks.
inline constexpr uint16_t kEscDataVersion = 100;

struct EscDataHeader {
    uint16_t wHdr = 0xFDFD, wVersion = 0, wCmd = 0;
    uint32_t dwLen = 0;
    uint16_t wChk = 0;

    static EscDataHeader Parse(std::span<const uint8_t, kEscDataHeaderSize> bytes);
    // The check word the other five words call for.
    uint16_t ComputedCheck() const;
    bool CheckOk() const { return ComputedCheck() == wChk; }
};

} // namespace print::winprt
