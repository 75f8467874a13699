// Animator controllers: the immutable data read from resources/anim/*.json (parameters, clips,
// states and transitions). One controller is shared by every animator that uses it; the
// per-animator state lives in AnimatorPlayback. docs/data-formats.md describes the file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"
#include "platform/core/math.h"

namespace engine {

enum class AnimatorParameterType { Bool, Trigger, Int, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    // Initial value; bools and triggers use 0 or 1.
    float defaultValue = 0.0f;
};

// The local-transform property a curve drives.
enum class AnimatedProperty { Position = 0, Rotation = 1, Scale = 2 };
inline constexpr int kAnimatedPropertyCount = 3;

// Keyframes of one property of one child. Times ascend strictly; values are linearly interpolated
// (rotations by the shortest slerp) and held before the first and after the last key.
struct AnimationCurve {
    int binding = 0;  // index into AnimatorController::paths
    AnimatedProperty property = AnimatedProperty::Position;
    std::vector<float> times;
    std::vector<Vec3> vectors;    // position and scale keys
    std::vector<Quat> rotations;  // rotation keys
    // A rotation curve's value after its last key, as sampling blends it (set by the reader).
    Quat held{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class EventArgumentType { None, Int, Float, String };

// A call of the operation `function` on the components of the animator's object when playback
// passes `time` (seconds into the clip).
struct AnimationEvent {
    float time = 0.0f;
    std::string function;
    EventArgumentType argumentType = EventArgumentType::None;
    int intArgument = 0;
    float floatArgument = 0.0f;
    std::string stringArgument;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds, > 0
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // sorted by time
    // For each channel (binding * kAnimatedPropertyCount + property): the curve that keys it, or
    // -1.
    std::vector<int> channelCurve;
};

enum class ConditionOp { If, IfNot, Greater, Less, Equals, NotEquals };

struct AnimatorCondition {
    int parameter = 0;
    ConditionOp op = ConditionOp::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    std::optional<float> exitTime;              // normalized time of the source state
    float duration = 0.0f;                      // seconds of cross-fade
    float offset = 0.0f;                        // normalized time at which the destination starts
    bool canTransitionToSelf = false;           // any-state transitions only
};

struct AnimatorStateDef {
    std::string name;
    int clip = -1;  // -1: an empty state (holds the pose, lasts one second)
    float speed = 1.0f;
    std::vector<int> transitions;  // indices into AnimatorController::transitions, file order
};

struct AnimatorController {
    std::string fileName;  // as given to the loader; error messages name it
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  // file order
    int defaultState = 0;
    // Child paths the clips animate, relative to the animator's object ("" is the object itself).
    std::vector<std::string> paths;

    // Index by name, or -1. Controllers hold a handful of each, so a scan is the fastest lookup.
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    int channelCount() const { return static_cast<int>(paths.size()) * kAnimatedPropertyCount; }
};

// Parses and checks a controller file; never null. The failure reads "file: item: what is wrong";
// `fileName` only labels it.
Result<std::shared_ptr<const AnimatorController>> ParseAnimatorController(
    std::string_view json, std::string_view fileName);

// The controller at resources/anim/<name>.json, read once per resource root and shared. A failed
// read is not cached, so a fixed file loads on the next try.
Result<std::shared_ptr<const AnimatorController>> LoadAnimatorController(std::string_view name);

}  // namespace engine
