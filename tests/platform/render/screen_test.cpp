/*
 * Checks the mapping between window pixels and a fixed reference screen of 1080 x 1920. Letterbox
 * fits that screen into a window, centres it and converts points both ways, flipping y on the way.
 * Screen keeps the current window size as static state and converts through it.
 */
#include "platform/render/screen.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Letterbox, MapsWindowPointsToReferenceScreen) {
    struct Case {
        const char* what;
        Vec2 window;
        Rect content;      // where the screen lands, window pixels from the lower left
        Vec2 windowPoint;  // top-left origin, y down, as the window system reports
        Vec2 screenPoint;  // lower-left origin, y up, reference pixels
    };
    // In the 1080 square the height limits the scale: 1080 * 1080 / 1920 is 607.5, rounded to 608,
    // and the remaining 472 pixels split into bars of 236. Points on a bar are not clamped: in the
    // tall window y 1150 is 50 pixels above the bottom, 70 below the content, and at half scale
    // that is -140.
    const Case cases[] = {
        {"half size, top left corner", {540, 960}, {0, 0, 540, 960}, {0, 0}, {0, 1920}},
        {"half size, bottom right corner", {540, 960}, {0, 0, 540, 960}, {540, 960}, {1080, 0}},
        {"half size, centre", {540, 960}, {0, 0, 540, 960}, {270, 480}, {540, 960}},
        {"square: bars left and right", {1080, 1080}, {236, 0, 608, 1080}, {236, 1080}, {0, 0}},
        {"square, centre", {1080, 1080}, {236, 0, 608, 1080}, {540, 540}, {540, 960}},
        {"landscape, on the left bar",
         {1920, 1080},
         {656, 0, 608, 1080},
         {0, 540},
         {-656 * 1080 / 608.0f, 960}},
        {"tall: bars above and below", {540, 1200}, {0, 120, 540, 960}, {0, 1080}, {0, 0}},
        {"tall, on the bottom bar", {540, 1200}, {0, 120, 540, 960}, {270, 1150}, {540, -140}},
        {"reference size", {1080, 1920}, {0, 0, 1080, 1920}, {100, 1820}, {100, 100}},
    };
    for (const Case& c : cases) {
        const Letterbox letterbox(c.window);
        EXPECT_EQ(letterbox.content(), c.content) << c.what;
        const Vec2 screen = letterbox.WindowToScreen(c.windowPoint);
        EXPECT_NEAR(screen.x, c.screenPoint.x, 1e-3f) << c.what;
        EXPECT_NEAR(screen.y, c.screenPoint.y, 1e-3f) << c.what;
        const Vec2 back = letterbox.ScreenToWindow(screen);
        EXPECT_NEAR(back.x, c.windowPoint.x, 1e-3f) << c.what;
        EXPECT_NEAR(back.y, c.windowPoint.y, 1e-3f) << c.what;
    }
}

TEST(Letterbox, ScreenRectanglesLandInsideTheContent) {
    const Letterbox letterbox(Vec2(1080, 1080));
    EXPECT_EQ(letterbox.ScreenRectToWindow({0, 0, 1080, 1920}), letterbox.content());
    const Rect lowerHalf = letterbox.ScreenRectToWindow({0, 0, 1080, 960});
    // Height 960 of 1920 becomes 540 of 1080, and y stays 0 because both rectangles are measured
    // from the lower left.
    EXPECT_EQ(lowerHalf, (Rect{236, 0, 608, 540}));
}

// One side of zero or less is enough to leave no content. Any point then maps to 540, 960, as
// there is no scale to divide by.
TEST(Letterbox, MinimisedWindowMapsToTheScreenCentre) {
    for (Vec2 window : {Vec2(0, 0), Vec2(-5, 300), Vec2(400, 0)}) {
        const Letterbox letterbox(window);
        EXPECT_EQ(letterbox.WindowToScreen({10, 10}), Screen::size() / 2.0f);
        EXPECT_EQ(letterbox.content().width, 0.0f);
    }
}

TEST(Screen, FollowsTheWindowSize) {
    Screen::SetWindowSize({540, 1200});
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    // The content starts 120 pixels above the bottom of the 1200 high window, so 1080 counted from
    // the top is its lower edge.
    EXPECT_EQ(Screen::WindowToScreenPoint({0, 1080}), Vec2(0, 0));
    // The size is static and would outlast this test, so it is set back to the reference size.
    Screen::SetWindowSize(Screen::size());
    EXPECT_EQ(Screen::WindowToScreenPoint({0, 1920}), Vec2(0, 0));
}

}  // namespace
}  // namespace engine
