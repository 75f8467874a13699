/*
 * Maps between window and reference screen through one letterbox rectangle, and keeps the
 * process-wide letterbox that Screen's static methods read. SetWindowSize replaces that letterbox
 * as a whole, so its size, scale and content rectangle always belong together.
 */
#include "platform/render/screen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/statics.h"

namespace engine {

Letterbox::Letterbox() : Letterbox(Vec2(kReferenceWidth, kReferenceHeight)) {}

Letterbox::Letterbox(Vec2 windowSize) : windowSize_(windowSize) {
    // Written as a negation so that NaN sizes land here too. The content rectangle gets no area,
    // which WindowToScreen checks before it divides.
    if (!(windowSize.x > 0 && windowSize.y > 0)) {
        scale_ = 0;
        content_ = {std::max(windowSize.x, 0.0f) / 2, std::max(windowSize.y, 0.0f) / 2, 0, 0};
        return;
    }
    // The tighter axis decides. A 540 x 1000 window gives min(0.5, 0.52) = 0.5, so the content is
    // 540 x 960 at (0, 20), with bars of 20 pixels below and above.
    scale_ = std::min(windowSize.x / kReferenceWidth, windowSize.y / kReferenceHeight);
    const float width = std::round(kReferenceWidth * scale_);
    const float height = std::round(kReferenceHeight * scale_);
    content_ = {std::floor((windowSize.x - width) / 2), std::floor((windowSize.y - height) / 2),
                width, height};
}

Vec2 Letterbox::WindowToScreen(Vec2 windowPoint) const {
    if (content_.width <= 0 || content_.height <= 0) {
        return Screen::size() / 2.0f;
    }
    // Window rows count downwards from the top edge; screen rows upwards from the bottom.
    const float fromBottom = windowSize_.y - windowPoint.y;
    // Divides by the rounded content size, not by scale_, so the content's edges map exactly to
    // the screen's edges.
    return {(windowPoint.x - content_.x) * kReferenceWidth / content_.width,
            (fromBottom - content_.y) * kReferenceHeight / content_.height};
}

Vec2 Letterbox::ScreenToWindow(Vec2 screenPoint) const {
    const float x = content_.x + screenPoint.x * content_.width / kReferenceWidth;
    const float fromBottom = content_.y + screenPoint.y * content_.height / kReferenceHeight;
    return {x, windowSize_.y - fromBottom};
}

Rect Letterbox::ScreenRectToWindow(const Rect& screenRect) const {
    const float sx = content_.width / kReferenceWidth;
    const float sy = content_.height / kReferenceHeight;
    return {content_.x + screenRect.x * sx, content_.y + screenRect.y * sy, screenRect.width * sx,
            screenRect.height * sy};
}

namespace {
Letterbox& WindowLetterbox() {
    static Letterbox letterbox;
    return letterbox;
}

// Puts back the reference-sized window, so a size set earlier does not outlive a reset of the
// statics.
StaticReset resetWindow([] { WindowLetterbox() = Letterbox(); });
}  // namespace

Vec2 Screen::windowSize() {
    return WindowLetterbox().windowSize();
}

void Screen::SetWindowSize(Vec2 windowSize) {
    if (WindowLetterbox().windowSize() != windowSize) {
        WindowLetterbox() = Letterbox(windowSize);
    }
}

const Letterbox& Screen::letterbox() {
    return WindowLetterbox();
}

}  // namespace engine
