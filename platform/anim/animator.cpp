// The Animator component over AnimatorPlayback: controller loading, parameter access with warnings,
// binding clip paths to child transforms, event dispatch and writing the pose.
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/animation_system.h"
#include "platform/core/hook_guard.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace engine {

namespace {

// Supplies the type word for WarnAccess, which names the type the caller asked for and not the one
// the controller declares.
const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Float:
            return "float";
    }
    // Reached by a value outside the listed enumerators. With no default case, a compiler can
    // point out a new parameter type that lacks a name here.
    return "?";
}

}  // namespace

Animator::~Animator() = default;

// Loads first and changes the animator afterwards. Both outcomes go through the pointer overload,
// so success and failure reset the same state.
bool Animator::SetController(std::string_view name) {
    Result<std::shared_ptr<const AnimatorController>> loaded = LoadAnimatorController(name);
    if (!loaded) {
        Log::Error("Animator on \"" + object().name() + "\": " + loaded.error());
        // The typed empty pointer picks the other overload. It drops the controller that was
        // playing, so a failed load does not leave the old one running.
        SetController(std::shared_ptr<const AnimatorController>());
        return false;
    }
    SetController(*std::move(loaded));
    // Stored after the call, because the overload clears controllerName_. A controller given
    // directly as a pointer therefore has no name.
    controllerName_ = std::string(name);
    return true;
}

// Throws away everything derived from the previous controller. Binding is left to the next
// Advance. The raised generation tells an Advance in progress that a handler has replaced the
// controller under it. passed_ is deliberately untouched here, since that Advance may still be
// iterating over it.
void Animator::SetController(std::shared_ptr<const AnimatorController> shared) {
    controllerName_.clear();
    ++controllerGeneration_;
    bound_ = false;
    targets_.clear();
    unanswered_.clear();
    if (!shared) {
        playback_.reset();
        return;
    }
    // Sizes the sampling buffers once, so that ApplyPose can reuse them: one pose per path, and
    // one flag per channel, a channel being one property of one path.
    playback_ = std::make_unique<AnimatorPlayback>(std::move(shared));
    pose_.assign(playback_->controller().paths.size(), LocalPose{});
    written_.assign(static_cast<size_t>(playback_->controller().channelCount()), 0);
}

// Scene fields are written straight to the members, past the setters, so their checks and the
// loading are made up for here. A controller already set by code is kept.
void Animator::Awake() {
    if (speed_ < 0.0f) {
        SetSpeed(speed_);
    }
    // A scene file sets the name before Awake.
    if (!controllerName_.empty() && !playback_) {
        // Passes a copy, because the callee clears controllerName_ before it stores the name back;
        // a view of the member would by then read the cleared text.
        SetController(std::string(controllerName_));
    }
}

// Add ignores an animator that is already listed, so a repeated call cannot make it advance twice
// a frame.
void Animator::OnEnable() {
    AnimationSystem::Of(World::Current()).Add(*this);
}

// May run from an event handler in the middle of the pass; Remove then blanks the slot and leaves
// the list's length as it is.
void Animator::OnDisable() {
    AnimationSystem::Of(World::Current()).Remove(*this);
}

void Animator::SetSpeed(float speed) {
    // Written as a negated comparison so that NaN is caught too: NaN >= 0 is false, so it ends up
    // as 0 like a negative speed.
    if (!(speed >= 0.0f)) {
        Log::Warning("Animator on \"" + object().name() + "\": speed must not be negative");
        speed = 0.0f;
    }
    speed_ = speed;
}

// Reads the file name from playback_, so callers must have checked that a controller is set. Any
// result but Unknown is worded as a type mismatch.
void Animator::WarnAccess(ParameterAccess access, std::string_view name,
                          AnimatorParameterType type) const {
    std::string what = access == ParameterAccess::Unknown
                           ? "no parameter \"" + std::string(name) + "\""
                           : "parameter \"" + std::string(name) + "\" is not a " + TypeName(type);
    Log::Warning(playback_->controller().fileName + ": " + what + " (animator on \"" +
                 object().name() + "\")");
}

// The one path for all setters. Values travel as double, which holds any int or float exactly; a
// bool becomes 1 or 0, and a trigger is set with 1 and reset with 0.
void Animator::Access(std::string_view name, AnimatorParameterType type, double value) {
    if (!playback_) {
        Log::Warning("Animator on \"" + object().name() + "\" has no controller; parameter \"" +
                     std::string(name) + "\" not set");
        return;
    }
    ParameterAccess access = playback_->SetParameter(name, type, value);
    if (access != ParameterAccess::Ok) {
        WarnAccess(access, name, type);
    }
}

