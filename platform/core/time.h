// Game time, read by components; the world advances it once per frame.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    // The slack of every "has this time come" test, so that a time summed from float steps is not
    // met a frame late.
    static constexpr double kEpsilon = 1e-6;

    // Seconds of the current frame, scaled; inside FixedUpdate and the physics step, the fixed
    // step.
    static float deltaTime();
    static float unscaledDeltaTime();
    // An exponentially smoothed deltaTime (the headless clock makes it exactly 1/60).
    static float smoothDeltaTime();
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    // Scaled seconds since the start, at the start of this frame (inside a fixed step: that step's
    // time).
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    // Seconds of the world's clock since the start (the headless clock: frames / 60).
    static float realtimeSinceStartup();
    static double realtimeAsDouble();
    // Frames begun so far; 1 during the first frame.
    static std::int64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static bool inFixedTimeStep();
};

// The source of frame times. The world asks it once at the start of each frame.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since start-up at the start of this frame. A real clock may sleep here to keep to
    // `targetFrameRate` (<= 0: no limit).
    virtual double BeginFrame(int targetFrameRate) = 0;
    // Longest frame the world accepts from this clock; longer gaps are clamped (a debugger stop, a
    // dragged window).
    virtual double maximumDeltaTime() const { return 1.0 / 3.0; }
};

// Exactly 1/60 s per frame, whatever the wall clock does: a headless run is a pure function of its
// inputs and seed.
class HeadlessClock final : public Clock {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    double BeginFrame(int targetFrameRate) override;

private:
    std::int64_t frames_ = 0;
};

// The steady wall clock, sleeping to hold the target frame rate.
class RealClock final : public Clock {
public:
    RealClock();
    double BeginFrame(int targetFrameRate) override;

private:
    double start_;
    double lastFrame_ = -1;
};

namespace detail {
struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double realtime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float timeScale = 1;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};
TimeState& MutableTime();
}  // namespace detail

}  // namespace engine
