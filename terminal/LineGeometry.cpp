// Line geometry of the hand-drawn characters.
#include "terminal/LineGeometry.h"

namespace terminal {

void CalcLineGeometry(LineGeometry &g, int width, int height)
{
    if (width <= 3 || height <= 3) {
        g.weight = g.gap = 0;
        return;
    }
    const bool smallIsHeight = height < width;
    const int s = smallIsHeight ? height : width;
    const int b = smallIsHeight ? width : height;

    // The weight grows in steps of two until it is more than a tenth of the space beside it.
    int off = (s - 1) / 2;
    int w = s - 2 * off;
    while (off > 0 && w * 100 / (2 * off) <= 10) {
        w += 2;
        off = s - 2 * w;
    }
    const int singleSmall = (s - w) / 2;

    int gap = (s - w) / 2;
    int doubleSmall = 0;
    do {
        if (gap > 1)
            --gap;
        doubleSmall = (s - 2 * gap - w) / 2;
    } while (gap > 1 && doubleSmall < s / 2);

    const int singleBig = (b - w) / 2;
    const int doubleBig = (b - 2 * gap - w) / 2;
    g.weight = w;
    g.gap = gap;
    if (smallIsHeight) {
        g.sy = singleSmall, g.dy = doubleSmall, g.sx = singleBig, g.dx = doubleBig;
    } else {
        g.sx = singleSmall, g.dx = doubleSmall, g.sy = singleBig, g.dy = doubleBig;
    }
}

} // namespace terminal
