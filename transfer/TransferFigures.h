// The figures the progress window shows, worked out without widgets: the rate, the time left
// and the percentage, each safe against a zero time, position or length.
#pragma once

#include <cstdint>
#include <string>

namespace transfer {

// Bits per second at ten bits a byte; 0 before any time has passed.
uint64_t bitsPerSecond(uint64_t bytes, double seconds);
// Seconds still needed at the pace so far; 0 while nothing has arrived or all has.
uint64_t secondsLeft(double elapsed, uint64_t position, uint64_t length);
// 0..100; 0 for an unknown or empty length.
int percentDone(uint64_t position, uint64_t length);
// "hh:mm:ss"
std::string clockText(uint64_t seconds);

} // namespace transfer
