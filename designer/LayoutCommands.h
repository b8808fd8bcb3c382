// The layout commands on the selection of the open form: moving it to a rectangle, aligning
// to the current (anchor) item, lining up, same size, arranging push buttons and sizing to
// the text. Each returns whether a rectangle changed.
#pragma once

#include <functional>
#include <string_view>

#include "designer/SurfaceGeometry.h"

namespace designer {

// Layout command ids of the designer frame.
enum LayoutId : int {
    kLayoutAlignLeft = 7040, kCentreHorizontally = 7041, kLayoutAlignRight = 7042, kLayoutAlignTop = 7043,
    kCentreVertically = 7044, kLayoutAlignBottom = 7045, kLineUpAcross = 7046, kLineUpDown = 7047,
    kSameWidth = 7048, kSameHeight = 7049, kButtonsInRow = 7050, kButtonsInColumn = 7051,
};

// How wide a text is in the form's font; the surface measures it on the form window.
struct TextMeasure {
    std::function<int(std::string_view text, bool wrappedFit)> textWidth; // pixels
    int baseX = 8;             // horizontal dialog base unit of the form font, pixels
    int defaultPushWidth = 40; // working default width of a push button, dialog units
};

bool MoveSelectionTo(DesignForm &f, const Rect &r, int handle, const LayoutSettings &s);
bool AlignToAnchor(DesignForm &f, int id, const LayoutSettings &s);
bool LineUp(DesignForm &f, int id, const LayoutSettings &s);
bool MakeSameSize(DesignForm &f, int id, const LayoutSettings &s);
bool ArrangeButtons(DesignForm &f, int id, const LayoutSettings &s);
bool RunLayoutOperation(DesignForm &f, int id, const LayoutSettings &s);

bool SizeToText(DesignForm &f, ControlRec &c, const TextMeasure &m, const LayoutSettings &s);
bool SizeSelectionToText(DesignForm &f, const TextMeasure &m, const LayoutSettings &s);

} // namespace designer
