// Small-caption geometry; see SmallCaption.h. Rectangles are Windows-style: right and bottom
// lie one past the last pixel.
#include "terminal/ui/SmallCaption.h"

namespace terminal::ui::smallcaption {

namespace {

struct Edges {
    int left, top, right, bottom;
};

Edges edgesOf(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect rectOf(const Edges &e) { return QRect(e.left, e.top, e.right - e.left, e.bottom - e.top); }

bool vertical(uint32_t style) { return (style & kVertical) != 0; }

} // namespace

int CaptionThickness(const FrameMetrics &metrics) { return metrics.captionHeight / 2 + 1; }

int FrameThickness(uint32_t style, const FrameMetrics &m)
{
    if (style & kThickFrame)
        return m.thickFrame;
    if (style & kModalFrame)
        return m.dialogFrame + m.border;
    if (style & kBorder)
        return m.border;
    return 0;
}

std::optional<QRect> GetSmallCaptionRect(const QRect &window, uint32_t style, int s, const FrameMetrics &m)
{
    if (!(style & (kVertical | kHorizontal)))
        return std::nullopt;
    const int f = FrameThickness(style, m);
    Edges e = edgesOf(window);
    e = {e.left + f, e.top + f, e.right - f, e.bottom - f};
    if (vertical(style))
        e.right = e.left + s;
    else
        e.bottom = e.top + s;
    return rectOf(e);
}

std::optional<QRect> GetSmallSysMenuRect(const QRect &window, uint32_t style, int s, const FrameMetrics &m)
{
    const auto caption = GetSmallCaptionRect(window, style, s, m);
    if (!caption || !(style & kSysMenu))
        return std::nullopt;
    Edges e = edgesOf(*caption);
    if (vertical(style))
        e.bottom = e.top + s;
    else
        e.right = e.left + s;
    e.right -= 1;
    e.bottom -= 1;
    return rectOf(e);
}

std::optional<QRect> GetSmallButtonRect(const QRect &window, uint32_t style, int s, const FrameMetrics &m, int n)
{
    const auto caption = GetSmallCaptionRect(window, style, s, m);
    if (!caption)
        return std::nullopt;
    Edges e = edgesOf(*caption);
    if (vertical(style)) {
        const int end = e.bottom;
        e.top = end - n * s + 1;
        e.bottom = end - (n - 1) * s;
    } else {
        const int end = e.right;
        e.left = end - n * s + 1;
        e.right = end - (n - 1) * s;
    }
    return rectOf(e);
}

std::optional<QRect> GetSmallMaxButtonRect(const QRect &window, uint32_t style, int s, const FrameMetrics &m)
{
    if (!(style & kMaximizeBox))
        return std::nullopt;
    return GetSmallButtonRect(window, style, s, m, 1);
}

std::optional<QRect> GetSmallMinButtonRect(const QRect &window, uint32_t style, int s, const FrameMetrics &m)
{
    if (!(style & kMinimizeBox))
        return std::nullopt;
    return GetSmallButtonRect(window, style, s, m, (style & kMaximizeBox) ? 2 : 1);
}

Hit HitTest(const QRect &window, uint32_t style, int s, const FrameMetrics &m, const QPoint &point)
{
    const auto caption = GetSmallCaptionRect(window, style, s, m);
    if (!caption || !caption->contains(point))
        return Hit::Nowhere;
    auto in = [&point](const std::optional<QRect> &part) { return part && part->contains(point); };
    if (in(GetSmallMinButtonRect(window, style, s, m)))
        return Hit::MinButton;
    if (in(GetSmallMaxButtonRect(window, style, s, m)))
        return Hit::MaxButton;
    if (in(GetSmallSysMenuRect(window, style, s, m)))
        return Hit::SysMenu;
    return Hit::Caption;
}

std::optional<QSize> MinimumTrackSize(uint32_t style, int s, const FrameMetrics &m)
{
    if (!(style & (kVertical | kHorizontal)) || !(style & kThickFrame))
        return std::nullopt;
    // The menu box and each button are one pixel shorter than the caption is thick.
    const int part = s - 1;
    const int along = 2 * ((style & kMinimizeBox) ? part : 0) + ((style & kSysMenu) ? part : 0) + 2 * s;
    const int across = s + 2 * m.thickFrame - 1;
    return vertical(style) ? QSize(across, along) : QSize(along, across);
}

QRect SmallCaptionAdjustRect(const QRect &client, uint32_t style, int s, const FrameMetrics &m)
{
    const int f = FrameThickness(style, m);
    QRect r = client.adjusted(-f, -f, f, f);
    if (vertical(style))
        r.setLeft(r.left() - s);
    else if (style & kHorizontal)
        r.setTop(r.top() - s);
    return r;
}

SysMenuStates UpdateSmallSysMenu(uint32_t style, bool minimized, bool maximized)
{
    SysMenuStates states;
    states.move = !(maximized || minimized || !(style & (kBorder | kDialogFrame)));
    states.size = !(!(style & kThickFrame) || minimized || maximized);
    states.minimize = (style & kMinimizeBox) != 0;
    states.maximize = (style & kMaximizeBox) || minimized;
    states.restore = maximized;
    return states;
}

} // namespace terminal::ui::smallcaption
