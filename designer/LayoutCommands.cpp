// Alignment, spacing and sizing of the selected controls.
#include "designer/LayoutCommands.h"

#include <algorithm>
#include <vector>

namespace designer {

namespace {

// Moves, aligns, lines up, resizes and arranges the controls of a form by rewriting their
// rectangles in place, and reports whether a rectangle changed. RunLayoutOperation sends a command
// id to the function that handles it; MoveSelectionTo and the text sizing have their own entry
// points. The id commands work out a target rectangle per control and pass it to place, which
// snaps, clamps and compares. Aligning, lining up and same size need a selected control as the
// form's current item and do nothing without one.
int width(const Rect &r) { return r.right - r.left; }
int height(const Rect &r) { return r.bottom - r.top; }

Rect moved(Rect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// a * b / c rounded to the nearest, halves away from zero, for a positive c: 51 * 4 / 7 gives (204
// + 3) / 7 = 29. The product is 64-bit so that it cannot overflow an int.
int mulDiv(int a, int b, int c)
{
    long long p = static_cast<long long>(a) * b;
    return int(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// Gives a control a computed rectangle on the grid and inside the form; false when it stays.
bool place(const DesignForm &f, ControlRec &c, Rect r, int snapFlags, const LayoutSettings &s)
{
    // Clamping comes after snapping, so staying inside the form wins over the grid.
    r = ClampRect(f, SnapRect(r, snapFlags, s), ExtraHeight(c), kMove, false, s);
    if (r == c.rect)
        return false;
    c.rect = r;
    return true;
}

// The selected controls in the order of f.controls, without the form itself. The pointers lead
// into that container, so nothing may be added or removed while they are in use.
std::vector<ControlRec *> selectedControls(DesignForm &f)
{
    std::vector<ControlRec *> out;
    for (auto &c : f.controls)
        if (c.selected())
            out.push_back(&c);
    return out;
}

// The anchor of an alignment: the current item when it is a control.
ControlRec *anchorOf(DesignForm &f)
{
    ControlRec *a = f.Current();
    return a && a != &f.form && a->selected() ? a : nullptr;
}

constexpr int kSnapPlace = kSnapMove | kSnapTop | kSnapLeft;

} // namespace

// A single item takes r exactly as given, with no snapping or clamping. With several items only
// the shift of the top left corner from the current selection rectangle counts, and the size of r
// is ignored.
bool MoveSelectionTo(DesignForm &f, const Rect &r, int handle, const LayoutSettings &s)
{
    const size_t count = f.SelectedCount();
    if (count == 0)
        return false;
    if (count == 1) {
        ControlRec *item = f.form.selected() ? &f.form : selectedControls(f).front();
        if (item->rect == r)
            return false;
        const Rect before = item->rect;
        item->rect = r;
        if (item == &f.form && handle != kMove) {
            // The controls stay where they were on the screen.
            const int dx = before.left - r.left, dy = before.top - r.top;
            // Control positions are relative to the form. When its left edge goes from 10 to 4, dx
            // is 6 and the controls move 6 to the right. A plain move of the form (kMove) skips
            // this, so they travel with it.
            if (dx || dy)
                for (auto &c : f.controls)
                    c.rect = moved(c.rect, dx, dy);
        }
        return true;
    }
    const Rect current = ComputeSelectionRect(f).rect;
    if (current == r)
        return false;
    bool changed = false;
    for (ControlRec *c : selectedControls(f)) {
        Rect to = SnapRect(moved(c->rect, r.left - current.left, r.top - current.top), kSnapPlace, s);
        to = ClampRect(f, to, ExtraHeight(*c), kMove, f.form.selected(), s);
        // Compared before the assignment, which would hide the difference.
        changed |= to != c->rect;
        c->rect = to;
    }
    return changed;
}

bool AlignToAnchor(DesignForm &f, int id, const LayoutSettings &s)
{
    ControlRec *anchor = anchorOf(f);
    if (!anchor)
        return false;
    const Rect a = anchor->rect;
    bool changed = false;
    for (ControlRec *c : selectedControls(f)) {
        if (c == anchor)
            continue;
        const Rect r = c->rect;
        int dx = 0, dy = 0;
        switch (id) {
        case kLayoutAlignLeft: dx = a.left - r.left; break;
        case kLayoutAlignRight: dx = a.right - r.right; break;
        // Each width is halved on its own: an anchor at 10 of width 41 and a control of width 20
        // give a new left of 10 + 20 - 10 = 20.
        case kCentreHorizontally: dx = a.left + width(a) / 2 - width(r) / 2 - r.left; break;
        case kLayoutAlignTop: dy = a.top - r.top; break;
        case kLayoutAlignBottom: dy = a.bottom - r.bottom; break;
        case kCentreVertically: dy = a.top + height(a) / 2 - height(r) / 2 - r.top; break;
        default: return false;
        }
        changed |= place(f, *c, moved(r, dx, dy), kSnapPlace, s);
    }
    return changed;
}

// Sets the selected controls one after another in the order of f.controls, not by their position
// on the form. The start is worked out backwards so that the anchor's own slot falls where it
// already is.
bool LineUp(DesignForm &f, int id, const LayoutSettings &s)
{
    ControlRec *anchor = anchorOf(f);
    if (!anchor || (id != kLineUpAcross && id != kLineUpDown))
        return false;
    const bool across = id == kLineUpAcross;
    const int spacing = across ? s.spacingX : s.spacingY;
    const auto controls = selectedControls(f);
    int before = 0;
    for (ControlRec *c : controls) {
        if (c == anchor)
            break;
        before += (across ? width(c->rect) : height(c->rect)) + spacing;
    }
    // With a first control 30 wide, spacing 5 and the anchor second at 100, before is 35 and the
    // row starts at 65; the anchor then lands on 65 + 35 = 100.
    int pos = (across ? anchor->rect.left : anchor->rect.top) - before;
    bool changed = false;
    for (ControlRec *c : controls) {
        const Rect r = c->rect;
        changed |= place(f, *c, across ? moved(r, pos - r.left, 0) : moved(r, 0, pos - r.top), kSnapPlace, s);
        // Advances by the unsnapped size, not by the placed rectangle, so grid rounding does not
        // add up along the row.
        pos += (across ? width(r) : height(r)) + spacing;
    }
    return changed;
}

bool MakeSameSize(DesignForm &f, int id, const LayoutSettings &s)
{
    ControlRec *anchor = anchorOf(f);
    if (!anchor || (id != kSameWidth && id != kSameHeight))
        return false;
    const Rect a = anchor->rect;
    bool changed = false;
    for (ControlRec *c : selectedControls(f)) {
        if (!IsSizable(c->type))
            continue;
        Rect r = c->rect;
        // A new width moves the right edge, but a new height moves the top and keeps the bottom:
        // bottom 50 and an anchor height of 14 give top 36.
        if (id == kSameWidth)
            r.right = r.left + width(a);
        else
            r.top = r.bottom - height(a);
        changed |= place(f, *c, r, kSnapMove, s);
    }
    return changed;
}

bool ArrangeButtons(DesignForm &f, int id, const LayoutSettings &s)
{
    if (id != kButtonsInRow && id != kButtonsInColumn)
        return false;
    // Without a selection, or with the form selected, every push button of the form takes part.
    const bool all = f.SelectedCount() == 0 || f.form.selected();
    std::vector<ControlRec *> buttons;
    for (auto &c : f.controls)
        if (c.type == kCodePush && (all || c.selected()))
            buttons.push_back(&c);
    if (buttons.empty())
        return false;
    const int formW = width(f.form.rect), formH = height(f.form.rect);
    bool changed = false;
    if (id == kButtonsInColumn) {
        const int right = formW - s.marginX;
        int y = s.marginY;
        for (ControlRec *b : buttons) {
            const int w = width(b->rect), h = height(b->rect);
            changed |= place(f, *b, {right - w, y, right, y + h}, kSnapPlace, s);
            y += h + s.columnGap;
        }
        return changed;
    }
    const int n = int(buttons.size());
    int total = 0;
    for (ControlRec *b : buttons)
        total += width(b->rect);
    // Negative when the buttons are wider than the form together.
    const int free = formW - total;
    int gap = 0, x = free / 2;
    if (n > 1) {
        // Captures gap by reference, so a second call uses the narrowed gap.
        auto start = [&] { return std::max(0, (free - gap * (n - 1)) / 2); };
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. Form width 200, three buttons of 40 and gaps limited to 4..10: free is 80, 80
        // / 4 = 20 is cut to 10, and x is (80 - 20) / 2 = 30.
        gap = std::clamp(free / (n + 1), s.leastGap, std::max(s.leastGap, s.largestGap));
        x = start();
        if (x < s.marginX && gap > s.leastGap) {
            // The row would run into the margin, so the gap shrinks to fit between both margins,
            // but not below leastGap. With marginX 35 in the example above: (200 - 70 - 120) / 2 =
            // 5, and x becomes 35.
            gap = std::max((formW - 2 * s.marginX - total) / (n - 1), s.leastGap);
            x = start();
        }
    }
    const int bottom = formH - s.marginY;
    for (ControlRec *b : buttons) {
        const int w = width(b->rect), h = height(b->rect);
        changed |= place(f, *b, {x, bottom - h, x + w, bottom}, kSnapPlace, s);
        x += w + gap;
    }
    return changed;
}

bool RunLayoutOperation(DesignForm &f, int id, const LayoutSettings &s)
{
    // The range test relies on the six alignment ids being consecutive.
    if (id >= kLayoutAlignLeft && id <= kLayoutAlignBottom)
        return AlignToAnchor(f, id, s);
    if (id == kLineUpAcross || id == kLineUpDown)
        return LineUp(f, id, s);
    if (id == kSameWidth || id == kSameHeight)
        return MakeSameSize(f, id, s);
    return ArrangeButtons(f, id, s);
}

bool SizeToText(DesignForm &f, ControlRec &c, const TextMeasure &m, const LayoutSettings &s)
{
    // Pixels to dialog units; baseX must not be 0.
    auto du = [&](int px) { return mulDiv(px, 4, m.baseX); };
    int w;
    switch (c.type) {
    // du may round down, so one extra unit keeps the text from being cut.
    case kCodeLabel: w = du(m.textWidth(c.text, true)) + 1; break;
    case kCodePush:
        w = std::max(du(m.textWidth(c.text, false) + 2 * m.textWidth("n", false)), m.defaultPushWidth);
        break;
    case kCodeCheck:
    // The 16 units are turned into pixels to be rounded together with the text: baseX 8 and a 50
    // pixel text give 50 + 32 = 82 pixels, 41 units, plus 1 = 42.
    case kCodeOption: w = du(m.textWidth(c.text, true) + mulDiv(16, m.baseX, 4)) + 1; break;
    default: return false;
    }
    // Leaves before the clamp, so a control whose width already fits is not shifted.
    if (w == width(c.rect))
        return false;
    Rect r = c.rect;
    r.right = r.left + w;
    r = ClampRect(f, r, ExtraHeight(c), kMove, false, s);
    if (r == c.rect)
        return false;
    c.rect = r;
    return true;
}

bool SizeSelectionToText(DesignForm &f, const TextMeasure &m, const LayoutSettings &s)
{
    bool changed = false;
    for (ControlRec *c : selectedControls(f))
        if (CanSizeToText(c->type))
            changed |= SizeToText(f, *c, m, s);
    return changed;
}

} // namespace designer
