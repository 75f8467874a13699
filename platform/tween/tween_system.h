// The frame's tweens phase: the world's system that owns and advances the running tweens.
#pragma once

#include "platform/core/system.h"
#include "platform/tween/tween_runner.h"

namespace engine {

// While it exists its runner is the current one, so Tween's factories add to it. The program adds
// it to the world at start-up (World::AddSystem<TweenSystem>()); the first tween adds it otherwise.
class TweenSystem final : public System {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Game-time tweens advance by `deltaTime`, unscaled ones by the frame's real time.
    void Tweens(float deltaTime) override;

    TweenRunner& runner() { return runner_; }

private:
    TweenRunner runner_;
    TweenRunner* previous_;
};

}  // namespace engine
