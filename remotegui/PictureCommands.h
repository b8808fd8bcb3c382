// The picture commands of host forms: a picture file on a window, the resource-script files
// that share cwSavePicture's code, and the drawing in picture boxes.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

// cwLoadPicture: the host file made local through the cache, then put on the window by its kind.
int32_t DoLoadPicture(CDwm &dwm, std::span<uint8_t> packet);
// cwSavePicture loads a resource script the host names (string 1 with its trailer record): its
// id, 0xFFFF when all ids are taken, -1 when it cannot be fetched or read.
int32_t DoSavePicture(CDwm &dwm, std::span<uint8_t> packet);

// cwOpenPicture: the view's NewPicture with the block of 16 to 32 (w32), 36 (w16), the trailer
// record and the file name; cwClosePicture: ClosePicture of the w32 number at 16. 0 when it was
// done, -1 when not, without the view or without a file name.
int32_t DoOpenPicture(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoClosePicture(CDwm &dwm, std::span<uint8_t> packet);

// The drawing commands, in the picture box's pixels: 0 for a window that is no picture box, -1
// for a missing one. cwPoint: 18 x, 20 y, 22 w32 colour, 26 mode. cwLine: 18 x1, 20 y1, 22 x2,
// 24 y2, 26 width, 28 w32 colour, 32 pattern, 34 mode. cwShape: 18 x1, 20 y1, 22 x2, 24 y2,
// 26 width, 28 w32 fill colour, 32 w32 pen colour, 36 pattern, 38 fill style, 40 shape, 42 mode.
// cwRotate: 18 s degrees. cwFlip, cwMirror and cwInverse take the window alone.
int32_t DoPoint(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoLine(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoShape(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoFlip(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoMirror(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoRotate(CDwm &dwm, std::span<uint8_t> packet);
int32_t DoInverse(CDwm &dwm, std::span<uint8_t> packet);
// 18 x1, 20 y1, 22 x2, 24 y2: the ellipse's box; 26 x3, 28 y3 and 30 x4, 32 y4: the points
// whose rays from its centre start and end the arc; 34 width, 36 colour, 40 pattern, 42 mode.
int32_t DoArc(CDwm &dwm, std::span<uint8_t> packet);
// cwZoom: 18 xl, 20 yl, 22 flags; the box's answer as 16 bits, -1 for other kinds (reported).
int32_t DoZoom(CDwm &dwm, std::span<uint8_t> packet);

} // namespace remotegui
