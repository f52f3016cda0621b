/*
 * Intersects rectangles by their inner edges; ones that do not overlap give a zero size, never a
 * negative one.
 */
#include "platform/ui/ui_basics.h"

#include <algorithm>

int gCharWidth = 8;
int gRowHeight = 18;

tRect tRect::Intersect(const tRect& o) const {
    int x1 = std::max(X, o.X), y1 = std::max(Y, o.Y);
    int x2 = std::min(X + W, o.X + o.W), y2 = std::min(Y + H, o.Y + o.H);
    return {x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}
