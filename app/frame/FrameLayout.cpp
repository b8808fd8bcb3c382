// The main frame's client-area geometry; see FrameLayout.h.
#include "app/frame/FrameLayout.h"

#include <algorithm>

namespace app::ui {

namespace {

int inset(int freeLength, int viewLength) { return viewLength >= freeLength ? 0 : (freeLength - viewLength) / 2; }

QRect grown(QRect r, int dx, int dy) { return r.adjusted(-dx, -dy, dx, dy); }

// Where a view longer than the area starts along one axis: at the edge, unless the cursor's
// cells (from start to end) would then lie outside; never further than its far end needs.
int shownFrom(int area, int view, int start, int end)
{
    int at = kViewEdge;
    if (end > start) {
        if (at + end > area)
            at = area - end;
        if (at + start < 0)
            at = -start;
    }
    return std::clamp(at, area - kViewEdge - view, kViewEdge);
}

} // namespace

ViewInsets ComputeViewInsets(QSize freeArea, QSize viewScreenPixels, bool fitted)
{
    if (fitted)
        return {};
    const QSize view = viewScreenPixels + QSize(2 * kViewEdge, 2 * kViewEdge);
    return {inset(freeArea.width(), view.width()), inset(freeArea.height(), view.height())};
}

QRect ViewRect(QSize freeArea, QSize viewScreenPixels, bool fitted, QRect cursor)
{
    const ViewInsets in = ComputeViewInsets(freeArea, viewScreenPixels, fitted);
    QRect r(QPoint(0, 0), freeArea);
    r.adjust(in.horizontal, in.vertical, -in.horizontal, -in.vertical);
    if (fitted)
        return r;
    r.adjust(kViewEdge, kViewEdge, -kViewEdge, -kViewEdge);
    if (viewScreenPixels.width() + 2 * kViewEdge > freeArea.width())
        r.setRect(shownFrom(freeArea.width(), viewScreenPixels.width(), cursor.left(), cursor.left() + cursor.width()),
                  r.top(), viewScreenPixels.width(), r.height());
    if (viewScreenPixels.height() + 2 * kViewEdge > freeArea.height())
        r.setRect(r.left(),
                  shownFrom(freeArea.height(), viewScreenPixels.height(), cursor.top(), cursor.top() + cursor.height()),
                  r.width(), viewScreenPixels.height());
    return r;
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
