// The frames of each link algorithm, with the block ciphers' keys and vectors taken from the
// key material at the link's fixed positions.
#pragma once

#include "session/crypt/frame_cipher.h"

#include <cstdint>
#include <memory>
#include <span>

namespace session::crypt {

// The frames of an algorithm (bit 0x8000 ignored). An unknown algorithm, or key material too
// short for it, is an error.
Status makeFrameCipher(uint16_t algorithm, std::span<const uint8_t> keyMaterial, std::unique_ptr<FrameCipher> &out);

} // namespace session::crypt
