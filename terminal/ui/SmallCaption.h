// The geometry of the small caption: a caption of about half the normal height along the top
// of a window (or along its left edge, the title turned by a quarter), with its menu box and
// minimise and maximise buttons counted from the caption's far end, what a point on it hits,
// how small such a window may get and which of its system menu's items apply.
#pragma once

#include <QRect>

#include <cstdint>
#include <optional>

namespace terminal::ui::smallcaption {

inline constexpr uint32_t kVertical = 0x8000, kHorizontal = 0x4000;
inline constexpr uint32_t kSysMenu = 0x00080000, kMinimizeBox = 0x00020000, kMaximizeBox = 0x00010000,
                          kThickFrame = 0x00040000, kModalFrame = 0x80, kBorder = 0x00800000,
                          kDialogFrame = 0x00400000;

// The frame sizes of the screen the window is on.
struct FrameMetrics {
    int thickFrame = 4, dialogFrame = 3, border = 1, captionHeight = 23;
};

// "ibSize": half the caption height, plus one.
int CaptionThickness(const FrameMetrics &metrics);
// The frame thickness a window of that style has.
int FrameThickness(uint32_t style, const FrameMetrics &metrics);

// Each part in screen coordinates; nothing when the window has no such part.
std::optional<QRect> GetSmallCaptionRect(const QRect &window, uint32_t style, int thickness, const FrameMetrics &m);
std::optional<QRect> GetSmallSysMenuRect(const QRect &window, uint32_t style, int thickness, const FrameMetrics &m);
// Button n (1 at the far end).
std::optional<QRect> GetSmallButtonRect(const QRect &window, uint32_t style, int thickness, const FrameMetrics &m,
                                        int n);
std::optional<QRect> GetSmallMaxButtonRect(const QRect &window, uint32_t style, int thickness, const FrameMetrics &m);
std::optional<QRect> GetSmallMinButtonRect(const QRect &window, uint32_t style, int thickness, const FrameMetrics &m);

enum class Hit { Nowhere, Caption, SysMenu, MinButton, MaxButton };
// What a point (screen coordinates, negative on a screen left of the first) hits on the caption.
Hit HitTest(const QRect &window, uint32_t style, int thickness, const FrameMetrics &m, const QPoint &point);

// The smallest size a sizable captioned window may be dragged to: across the caption its
// thickness and the frames, along it room for the menu box, the buttons and two thicknesses.
std::optional<QSize> MinimumTrackSize(uint32_t style, int thickness, const FrameMetrics &m);

// The window rectangle that holds a client rectangle: the frames, and the caption at the left
// or the top.
QRect SmallCaptionAdjustRect(const QRect &client, uint32_t style, int thickness, const FrameMetrics &m);

// Which items of the small system menu the window's state allows.
struct SysMenuStates {
    bool move = true, size = true, minimize = true, maximize = true, restore = true;
};
SysMenuStates UpdateSmallSysMenu(uint32_t style, bool minimized, bool maximized);

} // namespace terminal::ui::smallcaption
