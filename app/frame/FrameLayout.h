// The geometry of the main frame's client area: the terminal view keeps its own size in
// pixels and sits centred in what the bars leave free; the band around it is the frame's
// background, optionally with a frame of three rings drawn round the view.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace app::ui {

// The view's sunken client edge on each side (SM_CXEDGE, SM_CYEDGE).
inline constexpr int kViewEdge = 2;
// The border the view rectangle grows by before the frame is drawn (SM_CXBORDER, SM_CYBORDER).
inline constexpr int kViewBorder = 1;
// The width of the band of rings round the view.
inline constexpr int kViewFrameWidth = 10;

struct ViewInsets {
    int horizontal = 0, vertical = 0;
    bool operator==(const ViewInsets &) const = default;
};

// The space left and right (horizontal) and above and below (vertical) the view of the given
// screen size in pixels: half of what the free area has more, 0 when the view is as large or
// larger, or fitted (it then fills the area).
ViewInsets ComputeViewInsets(QSize freeArea, QSize viewScreenPixels, bool fitted);

// The view's rectangle (its client area, inside the edge) in the free area. A view larger than
// the area keeps its size and stands where the cursor's cell (in the view's pixels; none: the
// first cell) is inside the area; the area cuts off the rest.
QRect ViewRect(QSize freeArea, QSize viewScreenPixels, bool fitted, QRect cursor = {});

struct Ring {
    QRect outer;
    int width;
    QColor colour;
};

// What the background paints: the band covers the free area except the hole; with rings,
// they are drawn round the view in this order.
struct BackgroundPlan {
    QRect hole;
    bool rings = false;
};
BackgroundPlan PlanBackground(QRect viewClient, QSize freeArea, bool viewFrameFlag);

// The floating menu bar keeps at least this much of itself inside its area.
inline constexpr int kFloatingMenuMargin = 50;
// Its position held inside the area: x within 0 to width - 50, y within 0 to height - 50.
QPoint ClampFloatingMenuPos(QPoint position, QSize area);

// The three rings: the band colour 10 pixels wide, then a 1-pixel line close to the view (white
// while connected, light grey otherwise), then a 2-pixel black line at the band's outer edge.
std::array<Ring, 3> ViewFrameRings(QRect viewWithBorder, bool connected, QColor bandColour);

} // namespace app::ui
