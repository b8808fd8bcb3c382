// The search for the font height and width that fill one character cell on screen. The
// measuring is the caller's (a real font on a real device, or a model in tests): the search is
// plain arithmetic over its answers.
#pragma once

#include <functional>

#include "terminal/LogFont.h"

namespace terminal {

struct FontMeasure {
    int width = 0;  // the widest character the renderer writes with the font
    int height = 0; // line height
    bool uniform = true;
};

using MeasureFn = std::function<FontMeasure(const LogFont &)>;

// Fits lf in place to cellWidth x cellHeight (the screen search); needUniform refuses fonts
// whose measured characters differ in width.
void FitFontToCell(LogFont &lf, int cellWidth, int cellHeight, bool needUniform, bool trueType,
                   const MeasureFn &measure);

} // namespace terminal