// Counterpart of Access for the getters. Without a controller it returns 0 silently, where a set
// would log a warning.
double Animator::Read(std::string_view name, AnimatorParameterType type) const {
    double value = 0.0;
    if (!playback_) {
        return value;
    }
    ParameterAccess access = playback_->GetParameter(name, type, value);
    if (access != ParameterAccess::Ok) {
        WarnAccess(access, name, type);
        return 0.0;
    }
    return value;
}

void Animator::SetBool(std::string_view name, bool value) {
    Access(name, AnimatorParameterType::Bool, value ? 1.0 : 0.0);
}
bool Animator::GetBool(std::string_view name) const {
    return Read(name, AnimatorParameterType::Bool) != 0.0;
}
void Animator::SetTrigger(std::string_view name) {
    Access(name, AnimatorParameterType::Trigger, 1.0);
}
void Animator::ResetTrigger(std::string_view name) {
    Access(name, AnimatorParameterType::Trigger, 0.0);
}
void Animator::SetInteger(std::string_view name, int value) {
    Access(name, AnimatorParameterType::Int, value);
}
int Animator::GetInteger(std::string_view name) const {
    return static_cast<int>(Read(name, AnimatorParameterType::Int));
}
void Animator::SetFloat(std::string_view name, float value) {
    Access(name, AnimatorParameterType::Float, value);
}
float Animator::GetFloat(std::string_view name) const {
    return static_cast<float>(Read(name, AnimatorParameterType::Float));
}

// Resolves the name to a state index before jumping, so an unknown state leaves playback where it
// was. When a handler calls this during Advance, the changed play count stops the remaining
// events.
void Animator::Play(std::string_view state, float normalizedTime) {
    if (!playback_) {
        Log::Warning("Animator on \"" + object().name() + "\" has no controller; cannot play \"" +
                     std::string(state) + "\"");
        return;
    }
    int index = playback_->controller().FindState(state);
    if (index < 0) {
        Log::Warning(playback_->controller().fileName + ": no state \"" + std::string(state) +
                     "\" (animator on \"" + object().name() + "\")");
        return;
    }
    playback_->Play(index, normalizedTime);
}

// A negative index stands for no state and gives the empty info, for which IsName is false
// whatever the name.
AnimatorStateInfo Animator::Info(int state, double normalizedTime) const {
    AnimatorStateInfo info;
    if (!playback_ || state < 0) {
        return info;
    }
    const AnimatorController& data = playback_->controller();
    const AnimatorStateDef& def = data.states[static_cast<size_t>(state)];
    info.name = def.name;
    info.normalizedTime = static_cast<float>(normalizedTime);
    // A state without a clip reports a length of one second and no looping, so callers that divide
    // by the length do not meet a zero.
    info.length = def.clip < 0 ? 1.0f : data.clips[static_cast<size_t>(def.clip)].length;
    info.loop = def.clip >= 0 && data.clips[static_cast<size_t>(def.clip)].loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    if (!playback_) {
        return {};
    }
    return Info(playback_->currentState(), playback_->currentNormalizedTime());
}

AnimatorStateInfo Animator::GetNextStateInfo() const {
    if (!playback_) {
        return {};
    }
    return Info(playback_->nextState(), playback_->nextNormalizedTime());
}

bool Animator::IsInTransition() const {
    return playback_ && playback_->inTransition();
}

// Fills targets_ in the order of the controller's paths, so that index i means the same object in
// targets_, pose_ and the snapshot. One missing path rejects the whole controller; the error is
// thus logged once and not on every frame.
bool Animator::Bind() {
    const AnimatorController& data = playback_->controller();
    targets_.clear();
    for (const std::string& path : data.paths) {
        Transform* target = path.empty() ? &transform() : transform().Find(path);
        if (target == nullptr) {
            // Name the first clip that uses the path, as the file's author will look there.
            std::string clipName;
            // The index comes from the element's address, which works because the loop variable is
            // a reference into the contiguous paths vector. A copy would break it.
            int binding = static_cast<int>(&path - data.paths.data());
            for (const AnimationClip& clip : data.clips) {
                for (const AnimationCurve& curve : clip.curves) {
                    if (curve.binding == binding && clipName.empty()) {
                        clipName = clip.name;
                    }
                }
            }
            // Must come before the reset below: data and path refer into the controller, which may
            // be destroyed when playback_ lets go of it.
            Log::Error(data.fileName + ": clip \"" + clipName + "\": path \"" + path +
                       "\" not found under \"" + object().name() + "\"");
            SetController(std::shared_ptr<const AnimatorController>());
            return false;
        }
        targets_.emplace_back(target);
    }
    bound_ = true;
    return true;
}

