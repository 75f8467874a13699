// An axis-aligned rectangle with its lower left corner at (x, y) and y growing upwards: screen
// pixels for viewports, overlay items and clips, a widget's own units for layout.
#pragma once

#include "platform/core/math.h"

namespace engine {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // All four edges belong to the rectangle. What the widgets hit-test with: a point on the
    // border of two widgets is in both, and the hit test picks the one on top; a press on a
    // mask's (a scroll view's) edge still reaches what shows there.
    bool ContainsClosed(Vec2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    // The left and lower edges belong to it, the right and upper ones do not: rectangles that tile
    // an area share no point, so every pixel of a screen split into rectangles is in exactly one.
    bool ContainsHalfOpen(Vec2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace engine
