// The running state of one animator over a shared controller: parameter values, the current state
// and its time, the cross-fade in progress, which events a step passes, and the pose to write.
// It knows nothing of scene objects; Animator feeds it time and carries its pose to transforms.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/anim/controller.h"

namespace engine {

// The local transform values of one animated path.
struct LocalPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
};

enum class ParameterAccess { Ok, Unknown, WrongType };

class AnimatorPlayback {
public:
    explicit AnimatorPlayback(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController& controller() const { return *controller_; }
    const std::shared_ptr<const AnimatorController>& sharedController() const {
        return controller_;
    }

    // Parameters are read and written with their declared type only. Bools and triggers hold 0 or
    // 1. GetParameter writes `value` only when the access is Ok.
    ParameterAccess SetParameter(std::string_view name, AnimatorParameterType type, double value);
    ParameterAccess GetParameter(std::string_view name, AnimatorParameterType type,
                                 double& value) const;

    // Jumps to a state at once, dropping any cross-fade; its events from `normalizedTime` on fire
    // as it plays.
    void Play(int state, float normalizedTime = 0.0f);
    // Counts Play calls, so that a caller dispatching events can tell that one of them jumped.
    uint64_t playCount() const { return playCount_; }

    // Moves the current state (and during a cross-fade the destination too) on by `deltaTime`
    // seconds, appending the events passed, in order, and ends a cross-fade whose time is up.
    void Advance(double deltaTime, std::vector<const AnimationEvent*>& passed);
    // Takes at most one transition whose conditions hold, consuming its triggers. Returns true when
    // a cross-fade began: the caller must then fill snapshot() with the current local values.
    bool UpdateTransitions();
    std::span<LocalPose> snapshot() { return snapshot_; }

    // Writes the pose of every channel the playing clips key into `pose` and sets its flag in
    // `written` (both indexed like AnimatorController::paths, `written` per channel).
    void Sample(std::span<LocalPose> pose, std::span<uint8_t> written) const;

    int currentState() const { return current_.state; }
    double currentNormalizedTime() const { return NormalizedTime(current_); }
    bool inTransition() const { return fading_; }
    int nextState() const { return fading_ ? next_.state : -1; }
    double nextNormalizedTime() const { return fading_ ? NormalizedTime(next_) : 0.0; }

private:
    struct Track {
        int state = 0;
        double time = 0.0;  // seconds since normalized time 0, unwrapped
        double previousTime = 0.0;
        bool fresh = true;  // the next advance includes events at its start time
    };

    double Length(const Track& track) const;
    double NormalizedTime(const Track& track) const;
    void StartTrack(Track& track, int state, float normalizedTime);
    void AdvanceTrack(Track& track, double deltaTime,
                      std::vector<const AnimationEvent*>& passed) const;
    bool ExitTimeReached(const Track& track, float exitTime) const;
    bool ConditionsHold(const AnimatorTransition& transition) const;
    bool Eligible(const AnimatorTransition& transition) const;
    bool Begin(const AnimatorTransition& transition);
    // The clip the track plays (nullptr for an empty state) and the time into it to sample.
    const AnimationClip* ClipAt(const Track& track, float& time) const;
    // Returns whether the clip keys the channel; if so writes its value at `time` into `out`.
    static bool SampleClip(const AnimationClip* clip, float time, int channel, LocalPose& out);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<double> values_;
    Track current_;
    Track next_;
    bool fading_ = false;
    bool fadeFromSnapshot_ = false;  // an interrupted fade blends from the frozen pose
    double fadeElapsed_ = 0.0;
    double fadeDuration_ = 0.0;
    uint64_t playCount_ = 0;
    std::vector<LocalPose> snapshot_;
};

}  // namespace engine
