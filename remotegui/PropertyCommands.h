// cwProperty: the host reads or sets a property of a window object by number; cwSpinButton:
// the spin button's value, range, step and number base at once. The date-and-time field's
// properties answer -1 as not available until it is made.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

int32_t DoProperty(CDwm &, std::span<uint8_t>);
int32_t DoSpinButton(CDwm &, std::span<uint8_t>);

} // namespace remotegui