// Takes the file name as an argument, since the handler may have removed playback_ by the time the
// warning is written. An event function nobody answers is warned about once per controller.
void Animator::Dispatch(const AnimationEvent& event, const std::string& fileName) {
    OperationArgument argument;
    switch (event.argumentType) {
        case EventArgumentType::None:
            break;
        case EventArgumentType::Int:
            argument = OperationArgument(event.intArgument);
            break;
        case EventArgumentType::Float:
            argument = OperationArgument(event.floatArgument);
            break;
        case EventArgumentType::String:
            argument = OperationArgument(event.stringArgument);
            break;
    }
    // A handler that throws is logged like a failing hook; the event counts as answered.
    bool answered = true;
    GuardedCall(*this, event.function,
                [&] { answered = object().SendMessage(event.function, argument); });
    if (!answered &&
        std::find(unanswered_.begin(), unanswered_.end(), event.function) == unanswered_.end()) {
        unanswered_.push_back(event.function);
        Log::Warning(fileName + ": event \"" + event.function + "\": no component on \"" +
                     object().name() + "\" has that operation");
    }
}

// Time moves first, then events run, then transitions are tested and the pose is written, so
// parameters set by a handler already count in this frame.
void Animator::Advance(float deltaTime) {
    if (!playback_ || (!bound_ && !Bind())) {
        return;
    }
    passed_.clear();
    playback_->Advance(static_cast<double>(deltaTime) * speed_, passed_);
    // Handlers may set parameters (seen by this frame's transitions), jump with Play or change the
    // controller (the rest of the old state's events are then skipped), or disable the animator
    // (it finishes this frame's pose, then stays still).
    if (!passed_.empty()) {
        const uint64_t generation = controllerGeneration_;
        const uint64_t plays = playback_->playCount();
        // The events point into the controller; keep it alive even if a handler replaces it.
        std::shared_ptr<const AnimatorController> keep = playback_->sharedController();
        for (const AnimationEvent* event : passed_) {
            Dispatch(*event, keep->fileName);
            // The generation is tested first because a handler may have removed the controller,
            // leaving playback_ null; the short circuit then avoids the second test.
            if (controllerGeneration_ != generation || playback_->playCount() != plays) {
                break;
            }
        }
        // A new controller is neither bound nor advanced yet, so its first pose waits for the next
        // Advance. After a mere Play the frame goes on with the new state.
        if (controllerGeneration_ != generation) {
            return;
        }
    }
    // On true, the targets' present values are recorded for the playback. This has to precede
    // ApplyPose, which would overwrite them. A destroyed target leaves its snapshot entry as it
    // was.
    if (playback_->UpdateTransitions()) {
        std::span<LocalPose> snapshot = playback_->snapshot();
        for (size_t i = 0; i < targets_.size(); ++i) {
            if (Transform* target = targets_[i].get()) {
                snapshot[i] = {target->localPosition(), target->localRotation(),
                               target->localScale()};
            }
        }
    }
    ApplyPose();
}

// A friend of Animator, because it registers private members. Loading writes them directly, which
// is why Awake checks the speed and loads the controller.
void RegisterAnimationTypes() {
    TypeRegistry::Register<Animator>("Animator")
        .Field("controller", &Animator::controllerName_)
        .Field("speed", &Animator::speed_);
}

void Animator::ApplyPose() {
    playback_->Sample(pose_, written_);
    for (size_t i = 0; i < targets_.size(); ++i) {
        Transform* target = targets_[i].get();
        if (target == nullptr) {
            continue;
        }
        const LocalPose& pose = pose_[i];
        // Flags lie in blocks, one block per path, ordered position, rotation, scale. With three
        // properties, path 2 uses flags 6, 7 and 8.
        size_t channel = i * kAnimatedPropertyCount;
        // Unchanged values are not written, so that a still pose does not count as a move.
        if (written_[channel] && target->localPosition() != pose.position) {
            target->SetLocalPosition(pose.position);
        }
        if (written_[channel + 1] && target->localRotation() != pose.rotation) {
            target->SetLocalRotation(pose.rotation);
        }
        if (written_[channel + 2] && target->localScale() != pose.scale) {
            target->SetLocalScale(pose.scale);
        }
    }
}

}  // namespace engine
