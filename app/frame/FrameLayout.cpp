// The main frame's client-area geometry; see FrameLayout.h.
#include "app/frame/FrameLayout.h"

#include <algorithm>

namespace app::ui {

namespace {

int inset(int freeLength, int viewLength) { return viewLength >= freeLength ? 0 : (freeLength - viewLength) / 2; }

QRect grown(QRect r, int dx, int dy) { return r.adjusted(-dx, -dy, dx, dy); }

} // namespace

ViewInsets ComputeViewInsets(QSize freeArea, QSize viewScreenPixels, bool fitted)
{
    if (fitted)
        return {};
    const QSize view = viewScreenPixels + QSize(2 * kViewEdge, 2 * kViewEdge);
    return {inset(freeArea.width(), view.width()), inset(freeArea.height(), view.height())};
}

QRect ViewRect(QSize freeArea, QSize viewScreenPixels, bool fitted)
{
    const ViewInsets in = ComputeViewInsets(freeArea, viewScreenPixels, fitted);
    QRect r(QPoint(0, 0), freeArea);
    r.adjust(in.horizontal, in.vertical, -in.horizontal, -in.vertical);
    return fitted ? r : r.adjusted(kViewEdge, kViewEdge, -kViewEdge, -kViewEdge);
}

BackgroundPlan PlanBackground(QRect viewClient, QSize freeArea, bool viewFrameFlag)
{
    if (!viewFrameFlag)
        return {viewClient, false};
    BackgroundPlan plan{grown(viewClient, kViewBorder, kViewBorder), false};
    if (plan.hole.width() < freeArea.width() && plan.hole.height() < freeArea.height()) {
        plan.rings = true;
        plan.hole = grown(plan.hole, kViewFrameWidth, kViewFrameWidth);
    }
    return plan;
}

QPoint ClampFloatingMenuPos(QPoint position, QSize area)
{
    return {std::clamp(position.x(), 0, std::max(0, area.width() - kFloatingMenuMargin)),
            std::clamp(position.y(), 0, std::max(0, area.height() - kFloatingMenuMargin))};
}

std::array<Ring, 3> ViewFrameRings(QRect viewWithBorder, bool connected, QColor bandColour)
{
    return {{
        {grown(viewWithBorder, kViewFrameWidth, kViewFrameWidth), kViewFrameWidth, bandColour},
        {grown(viewWithBorder, 1, 2), 1, connected ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE0, 0xE0, 0xE0)},
        {grown(viewWithBorder, kViewFrameWidth, kViewFrameWidth), 2, Qt::black},
    }};
}

} // namespace app::ui
