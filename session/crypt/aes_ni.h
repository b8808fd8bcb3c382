// The AES-instruction engine; compiled for those instructions only, called only after the
// processor was seen to have them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace session::crypt::aesni {

void encryptBlocks(const uint32_t *roundKeys, int rounds, uint8_t *dst, const uint8_t *src, size_t blocks);
void decryptBlocks(const uint32_t *roundKeys, int rounds, uint8_t *dst, const uint8_t *src, size_t blocks);

} // namespace session::crypt::aesni
