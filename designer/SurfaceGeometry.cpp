// Snapping, limits, handles and the tracked rectangle of the design surface.
#include "designer/SurfaceGeometry.h"

#include <algorithm>

namespace designer {

namespace {

// Computes where items of the design surface may lie and which of them are selected. A drag goes
// through TrackRect, which builds the raw rectangle from the handle, rounds it with SnapRect and
// then limits it with ClampRect. The extra height from ComputeSelectionRect lets the hidden list
// of a combo box hang below the form. Control rectangles are relative to the form's top-left
// corner, so a form resize has to allow for the shift of its controls. The selection functions
// change the item states and the current name in the DesignForm itself.
constexpr int kComboVisibleHeight = 12;
constexpr int kHandleSize = 6;

int floorGrid(int v, int step)
{
    // Division truncates towards zero, so a negative value may land above v and needs one step
    // back: -5 on a grid of 8 gives 0, then -8.
    int d = v / step * step;
    return d > v ? d - step : d;
}

int ceilGrid(int v, int step)
{
    int d = floorGrid(v, step);
    return d == v ? v : d + step;
}

int snap(int v, int step)
{
    int d = floorGrid(v, step);
    // Exactly half a step rounds down: on a grid of 8, 12 becomes 8 and 13 becomes 16. A step of 1
    // changes nothing.
    return v - d > step / 2 ? d + step : d;
}

int width(const Rect &r) { return r.right - r.left; }
int height(const Rect &r) { return r.bottom - r.top; }

bool movesLeft(int h) { return h == kBottomLeft || h == kTopLeft || h == kLeft; }
bool movesRight(int h) { return h == kBottomRight || h == kRight || h == kTopRight; }
bool movesTop(int h) { return h == kTopRight || h == kTop || h == kTopLeft; }
bool movesBottom(int h) { return h == kBottomLeft || h == kBottom || h == kBottomRight; }

// The lowest limit an edge may keep from the opposite one: the next grid line, one step when
// the opposite edge lies on the grid.
int limitBelow(int opposite, int step)
{
    int limit = floorGrid(opposite, step);
    return limit == opposite ? opposite - step : limit;
}

int limitAbove(int opposite, int step)
{
    int limit = ceilGrid(opposite, step);
    return limit == opposite ? opposite + step : limit;
}

Rect clampFormResize(const DesignForm &f, Rect r, const LayoutSettings &s)
{
    const Rect &now = f.form.rect;
    // With no controls to keep inside, the left and top edges are only stopped from passing the
    // opposite ones.
    if (f.controls.empty()) {
        r.left = std::min(r.left, r.right);
        r.top = std::min(r.top, r.bottom);
        return r;
    }
    // The bounds of all controls, with combo boxes counted by their visible part, so an open list
    // does not hold the form's bottom edge down.
    Rect b = f.controls.front().rect;
    b.bottom -= ExtraHeight(f.controls.front());
    for (const auto &c : f.controls) {
        b.left = std::min(b.left, c.rect.left);
        b.top = std::min(b.top, c.rect.top);
        b.right = std::max(b.right, c.rect.right);
        b.bottom = std::max(b.bottom, c.rect.bottom - ExtraHeight(c));
    }
    // Moving the left or top edge moves the controls back by as much.
    r.left = std::min(r.left, now.left + floorGrid(b.left, s.gridX));
    // As with the left edge, the topmost control sets the limit: with the form's top at 100, a
    // control at 20 and a grid of 8, the edge stops at 116.
    r.top = std::min(r.top, now.top + floorGrid(b.top, s.gridY));
    // Needs the final left and top, so those are limited first. With dl = 16, a control ending at
    // 60 ends at 44 afterwards, and the form must stay at least 48 wide on a grid of 8.
    const int dl = r.left - now.left, dt = r.top - now.top;
    r.right = std::max(r.right, r.left + ceilGrid(b.right - dl, s.gridX));
    r.bottom = std::max(r.bottom, r.top + ceilGrid(b.bottom - dt, s.gridY));
    return r;
}

} // namespace

LayoutSettings LayoutSettings::For(bool cellMode)
{
    // The values are positional and must follow the order of the fields in LayoutSettings. Outside
    // cell mode the grid is 1, so snapping leaves coordinates as they are.
    if (cellMode)
        return {8, 16, 8, 16, 8, 16, 4, 8, 16};
    return {1, 1, 6, 6, 6, 0, 3, 16, 3};
}

int ExtraHeight(const ControlRec &r)
{
    int h = height(r.rect);
    // A combo box 100 high has 88 units of list; one of 12 or less has none.
    return r.type == kCodeCombo && h > kComboVisibleHeight ? h - kComboVisibleHeight : 0;
}

Rect SnapSize(const Rect &size, const LayoutSettings &s)
{
    // The lower bound matters for small sizes: on a grid of 8 a length of 3 snaps to 0 and is
    // raised to 8, while 20 becomes 16.
    auto whole = [](int length, int step) { return std::max(step, snap(length, step)); };
    return {size.left, size.top, size.left + whole(size.right - size.left, s.gridX),
            size.top + whole(size.bottom - size.top, s.gridY)};
}

Rect SnapRect(Rect r, int flags, const LayoutSettings &s)
{
    const Rect before = r;
    if (flags & kSnapLeft)
        r.left = snap(r.left, s.gridX);
    if (flags & kSnapTop)
        r.top = snap(r.top, s.gridY);
    // Right and bottom shift by what the rounding moved left and top, so a move keeps the size
    // even when it is not a multiple of the grid. The flags for right and bottom are not looked at
    // in this case.
    if (flags & kSnapMove) {
        r.right += r.left - before.left;
        r.bottom += r.top - before.top;
        return r;
    }
    if (flags & kSnapRight)
        r.right = snap(r.right, s.gridX);
    if (flags & kSnapBottom)
        r.bottom = snap(r.bottom, s.gridY);
    return r;
}

Rect ClampRect(const DesignForm &f, Rect r, int extraHeight, int handle, bool formSelected,
               const LayoutSettings &s)
{
    const int formW = width(f.form.rect), formH = height(f.form.rect);
    if (handle == kMove) {
        if (formSelected)
            return r;
        const int w = width(r), h = height(r);
        if (r.right > formW) {
            // Rounds down to stay inside: form width 100, item width 30 and a grid of 8 give 64,
            // not 70. An item wider than the form starts at 0.
            r.left = std::max(0, floorGrid(formW - w, s.gridX));
            r.right = r.left + w;
        }
        // The bottom may pass the form's edge by the extra height, which is the hidden list and
        // not the visible control.
        if (r.bottom > formH + extraHeight) {
            r.top = std::max(0, floorGrid(formH + extraHeight - h, s.gridY));
            r.bottom = r.top + h;
        }
        // Nor past the left and top edges: a control would be saved outside its form.
        if (r.left < 0)
            r = {0, r.top, w, r.bottom};
        if (r.top < 0)
            r = {r.left, 0, r.right, h};
        return r;
    }
    if (formSelected)
        return clampFormResize(f, r, s);
    // Keeps at least the distance to the next grid line from the right edge; the limit of 0 is
    // applied last and wins over it.
    if (movesLeft(handle))
        r.left = std::max(0, std::min(r.left, limitBelow(r.right, s.gridX)));
    if (movesTop(handle))
        r.top = std::max(0, std::min(r.top, limitBelow(r.bottom, s.gridY)));
    // The least width is applied last, so it wins over the form's edge when both cannot hold.
    if (movesRight(handle))
        r.right = std::max(std::min(r.right, formW), limitAbove(r.left, s.gridX));
    if (movesBottom(handle)) {
        // A selection that carries a hidden list is not held to the form's bottom, since its
        // rectangle includes that list.
        if (extraHeight == 0)
            r.bottom = std::min(r.bottom, formH);
        r.bottom = std::max(r.bottom, limitAbove(r.top, s.gridY));
    }
    return r;
}

SelectionBounds ComputeSelectionRect(const DesignForm &f)
{
    if (f.form.selected())
        return {f.form.rect, 0};
    SelectionBounds b;
    bool any = false;
    int lowest = 0;
    for (const auto &c : f.controls) {
        if (!c.selected())
            continue;
        if (!any) {
            b.rect = c.rect;
            lowest = c.rect.bottom - ExtraHeight(c);
            any = true;
            continue;
        }
        b.rect.left = std::min(b.rect.left, c.rect.left);
        b.rect.top = std::min(b.rect.top, c.rect.top);
        b.rect.right = std::max(b.rect.right, c.rect.right);
        b.rect.bottom = std::max(b.rect.bottom, c.rect.bottom);
        lowest = std::max(lowest, c.rect.bottom - ExtraHeight(c));
    }
    // The distance from the union's bottom to the lowest visible bottom. A combo box from 10 to
    // 110 is visible down to 22; together with a button ending at 50 the extra height is 60, not
    // 88.
    b.extraHeight = any ? b.rect.bottom - lowest : 0;
    return b;
}

int HitTestHandle(int w, int h, int x, int y, bool hasHandles)
{
    if (!hasHandles)
        return kMove;
    // Start of the middle handles: a window 100 wide has them at 47 to 52.
    const int midY = (h + 1) / 2 - kHandleSize / 2, midX = (w + 1) / 2 - kHandleSize / 2;
    const bool inMidY = y >= midY && y < midY + kHandleSize;
    const bool inMidX = x >= midX && x < midX + kHandleSize;
    const bool top = y < kHandleSize, bottom = y > h - kHandleSize;
    if (x < kHandleSize) {
        // Corners are tested before the middle, and top before bottom, which settles overlaps in
        // windows too small to keep the handles apart.
        if (top)
            return kTopLeft;
        if (bottom)
            return kBottomLeft;
        if (inMidY)
            return kLeft;
    } else if (x > w - kHandleSize) {
        if (top)
            return kTopRight;
        if (inMidY && !bottom)
            return kRight;
        if (bottom)
            return kBottomRight;
    } else if (inMidX) {
        if (top)
            return kTop;
        if (bottom)
            return kBottom;
    }
    return kMove;
}

Rect TrackRect(const DesignForm &f, Rect start, int handle, int px, int py, int extraHeight,
               bool formSelected, const LayoutSettings &s)
{
    // The point is the moved top-left corner, so its distance from the start is how far the mouse
    // travelled; the right and bottom edges add that distance instead of taking the point.
    const int dx = px - start.left, dy = py - start.top;
    Rect r = start;
    int flags = 0;
    switch (handle) {
    // 0x19 is kSnapLeft, kSnapTop and kSnapMove together.
    case kMove: r = {px, py, start.right + dx, start.bottom + dy}; flags = 0x19; break;
    case kBottomLeft: r.left = px; r.bottom += dy; flags = kSnapLeft | kSnapBottom; break;
    case kBottom: r.bottom += dy; flags = kSnapBottom; break;
    case kBottomRight: r.right += dx; r.bottom += dy; flags = kSnapRight | kSnapBottom; break;
    case kRight: r.right += dx; flags = kSnapRight; break;
    case kTopRight: r.top = py; r.right += dx; flags = kSnapRight | kSnapTop; break;
    case kTop: r.top = py; flags = kSnapTop; break;
    case kTopLeft: r.left = px; r.top = py; flags = kSnapLeft | kSnapTop; break;
    case kLeft: r.left = px; flags = kSnapLeft; break;
    default: return start;
    }
    // Limits come after snapping, so they hold even where the form's edge is off the grid.
    return ClampRect(f, SnapRect(r, flags, s), extraHeight, handle, formSelected, s);
}

ControlRec *ControlAtPoint(DesignForm &f, int x, int y)
{
    ControlRec *hit = nullptr;
    for (auto &c : f.controls) {
        const Rect &r = c.rect;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            continue;
        // A group box gives way to another kind found earlier; a later control of another kind
        // replaces it through the plain list order.
        if (c.type == kCodeFrame && hit && hit->type != kCodeFrame)
            continue;
        hit = &c;
    }
    return hit;
}

bool ClickSelect(DesignForm &f, ControlRec &item, bool extend)
{
    // The form is recognised by address, so callers must pass the record inside f and not a copy.
    if (&item == &f.form) {
        if (f.current != f.form.name || !f.form.selected()) {
            f.DeselectAll();
            f.Select(f.form);
        }
        return true;
    }
    if (item.selected()) {
        if (extend) {
            item.state &= ~kStateSelected;
            if (f.current == item.name) {
                // When the current item leaves the selection, the first control still selected
                // takes its place; with none left there is no current item.
                f.current.clear();
                for (auto &c : f.controls)
                    if (c.selected()) {
                        f.current = c.name;
                        break;
                    }
            }
            return false;
        }
        // A plain click on a selected item keeps the whole selection and only changes which item
        // is current.
        f.current = item.name;
        return true;
    }
    // The form and controls are not selected together, so a selected form is dropped even when
    // extending.
    if (!extend || f.form.selected())
        f.DeselectAll();
    f.Select(item);
    return true;
}

namespace {

// The place of the current item in the Tab order: 0 the form, 1.. the controls; -1 none.
int tabPlace(DesignForm &f)
{
    ControlRec *c = f.Current();
    if (!c)
        return -1;
    // The subtraction relies on Current() pointing either at the form or into the controls array.
    return c == &f.form ? 0 : int(c - f.controls.data()) + 1;
}

void selectAt(DesignForm &f, int place)
{
    f.DeselectAll();
    f.Select(place == 0 ? f.form : f.controls[size_t(place - 1)]);
}

} // namespace

void SelectNext(DesignForm &f)
{
    if (f.controls.empty())
        return;
    const int n = int(f.controls.size()) + 1, at = tabPlace(f);
    // The form counts as a place: with 3 controls n is 4, and place 3 wraps to 0, the form.
    selectAt(f, at < 0 ? 1 : (at + 1) % n);
}

void SelectPrevious(DesignForm &f)
{
    if (f.controls.empty())
        return;
    const int n = int(f.controls.size()) + 1, at = tabPlace(f);
    // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: place 0 of 4
    // goes to 3.
    selectAt(f, at < 0 ? n - 1 : (at + n - 1) % n);
}

void RubberBandSelect(DesignForm &f, const Rect &band, bool extend)
{
    if (band.left == band.right || band.top == band.bottom) {
        f.DeselectAll();
        f.Select(f.form);
        return;
    }
    bool first = true;
    std::string current;
    for (auto &c : f.controls) {
        const Rect &r = c.rect;
        // Shared edges do not count as overlap. The test expects a band whose left is below its
        // right and its top below its bottom.
        if (r.left >= band.right || band.left >= r.right || r.top >= band.bottom || band.top >= r.bottom)
            continue;
        // Waits for the first hit, so a band that meets no control leaves the old selection alone.
        if (first && !extend)
            f.DeselectAll();
        if (first)
            current = c.name;
        first = false;
        f.Select(c);
    }
    // Set after the loop so that the first control hit ends up as the current one, whatever the
    // later Select calls did.
    if (!first)
        f.current = current;
}

void SelectAllControls(DesignForm &f)
{
    if (f.form.selected())
        f.DeselectAll();
    for (auto &c : f.controls)
        if (!c.selected() && c.type != kCodeMenu && c.type != kCodeImageList)
            f.Select(c);
}

Rect NudgeRect(const Rect &r, int dx, int dy, const LayoutSettings &s)
{
    auto step = [](int v, int grid, int dir) {
        if (dir == 0)
            return 0;
        // Rounding down keeps this between 0 and grid - 1 for negative positions too. From 19 on a
        // grid of 8 it is 3: the step is -3 to 16 or +5 to 24; from a grid line it is a full 8.
        int rem = v - floorGrid(v, grid);
        if (dir < 0)
            return -(rem ? rem : grid);
        return grid - rem;
    };
    const int mx = step(r.left, s.gridX, dx), my = step(r.top, s.gridY, dy);
    // One offset for both edges keeps the size. No form limit is applied here.
    return {r.left + mx, r.top + my, r.right + mx, r.bottom + my};
}

} // namespace designer
