/*
 * Counts rendered frames against a wall clock and appends a dark box with the rate in it to each
 * frame's overlay. The constructor registers Contribute as a frame source and the destructor
 * removes it, since that source holds a bare pointer to the label.
 */
#include "platform/render/frame_rate_label.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "platform/render/frame_sources.h"

namespace engine {

namespace {

// After every other source: the label is read over the game's own panels.
constexpr int kLabelOrder = 1000;

constexpr float kFontSize = 36.0f;
constexpr float kMargin = 12.0f;
constexpr float kWidth = 180.0f;
constexpr float kHeight = 52.0f;

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FrameRateLabel::FrameRateLabel(WallClock now)
    : now_(now ? std::move(now) : WallClock(SteadySeconds)) {
    source_ = FrameSources::Add(kLabelOrder, [this](RenderFrame& frame) { Contribute(frame); });
}

FrameRateLabel::~FrameRateLabel() {
    FrameSources::Remove(source_);
}

void FrameRateLabel::Contribute(RenderFrame& frame) {
    const double now = now_();
    // The first call only opens the window, so the count is of intervals between frames. A
    // negative start means not yet opened, which is why the clock must not return negative times.
    if (windowStart_ < 0.0) {
        windowStart_ = now;
    } else {
        ++framesInWindow_;
        const double elapsed = now - windowStart_;
        if (elapsed >= kWindowSeconds) {
            // Divides by the time really passed, not the nominal window: 31 frames in 0.52 s give
            // 59.6, shown as "60 fps".
            rate_ = static_cast<float>(framesInWindow_ / elapsed);
            text_ = std::to_string(static_cast<int>(std::lround(rate_))) + " fps";
            windowStart_ = now;
            framesInWindow_ = 0;
        }
    }
    const Rect box{float(kReferenceWidth) - kMargin - kWidth, kMargin, kWidth, kHeight};
    frame.overlay.push_back(OverlayItem::Quad(box, Color{0.0f, 0.0f, 0.0f, 0.7f}));
    OverlayItem label = OverlayItem::Text(text_, box, kFontSize, Color{1.0f, 1.0f, 0.4f, 1.0f},
                                          HorizontalAlign::Center, VerticalAlign::Middle);
    label.wrap = false;
    frame.overlay.push_back(std::move(label));
}

}  // namespace engine
