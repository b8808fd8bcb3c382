// The figures of the FTX progress dialog, worked out without widgets: the list's result
// code, the percentage, the rate and the time to go, each safe against a zero total, time
// or percentage.
#pragma once

#include <cstdint>

namespace transfer {

// The list's result: 0 done (500 when canceled); 500 + code for the engine's own stops
// (2, 3, 4, 6, 7); 500 when canceled, else 501, for anything else.
uint16_t ListResultCode(uint16_t lastResult, bool canceled);
// 0..100 of the total; 0 for an empty total.
int FtxPercent(uint64_t shown, uint64_t total);
// Bits per second of what moved (resumed bytes did not move); 0 before any time passed.
uint32_t FtxBitsPerSecond(uint64_t done, uint64_t resumed, uint64_t elapsedMs);
// Seconds to go at the pace so far, prompt time left out; 0 while nothing is done.
uint64_t FtxSecondsLeft(uint64_t elapsedSeconds, uint64_t promptSeconds, int percent);

} // namespace transfer
