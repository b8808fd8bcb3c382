// Where the hand-drawn box lines of one character cell lie: the single- and double-line
// offsets in both directions, the line weight and the double-line gap, all derived from the
// cell size alone so that lines of neighbouring cells meet.
#pragma once

namespace terminal {

struct LineGeometry {
    int sx = 0, sy = 0; // single line: x of a vertical, y of a horizontal stroke
    int dx = 0, dy = 0; // double lines: distance of each line from its cell edge
    int weight = 0;
    int gap = 0;
};

// Cells of 3 pixels or less get no weight or gap and keep the offsets of the last larger cell.
void CalcLineGeometry(LineGeometry &geometry, int cellWidth, int cellHeight);

} // namespace terminal
