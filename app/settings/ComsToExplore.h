// How many COM ports the program probes for the server lists and the serial settings: a
// machine-wide setting ("Serial COMs To Explore" of "General Cfg"), written as soon as it is set.
#pragma once

#include <cstdint>

namespace app::ui {

// 4 when the setting is missing; above 39 reads as 40.
uint32_t GetComsToExplore();
// Writes the count at once, above 39 as 40.
void SetComsToExplore(uint32_t count);

} // namespace app::ui
