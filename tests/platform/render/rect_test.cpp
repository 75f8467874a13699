#include "platform/render/rect.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The two predicates differ only on the right and upper edges: the widgets' hit test counts
// them in, pixel areas leave them to the neighbour.
TEST(Rect, TheClosedAndTheHalfOpenTestDifferOnlyAtTheFarEdges) {
    struct Case {
        const char* where;
        Vec2 point;
        bool closed;
        bool halfOpen;
    };
    const Rect r{100, 200, 50, 40};
    const Case cases[] = {
        {"inside", {120, 220}, true, true},
        {"left edge", {100, 220}, true, true},
        {"lower edge", {120, 200}, true, true},
        {"lower left corner", {100, 200}, true, true},
        {"right edge", {150, 220}, true, false},
        {"upper edge", {120, 240}, true, false},
        {"upper right corner", {150, 240}, true, false},
        {"upper left corner", {100, 240}, true, false},
        {"lower right corner", {150, 200}, true, false},
        {"just left of it", {99.99f, 220}, false, false},
        {"just above it", {120, 240.01f}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.ContainsClosed(c.point), c.closed) << c.where;
        EXPECT_EQ(r.ContainsHalfOpen(c.point), c.halfOpen) << c.where;
    }
}

}  // namespace
}  // namespace engine
