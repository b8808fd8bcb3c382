// The DWM wire layout: the 16-byte header that opens every command, answer and event packet,
// its mode bits, and the limits the executor holds a peer to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace remotegui {

inline constexpr size_t kDwmHeaderSize = 16;
// The largest packet a host sends: cwSetList's second packet with 65,535 items of up to 255
// characters and their zeros. A longer one is refused (no memory, error 7) and ends the stream,
// which cannot be followed past it.
inline constexpr uint32_t kMaxPacketLength = kDwmHeaderSize + 6 + 65535u * 256;
// Data answers carry a 16-bit length that includes the header.
inline constexpr size_t kMaxDataAnswer = 0xFFFF - kDwmHeaderSize;
// The buffers start at this size and never shrink below it.
inline constexpr size_t kInitialBufferSize = 2048;

// Mode bits of the header.
inline constexpr uint16_t CMODE_WAIT_FOR_OTHER = 0x01, CMODE_ONLY_LOCAL = 0x02, CMODE_NOT_REPEAT = 0x04,
                          CMODE_CALL_BACK = 0x08, CMODE_MSG_GROUP = 0x10, CMODE_MCI_GROUP = 0x20,
                          CMODE_IMG_GROUP = 0x40;

// Field offsets of the header.
namespace hdr {
inline constexpr size_t cmd = 0, mode = 2, len = 4, rc = 8, pid = 12, version = 14;
}

struct DwmHeader {
    uint16_t cmd = 0;
    uint16_t mode = 0;
    uint32_t len = 0;
    int32_t rc = 0;
    uint16_t pid = 0;
    uint16_t version = 0;

    // The packet must hold at least the header.
    static DwmHeader Read(std::span<const uint8_t> packet);
    void Write(std::span<uint8_t> packet) const;
};

// "mode=0x01 -> WAIT_FOR_OTHER, ONLY_LOCAL" as the trace shows it.
std::string DescribeMode(uint16_t mode);

} // namespace remotegui
