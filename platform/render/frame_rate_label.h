// A frame-rate label ("60 fps") in the bottom right corner of every rendered frame (clear of the
// game's own corner panels), over everything else. It measures the wall clock, not game time, so
// that a run on the fixed clock still shows how fast frames are really drawn.
#pragma once

#include <functional>
#include <string>

#include "platform/render/render_frame.h"

namespace engine {

class FrameRateLabel {
public:
    // Seconds on a steady clock; the default reads std::chrono::steady_clock.
    using WallClock = std::function<double()>;
    // The rate is recounted over windows of this many seconds, so the figure stays readable.
    static constexpr double kWindowSeconds = 0.5;

    explicit FrameRateLabel(WallClock now = {});
    ~FrameRateLabel();
    FrameRateLabel(const FrameRateLabel&) = delete;
    FrameRateLabel& operator=(const FrameRateLabel&) = delete;

    // Frames per second over the last whole window; 0 until one has passed.
    float rate() const { return rate_; }
    const std::string& text() const { return text_; }

private:
    void Contribute(RenderFrame& frame);

    WallClock now_;
    int source_ = -1;
    double windowStart_ = -1.0;
    int framesInWindow_ = 0;
    float rate_ = 0.0f;
    std::string text_ = "-- fps";
};

}  // namespace engine
