// Random bytes for keys, masks, seeds and offsets, drawn from the kernel's random source.
// Every value that a peer must not predict comes from here, never from a clock.
#pragma once

#include <cstdint>
#include <span>

namespace session::crypt {

// Fills the span from getrandom(2); throws std::system_error when the kernel refuses, since
// a key made without randomness must never be used.
void fillRandom(std::span<uint8_t> out);

// A uniformly distributed number below bound (bound > 0), without modulo bias.
uint32_t randomBelow(uint32_t bound);

} // namespace session::crypt
