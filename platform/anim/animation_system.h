// The world's animation pass: advances every enabled animator once a frame, after every
// behaviour's Update and before routines, tweens and LateUpdate (System::AfterUpdate). Parameters
// set in Update therefore show in the same frame's pose, and LateUpdate sees the animated pose.
#pragma once

#include <vector>

#include "platform/core/system.h"

namespace engine {

class Animator;
class World;

class AnimationSystem : public System {
public:
    // The world's system, added on first use. Add it at start-up (World::AddSystem) when the first
    // animator may be created from inside another system's hook.
    static AnimationSystem& Of(World& world);

    void AfterUpdate() override;

    // Animators enabled during the pass are first advanced in the next frame.
    void Add(Animator& animator);
    void Remove(Animator& animator);

private:
    std::vector<Animator*> animators_;  // enable order; nullptr holes while a pass runs
    bool passing_ = false;
};

}  // namespace engine
