// Playback of a controller: time, events, transitions and pose sampling.
#include "platform/anim/playback.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/detail/slerp.h"

namespace engine {

namespace {

// A step this far past a short looping clip passes each event this many times at most; beyond that
// (a stalled process resuming, say) the extra passes are not worth a frozen frame.
constexpr int64_t kMaxCyclesPerStep = 1000;

using detail::ShortestSlerp;

// Index of the key at or before `time` and the weight towards the next one.
void Locate(const std::vector<float>& times, float time, size_t& index, float& weight) {
    // `times` must not be empty. Once both early returns are passed, `time` lies strictly between
    // the first and last key, so the search below always has a key on either side.
    if (time <= times.front()) {
        index = 0;
        weight = 0.0f;
        return;
    }
    if (time >= times.back()) {
        index = times.size() - 1;
        weight = 0.0f;
        return;
    }
    // The first key later than `time` ends the segment. With keys 0, 1, 3 and time 2 it is key 2,
    // so index is 1 and weight (2 - 1) / (3 - 1) = 0.5. Strictly ascending times keep the divisor
    // above zero.
    auto upper = std::upper_bound(times.begin(), times.end(), time);
    index = static_cast<size_t>(upper - times.begin()) - 1;
    weight = (time - times[index]) / (times[index + 1] - times[index]);
}

void Evaluate(const AnimationCurve& curve, float time, LocalPose& out) {
    size_t i = 0;
    float w = 0.0f;
    Locate(curve.times, time, i, w);
    // At the last key there is no next one, so both ends name the same key and the mix returns its
    // value.
    size_t j = std::min(i + 1, curve.times.size() - 1);
    switch (curve.property) {
        case AnimatedProperty::Position:
            out.position = glm::mix(curve.vectors[i], curve.vectors[j], w);
            break;
        case AnimatedProperty::Scale:
            out.scale = glm::mix(curve.vectors[i], curve.vectors[j], w);
            break;
        case AnimatedProperty::Rotation:
            // Held after the last key (a clip that has played out, a curve of one key): the
            // value of this blend, worked out once.
            out.rotation =
                i == j ? curve.held : ShortestSlerp(curve.rotations[i], curve.rotations[j], w);
            break;
    }
}

// Writes one property of `out` and leaves the other two alone, because each property is a separate
// channel that may be keyed or not.
void Blend(const LocalPose& a, const LocalPose& b, AnimatedProperty property, float weight,
           LocalPose& out) {
    switch (property) {
        case AnimatedProperty::Position:
            out.position = glm::mix(a.position, b.position, weight);
            break;
        case AnimatedProperty::Scale:
            out.scale = glm::mix(a.scale, b.scale, weight);
            break;
        case AnimatedProperty::Rotation:
            out.rotation = ShortestSlerp(a.rotation, b.rotation, weight);
            break;
    }
}

}  // namespace

// values_ runs parallel to the controller's parameters and snapshot_ to its paths, so indices from
// the controller address both directly. StartTrack comes last and reads the clip length through
// controller_.
AnimatorPlayback::AnimatorPlayback(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
    for (const AnimatorParameter& parameter : controller_->parameters) {
        values_.push_back(parameter.defaultValue);
    }
    snapshot_.resize(controller_->paths.size());
    StartTrack(current_, controller_->defaultState, 0.0f);
}

// Each type is stored as a double in the same array; the declared type is only checked here and in
// GetParameter. On a failure nothing is stored.
ParameterAccess AnimatorPlayback::SetParameter(std::string_view name, AnimatorParameterType type,
                                               double value) {
    int index = controller_->FindParameter(name);
    if (index < 0) {
        return ParameterAccess::Unknown;
    }
    if (controller_->parameters[static_cast<size_t>(index)].type != type) {
        return ParameterAccess::WrongType;
    }
    values_[static_cast<size_t>(index)] = value;
    return ParameterAccess::Ok;
}

// `value` is written only when the result is Ok.
ParameterAccess AnimatorPlayback::GetParameter(std::string_view name, AnimatorParameterType type,
                                               double& value) const {
    int index = controller_->FindParameter(name);
    if (index < 0) {
        return ParameterAccess::Unknown;
    }
    if (controller_->parameters[static_cast<size_t>(index)].type != type) {
        return ParameterAccess::WrongType;
    }
    value = values_[static_cast<size_t>(index)];
    return ParameterAccess::Ok;
}

double AnimatorPlayback::Length(const Track& track) const {
    int clip = controller_->states[static_cast<size_t>(track.state)].clip;
    return clip < 0 ? 1.0 : controller_->clips[static_cast<size_t>(clip)].length;
}

// Not wrapped for loops: 5 seconds into a 2 second clip gives 2.5, which lets ExitTimeReached
// count cycles.
double AnimatorPlayback::NormalizedTime(const Track& track) const {
    return track.time / Length(track);
}

// previousTime equals time until the first advance, so no exit time counts as passed yet. `fresh`
// makes that first advance include events lying exactly on the start time, such as one at 0.
void AnimatorPlayback::StartTrack(Track& track, int state, float normalizedTime) {
    track.state = state;
    track.time = static_cast<double>(normalizedTime) * Length(track);
    track.previousTime = track.time;
    track.fresh = true;
}

// Cuts at once and drops a running fade together with its frozen pose. playCount_ rises even when
// the same state is played again; transitions do not change it.
void AnimatorPlayback::Play(int state, float normalizedTime) {
    fading_ = false;
    fadeFromSnapshot_ = false;
    StartTrack(current_, state, std::max(normalizedTime, 0.0f));
    ++playCount_;
}

// Moves the track by one step and appends the events it passed, in playback order. The pointers
// lead into the shared controller, so they are good only while it lives.
void AnimatorPlayback::AdvanceTrack(Track& track, double deltaTime,
                                    std::vector<const AnimationEvent*>& passed) const {
    const AnimatorStateDef& state = controller_->states[static_cast<size_t>(track.state)];
    double from = track.time;
    double to = from + deltaTime * state.speed;
    // Read before the flag is cleared below. The track is updated ahead of the early returns, so
    // time also runs in empty states and in clips without events.
    bool includeStart = track.fresh;
    track.previousTime = from;
    track.time = to;
    track.fresh = false;
    if (state.clip < 0) {
        return;
    }
    const AnimationClip& clip = controller_->clips[static_cast<size_t>(state.clip)];
    if (clip.events.empty()) {
        return;
    }
    // The step is open at its start and closed at its end, so an event on the border of two steps
    // fires in the first only. A fresh track has no earlier step, so its start counts too.
    auto inStep = [&](double time) {
        return (includeStart ? time >= from : time > from) && time <= to;
    };
    if (!clip.loop) {
        for (const AnimationEvent& event : clip.events) {
            if (inStep(event.time)) {
                passed.push_back(&event);
            }
        }
        return;
    }
    // On a loop every event time recurs once a cycle; an event at the clip's end and one at its
    // start are two events at the same instant, and both fire at a wrap.
    double length = clip.length;
    auto firstCycle = static_cast<int64_t>(std::floor(from / length));
    auto lastCycle = static_cast<int64_t>(std::floor(to / length));
    // Caps only the events; track.time has already moved by the whole step.
    lastCycle = std::min(lastCycle, firstCycle + kMaxCyclesPerStep);
    // Starts one cycle early because an event at the clip's end falls on the next cycle's start.
    // With length 2 and a fresh track at 2.0, firstCycle is 1, but an event at 2.0 is found in
    // cycle 0.
    for (int64_t cycle = std::max<int64_t>(firstCycle - 1, 0); cycle <= lastCycle; ++cycle) {
        double base = static_cast<double>(cycle) * length;
        for (const AnimationEvent& event : clip.events) {
            if (inStep(base + event.time)) {
                passed.push_back(&event);
            }
        }
    }
}

void AnimatorPlayback::Advance(double deltaTime, std::vector<const AnimationEvent*>& passed) {
    if (!fading_) {
        AdvanceTrack(current_, deltaTime, passed);
        return;
    }
    // A frozen source contributes only its snapshot, so its time stands still and it fires no
    // events. Otherwise both sides run during a fade, and the source's events come first in
    // `passed`.
    if (!fadeFromSnapshot_) {
        AdvanceTrack(current_, deltaTime, passed);
    }
    AdvanceTrack(next_, deltaTime, passed);
    fadeElapsed_ += deltaTime;
    // The destination becomes the current track with the time it has already played, so its clip
    // goes on without a jump.
    if (fadeElapsed_ >= fadeDuration_) {
        current_ = next_;
        fading_ = false;
        fadeFromSnapshot_ = false;
    }
}

bool AnimatorPlayback::ExitTimeReached(const Track& track, float exitTime) const {
    double now = NormalizedTime(track);
    int clip = controller_->states[static_cast<size_t>(track.state)].clip;
    bool loop = clip >= 0 && controller_->clips[static_cast<size_t>(clip)].loop;
    // An exit time of 1 or more counts from the start of the state, so 2.5 on a loop means halfway
    // through the third cycle. Here the exit stays open once reached.
    if (!loop || exitTime >= 1.0f) {
        return now >= exitTime;
    }
    // A looping state offers the exit once per cycle, in the step that passes it.
    double before = track.previousTime / Length(track);
    // Finds the latest cycle whose exit point is not after `now`, then asks whether this step
    // crossed it. For exit 0.25 and a step from 2.2 to 2.3, cycle is 2 and 2.25 > 2.2 holds; from
    // 2.26 it would not. Before the first exit point cycle is -1.
    double cycle = std::floor(now - exitTime);
    return cycle >= 0.0 && exitTime + cycle > before;
}

// A transition without conditions passes, leaving its exit time, if it has one, as the only gate.
bool AnimatorPlayback::ConditionsHold(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& condition : transition.conditions) {
        double value = values_[static_cast<size_t>(condition.parameter)];
        bool holds = false;
        switch (condition.op) {
            case ConditionOp::If:
                holds = value != 0.0;
                break;
            case ConditionOp::IfNot:
                holds = value == 0.0;
                break;
            case ConditionOp::Greater:
                holds = value > condition.threshold;
                break;
            case ConditionOp::Less:
                holds = value < condition.threshold;
                break;
            case ConditionOp::Equals:
                holds = value == condition.threshold;
                break;
            case ConditionOp::NotEquals:
                holds = value != condition.threshold;
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

// The exit time is measured on current_, during a fade as well, not on the state being faded in.
bool AnimatorPlayback::Eligible(const AnimatorTransition& transition) const {
    if (transition.exitTime && !ExitTimeReached(current_, *transition.exitTime)) {
        return false;
    }
    return ConditionsHold(transition);
}

// Returns true only when a fade has started; an immediate cut returns false.
bool AnimatorPlayback::Begin(const AnimatorTransition& transition) {
    for (const AnimatorCondition& condition : transition.conditions) {
        const AnimatorParameter& parameter =
            controller_->parameters[static_cast<size_t>(condition.parameter)];
        // Only the triggers named by the transition taken are used up, for cuts and fades alike.
        // Others stay set until a transition that names them is taken.
        if (parameter.type == AnimatorParameterType::Trigger) {
            values_[static_cast<size_t>(condition.parameter)] = 0.0;
        }
    }
    if (transition.duration <= 0.0f) {
        fading_ = false;
        fadeFromSnapshot_ = false;
        StartTrack(current_, transition.to, transition.offset);
        return false;
    }
    // next_ has to be saved into current_ before StartTrack overwrites it below.
    if (fading_) {
        // Interrupted: the half-blended pose freezes and the new fade starts from it.
        current_ = next_;
        fadeFromSnapshot_ = true;
    }
    StartTrack(next_, transition.to, transition.offset);
    fading_ = true;
    fadeElapsed_ = 0.0;
    fadeDuration_ = transition.duration;
    return true;
}

// Takes at most one transition per call. Any-state transitions come first, in file order, and are
// the only ones that can interrupt a fade.
bool AnimatorPlayback::UpdateTransitions() {
    const AnimatorController& controller = *controller_;
    // During a fade the destination counts as the present state, so an any-state transition whose
    // conditions still hold does not restart its own fade on each call.
    int target = fading_ ? next_.state : current_.state;
    for (int index : controller.anyStateTransitions) {
        const AnimatorTransition& transition = controller.transitions[static_cast<size_t>(index)];
        if (transition.to == target && !transition.canTransitionToSelf) {
            continue;
        }
        if (Eligible(transition)) {
            return Begin(transition);
        }
    }
    if (fading_) {
        return false;
    }
    for (int index : controller.states[static_cast<size_t>(current_.state)].transitions) {
        const AnimatorTransition& transition = controller.transitions[static_cast<size_t>(index)];
        if (Eligible(transition)) {
            return Begin(transition);
        }
    }
    return false;
}

// Returns null for an empty state and then leaves `time` as it was.
const AnimationClip* AnimatorPlayback::ClipAt(const Track& track, float& time) const {
    int clipIndex = controller_->states[static_cast<size_t>(track.state)].clip;
    if (clipIndex < 0) {
        return nullptr;
    }
    const AnimationClip& clip = controller_->clips[static_cast<size_t>(clipIndex)];
    const double length = static_cast<double>(clip.length);
    // Wrapped or clamped in double before narrowing, so a loop that has run for long keeps its
    // precision. A loop exactly at its length samples time 0, while a clip that does not loop
    // stays at its end.
    time = static_cast<float>(clip.loop ? std::fmod(track.time, length)
                                        : std::min(track.time, length));
    return &clip;
}

bool AnimatorPlayback::SampleClip(const AnimationClip* clip, float time, int channel,
                                  LocalPose& out) {
    if (clip == nullptr) {
        return false;
    }
    int curve = clip->channelCurve[static_cast<size_t>(channel)];
    if (curve < 0) {
        return false;
    }
    Evaluate(clip->curves[static_cast<size_t>(curve)], time, out);
    return true;
}

// `pose` needs one entry per controller path and `written` one per channel. A flag of 1 marks a
// property this call has set; where it is 0, the pose entry is not touched.
void AnimatorPlayback::Sample(std::span<LocalPose> pose, std::span<uint8_t> written) const {
    // The clips' times once for all their channels.
    float currentTime = 0.0f;
    const AnimationClip* current = ClipAt(current_, currentTime);
    if (!fading_) {
        // Only the channels the clip keys are written; the rest keep what they hold.
        std::fill(written.begin(), written.end(), uint8_t{0});
        if (current == nullptr) {
            return;
        }
        for (size_t i = 0; i < current->curves.size(); ++i) {
            const AnimationCurve& curve = current->curves[i];
            const int channel =
                curve.binding * kAnimatedPropertyCount + static_cast<int>(curve.property);
            if (current->channelCurve[static_cast<size_t>(channel)] != static_cast<int>(i)) {
                continue;  // another curve keys the channel
            }
            Evaluate(curve, currentTime, pose[static_cast<size_t>(curve.binding)]);
            written[static_cast<size_t>(channel)] = 1;
        }
        return;
    }
    float nextTime = 0.0f;
    const AnimationClip* next = ClipAt(next_, nextTime);
    // With no source clip, each channel blends from snapshot_, which holds the frozen pose.
    if (fadeFromSnapshot_) {
        current = nullptr;
    }
    int channels = controller_->channelCount();
    // Goes linearly from 0 to 1: 0.1 seconds into a 0.4 second fade gives 0.25.
    float weight = fadeDuration_ > 0.0
                       ? static_cast<float>(std::min(fadeElapsed_ / fadeDuration_, 1.0))
                       : 1.0f;
    for (int channel = 0; channel < channels; ++channel) {
        // Undoes binding * kAnimatedPropertyCount + property: channel 7 is binding 2, property 1
        // (rotation).
        auto binding = static_cast<size_t>(channel / kAnimatedPropertyCount);
        auto property = static_cast<AnimatedProperty>(channel % kAnimatedPropertyCount);
        // A channel that only one side keys blends against the pose held when the fade began.
        LocalPose from = snapshot_[binding];
        LocalPose to = snapshot_[binding];
        bool keyedFrom = SampleClip(current, currentTime, channel, from);
        bool keyedTo = SampleClip(next, nextTime, channel, to);
        written[static_cast<size_t>(channel)] = keyedFrom || keyedTo;
        // With neither side keyed the channel is left out, so the fade does not overwrite a
        // property that no clip drives.
        if (keyedFrom || keyedTo) {
            Blend(from, to, property, weight, pose[binding]);
        }
    }
}

}  // namespace engine
