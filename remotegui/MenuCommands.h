// The host's menus and image lists: items of a form's menu bar and of an object's context menu
// one at a time, and the image list an object takes its pictures from.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

// cwSetMenu, cwSetContext: 16 s window, 18 index, 20 level, 22 image number, 24 selected image
// number, 26 command id, 28 w32 flags; the item text and its second text; the trailer record.
int32_t DoSetMenu(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoSetContext(CDwm &dwm, std::span<uint8_t> packet);
// cwGetMenu, cwGetContext: 16 s window, 18 index; the item's fields back at 20 to 28 and its
// two texts in the data answer.
int32_t DoGetMenu(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoGetContext(CDwm &dwm, std::span<uint8_t> packet);
// cwImageList: 16 window, 18 the image list's window; another kind there detaches the list.
int32_t DoImageList(CDwm &dwm, std::span<uint8_t> packet);

} // namespace remotegui
