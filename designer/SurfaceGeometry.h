// The geometry of the design surface on control records: the grid, the limits of moves and
// resizes, the sizing handles and the rectangle that follows the mouse. All in dialog units
// except the handle hit test, which works on a window's pixels.
#pragma once

#include "designer/ControlRec.h"

namespace designer {

// The grid and the spacing of the layout commands; the cell mode has its own.
struct LayoutSettings {
    int gridX, gridY, marginX, marginY, spacingX, spacingY, leastGap, largestGap, columnGap;
    static LayoutSettings For(bool cellMode);
};

// Handle codes of an operation: a move, or the handle that is dragged.
enum HandleCode : int {
    kMove = -1, kBottomLeft = 0, kBottom = 1, kBottomRight = 2, kRight = 3, kTopRight = 4,
    kTop = 5, kTopLeft = 6, kLeft = 7,
};

// Which coordinates a snap rounds; with kSnapMove right and bottom follow left and top.
enum SnapFlags : int {
    kSnapLeft = 0x01, kSnapBottom = 0x02, kSnapRight = 0x04, kSnapTop = 0x08, kSnapMove = 0x10,
};

// The part of a combo box below its visible 12 units: the open drop-down list.
int ExtraHeight(const ControlRec &r);

Rect SnapRect(Rect r, int flags, const LayoutSettings &s);
// A new control's size in whole grid steps, at least one each way: in cell mode the script
// holds whole character cells only, and a grid step is a whole number of them.
Rect SnapSize(const Rect &size, const LayoutSettings &s);

// Keeps a moved or resized rectangle inside what the form allows.
Rect ClampRect(const DesignForm &f, Rect r, int extraHeight, int handle, bool formSelected,
               const LayoutSettings &s);

// The union of the selected items and the extra height that the union's bottom carries.
struct SelectionBounds {
    Rect rect;
    int extraHeight = 0;
};
SelectionBounds ComputeSelectionRect(const DesignForm &f);

// The sizing handle under a point of a window w x h pixels, or kMove; only a single selected
// item of a sizable kind has handles.
int HitTestHandle(int width, int height, int x, int y, bool hasHandles);

// The rectangle a drag gives: p is the top-left the start rectangle would have when moved.
Rect TrackRect(const DesignForm &f, Rect start, int handle, int px, int py, int extraHeight,
               bool formSelected, const LayoutSettings &s);

// The control at a point of the form (dialog units): the last in list order, except that a
// group box never wins over another kind; null when none is there.
ControlRec *ControlAtPoint(DesignForm &f, int x, int y);

// The click rule; extend is Shift held (or a command rebuilding a selection). True when the
// item is selected afterwards.
bool ClickSelect(DesignForm &f, ControlRec &item, bool extend);

// Tab and Shift+Tab: form, first control, ..., last control, form.
void SelectNext(DesignForm &f);
void SelectPrevious(DesignForm &f);

// Selects the controls that overlap the band; a band without size selects the form, one that
// touches no control changes nothing.
void RubberBandSelect(DesignForm &f, const Rect &band, bool extend);

// Adds every control but the menu and image-list placeholders to the selection; the form
// leaves it.
void SelectAllControls(DesignForm &f);

// The selection's rectangle moved by an arrow key to the next grid line (dx, dy: -1, 0, 1).
Rect NudgeRect(const Rect &r, int dx, int dy, const LayoutSettings &s);

} // namespace designer
