// Turns a memory block into a self-describing scrambled block and back. It only hides data
// from casual reading: the 16-bit key travels in the clear at the start of the block.
//   offset 0  u16 key   offset 2  u16 zero   offset 4  u32 length n   offset 8  n data bytes
// Offsets 4 .. n+7 are XORed with the key's low byte at even and its high byte at odd offsets.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QSC_INET_API CGenEncrypter {
public:
    // The scrambled block of n+8 bytes, with a new key each call; empty for empty data.
    static std::vector<uint8_t> SimpleEncrypt(std::span<const uint8_t> data);
    // The plain bytes; nothing when the block is shorter than its header or its stored
    // length runs past the block.
    static std::optional<std::vector<uint8_t>> SimpleDecrypt(std::span<const uint8_t> block);
};
