#pragma once

#include "platform/core/math.h"
#include "platform/render/rect.h"

namespace engine {

// The game always sees the portrait reference screen, whatever the window: pointer positions,
// widget layout and camera viewports are in its pixels, origin at the lower left, y upwards.
inline constexpr int kReferenceWidth = 1080;
inline constexpr int kReferenceHeight = 1920;

// Fits the reference screen into a window of any size at the largest whole-screen scale, centred,
// with bars on the two free sides. Drawing and pointer mapping both use this one rectangle so that
// what is pressed is what is seen.
class Letterbox {
public:
    // A window exactly the size of the reference screen.
    Letterbox();
    // windowSize in window pixels; a zero or negative size (a minimised window) maps everything
    // to the centre of the screen rather than dividing by zero.
    explicit Letterbox(Vec2 windowSize);

    Vec2 windowSize() const { return windowSize_; }
    // Window pixels per screen pixel.
    float scale() const { return scale_; }
    // Where the screen lands in the window, in window pixels with the origin at the lower left and
    // whole-pixel edges (as a GL viewport wants them).
    Rect content() const { return content_; }

    // From a window position as the windowing system reports it (origin top left, y downwards) to
    // screen pixels. Points on the bars land outside 0..1080 x 0..1920; they are not clamped.
    Vec2 WindowToScreen(Vec2 windowPoint) const;
    // The inverse: a screen point to a window position (origin top left, y downwards).
    Vec2 ScreenToWindow(Vec2 screenPoint) const;
    // A screen rectangle to window pixels with the origin at the lower left (for scissor boxes).
    Rect ScreenRectToWindow(const Rect& screenRect) const;

private:
    Vec2 windowSize_;
    float scale_ = 1;
    Rect content_;
};

// The process-wide screen: the reference size the game sees and the window it is shown in. The
// window size is in the window's pixels (its framebuffer's, which on a high-density display
// outnumber its points); the window backend keeps it up to date, and without one the window is the
// reference screen. An input source maps pointer positions with WindowToScreenPoint.
class Screen {
public:
    static int width() { return kReferenceWidth; }
    static int height() { return kReferenceHeight; }
    static Vec2 size() { return {float(kReferenceWidth), float(kReferenceHeight)}; }

    static Vec2 windowSize();
    static void SetWindowSize(Vec2 windowSize);
    static const Letterbox& letterbox();

    // Shorthand for letterbox().WindowToScreen(windowPoint).
    static Vec2 WindowToScreenPoint(Vec2 windowPoint) {
        return letterbox().WindowToScreen(windowPoint);
    }
};

}  // namespace engine
