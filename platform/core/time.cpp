/*
 * Keeps one process-wide record of game time, answers the time queries from it, and supplies two
 * clocks for the world to draw frame times from. While a fixed step runs, the delta and the
 * current time switch to the fixed values, so a component reads the right step in either pass. The
 * clocks do not touch the record: they return seconds since start-up, and the caller stores them.
 */
#include "platform/core/time.h"

#include <chrono>
#include <thread>

namespace engine {

namespace detail {
// Built on first use, so it is ready whatever order other static objects start in.
TimeState& MutableTime() {
    static TimeState state;
    return state;
}
}  // namespace detail

namespace {
const detail::TimeState& T() {
    return detail::MutableTime();
}
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

float Time::deltaTime() {
    return T().inFixedStep ? kFixedDeltaTime : T().deltaTime;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::smoothDeltaTime() {
    return T().smoothDeltaTime;
}
float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    return T().inFixedStep ? T().fixedTime : T().time;
}
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(T().realtime);
}
double Time::realtimeAsDouble() {
    return T().realtime;
}
std::int64_t Time::frameCount() {
    return T().frameCount;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    detail::MutableTime().timeScale = scale < 0 ? 0 : scale;
}
bool Time::inFixedTimeStep() {
    return T().inFixedStep;
}

// Multiplies a count instead of summing steps, so rounding does not pile up; the first frame is at
// 1/60 s, the third at 3/60 s.
double HeadlessClock::BeginFrame(int) {
    ++frames_;
    return static_cast<double>(frames_) * kFrameSeconds;
}

RealClock::RealClock() : start_(SteadySeconds()) {}

double RealClock::BeginFrame(int targetFrameRate) {
    double now = SteadySeconds() - start_;
    // lastFrame_ is -1 before the first call, which therefore never waits. At 50 frames a second,
    // with the last frame at 2.000 s, a call at 2.005 s sleeps about 15 ms.
    if (targetFrameRate > 0 && lastFrame_ >= 0) {
        const double due = lastFrame_ + 1.0 / targetFrameRate;
        if (now < due) {
            std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
            // A sleep can overrun, so the time is read again instead of being taken as `due`.
            now = SteadySeconds() - start_;
        }
    }
    lastFrame_ = now;
    return now;
}

}  // namespace engine
