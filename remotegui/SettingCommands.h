// The per-class settings of host controls: the text box's style and the mouse pointer of any
// window.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

int32_t DoTextBox(CDwm &, std::span<uint8_t>);
int32_t DoMousePointer(CDwm &, std::span<uint8_t>);

} // namespace remotegui
