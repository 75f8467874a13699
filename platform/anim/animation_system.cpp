#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace engine {

AnimationSystem& AnimationSystem::Of(World& world) {
    if (AnimationSystem* system = world.GetSystem<AnimationSystem>()) {
        return *system;
    }
    return world.AddSystem<AnimationSystem>();
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) {
        animators_.push_back(&animator);
    }
}

void AnimationSystem::Remove(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) {
        return;
    }
    if (passing_) {
        *it = nullptr;  // compacted after the pass
    } else {
        animators_.erase(it);
    }
}

void AnimationSystem::AfterUpdate() {
    const float deltaTime = Time::deltaTime();
    passing_ = true;
    // Event handlers may enable, disable or create animators: walk by index up to the count the
    // pass began with.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        if (Animator* animator = animators_[i]) {
            animator->Advance(deltaTime);
        }
    }
    passing_ = false;
    std::erase(animators_, nullptr);
}

}  // namespace engine
