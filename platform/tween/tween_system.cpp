/*
 * Makes its runner the current one while the system lives and advances it with both clocks each
 * frame.
 */
#include "platform/tween/tween_system.h"

#include "platform/core/time.h"

namespace engine {

TweenSystem::TweenSystem() : previous_(TweenRunner::Install(&runner_)) {}

// Leaves a runner installed later in place.
TweenSystem::~TweenSystem() {
    if (TweenRunner::Current() == &runner_) {
        TweenRunner::Install(previous_);
    }
}

void TweenSystem::Tweens(float deltaTime) {
    runner_.Advance(deltaTime, Time::unscaledDeltaTime());
}

}  // namespace engine
