// A runner stepped on the headless clock (exactly 1/60 s a frame), for tests of timing.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tween/tween.h"
#include "platform/tween/tween_runner.h"

namespace engine::testing_tween {

inline constexpr float kFrame = 1.0f / 60.0f;

// Names table cases after their `name` field.
inline auto CaseName() {
    return [](const auto& test) { return std::string(test.param.name); };
}

class TweenTest : public ::testing::Test {
protected:
    TweenTest() : previous_(TweenRunner::Install(&runner_)) {}
    ~TweenTest() override { TweenRunner::Install(previous_); }

    void Frames(int count, float timeScale = 1.0f) {
        for (int i = 0; i < count; ++i) {
            runner_.Advance(kFrame * timeScale, kFrame);
        }
    }
    // A callback that appends `name` to the event log.
    std::function<void()> Record(std::string name) {
        return [this, name] { events.push_back(name); };
    }

    TweenRunner runner_;
    TweenRunner* previous_;
    std::vector<std::string> events;
};

}  // namespace engine::testing_tween
