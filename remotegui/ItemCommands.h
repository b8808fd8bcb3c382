// The commands that fill and read the items and the selection of list, combo box and tree
// controls: cwSetList, cwSetIndex, cwGetIndex, cwSetItem, cwGetItem.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

int32_t DoSetList(CDwm &dwm, std::span<uint8_t> p);
int32_t DoSetIndex(CDwm &dwm, std::span<uint8_t> p);
int32_t DoGetIndex(CDwm &dwm, std::span<uint8_t> p);
int32_t DoSetItem(CDwm &dwm, std::span<uint8_t> p);
int32_t DoGetItem(CDwm &dwm, std::span<uint8_t> p);

} // namespace remotegui
