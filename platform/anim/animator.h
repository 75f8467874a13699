// The Animator component: plays a controller file on its object's children and calls the object's
// components back from animation events. AnimationSystem advances every enabled animator once a
// frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/playback.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;  // empty when there is no such state (no controller, or not in transition)
    float normalizedTime = 0.0f;  // 1 per pass of the clip; keeps growing while the state plays
    float length = 0.0f;          // seconds of one pass
    bool loop = false;

    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Behaviour {
public:
    Animator() = default;
    ~Animator() override;

    // Reads resources/anim/<name>.json (cached) and starts its default state. On a fault it logs
    // the error, keeps no controller and returns false.
    bool SetController(std::string_view name);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    bool hasController() const { return playback_ != nullptr; }
    // The resource name last given (also the "controller" field of scene files).
    const std::string& controllerName() const { return controllerName_; }

    // Parameters. An unknown name or one of another type logs a warning and changes nothing; the
    // getters then return false or 0.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // Jumps to a state at once (no cross-fade); an unknown state logs a warning.
    void Play(std::string_view state, float normalizedTime = 0.0f);

    AnimatorStateInfo GetCurrentStateInfo() const;
    AnimatorStateInfo GetNextStateInfo() const;  // the destination of a cross-fade
    bool IsInTransition() const;

    // Multiplies the game time the animator advances by; not negative.
    float speed() const { return speed_; }
    void SetSpeed(float speed);

    // One frame of playback: time, events, transitions, then the pose. Called by AnimationSystem.
    void Advance(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterAnimationTypes();

    void Access(std::string_view name, AnimatorParameterType type, double value);
    double Read(std::string_view name, AnimatorParameterType type) const;
    void WarnAccess(ParameterAccess access, std::string_view name,
                    AnimatorParameterType type) const;
    bool Bind();
    void ApplyPose();
    void Dispatch(const AnimationEvent& event, const std::string& fileName);
    AnimatorStateInfo Info(int state, double normalizedTime) const;

    std::string controllerName_;
    float speed_ = 1.0f;
    std::unique_ptr<AnimatorPlayback> playback_;
    uint64_t controllerGeneration_ = 0;  // moves on with every SetController
    bool bound_ = false;
    std::vector<Ref<Transform>> targets_;  // per controller path; empty Ref once destroyed
    std::vector<LocalPose> pose_;
    std::vector<uint8_t> written_;
    std::vector<const AnimationEvent*> passed_;
    std::vector<std::string> unanswered_;  // event functions already warned about
};

// Registers Animator ("controller": resource name, "speed") for scene and template files.
void RegisterAnimationTypes();

}  // namespace engine
