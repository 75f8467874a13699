// The plug-in point through which other platform modules (physics, input, animation, tweens,
// render) take part in the frame. See docs/architecture.md for where each hook runs.
#pragma once

namespace engine {

class SceneObject;
class Component;

class System {
public:
    virtual ~System() = default;

    // First thing of a frame.
    virtual void PollInput() {}
    // Once per fixed step, after every behaviour's FixedUpdate of that step.
    virtual void FixedStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
    // After all fixed steps of the frame (pointer-on-collider callbacks).
    virtual void AfterFixedSteps() {}
    // After every behaviour's Update.
    virtual void AfterUpdate() {}
    // After due routines and delayed calls, before LateUpdate.
    virtual void Tweens(float deltaTime) { (void)deltaTime; }
    // After end-of-frame destruction and scene loads.
    virtual void EndOfFrame() {}
    // Last thing of a frame.
    virtual void Render() {}

    // An object is going away: its components have had OnDisable/OnDestroy, its memory is still
    // valid.
    virtual void OnObjectDestroyed(SceneObject& object) { (void)object; }
    // Right after a component is attached (before its Awake), and right before one is freed.
    virtual void OnComponentAdded(Component& component) { (void)component; }
    virtual void OnComponentRemoved(Component& component) { (void)component; }
};

}  // namespace engine
