// cwSetTree and cwGetTree: one item of a tree set or read field by field, its level, picture
// and flags given as numbers (no '#' codes in the text).
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

int32_t DoSetTree(CDwm &dwm, std::span<uint8_t> p);
int32_t DoGetTree(CDwm &dwm, std::span<uint8_t> p);

} // namespace remotegui
