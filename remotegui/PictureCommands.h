// The picture commands of host forms: a picture file on a window, and the resource-script
// files that share cwSavePicture's code.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

// cwLoadPicture: the host file made local through the cache, then put on the window by its kind.
int32_t DoLoadPicture(CDwm &dwm, std::span<uint8_t> packet);
// cwSavePicture loads a resource script: not available until the forms' run-time loader is.
int32_t DoSavePicture(CDwm &dwm, std::span<uint8_t> packet);

} // namespace remotegui
