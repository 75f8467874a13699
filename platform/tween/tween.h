// Tweens: values, transforms and alphas driven over time by an ease, alone or in sequences.
//
//     TweenHandle t = Tween::Move(transform, target, 0.5f).SetEase(Ease::OutBack).OnComplete(fn);
//
// Tweens run on game time (scaled) in the frame's tweens phase, in the order they were created.
// A tween created before that phase advances in the same frame by the whole frame time; one
// created inside a tween callback starts on the next frame. Start values are read when the
// tween starts, that is, when its delay has passed. A finished tween is removed at once unless
// SetAutoKill(false) keeps it for a Restart. A tween whose target is destroyed stops silently.
#pragma once

#include <concepts>
#include <functional>
#include <memory>

#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace engine {

class Component;
class SceneObject;
class Transform;
class TweenHandle;

namespace detail {
class TweenNode;
inline Component* LinkComponent(Component* component) {
    return component;
}
inline Component* LinkComponent(void*) {
    return nullptr;
}
TweenHandle StartFade(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration, Component* link);
}  // namespace detail

// Something with an alpha that fades can drive, without this module knowing its type: either
// `alpha()` / `SetAlpha(float)` (a canvas group) or `color()` / `SetColor(Color)` (an image).
template <class T>
concept AlphaTarget = requires(T& target, float alpha) {
    { target.alpha() } -> std::convertible_to<float>;
    target.SetAlpha(alpha);
};
template <class T>
concept ColorTarget = requires(T& target, Color color) {
    { target.color() } -> std::convertible_to<Color>;
    target.SetColor(color);
};
template <class T>
concept Fadable = AlphaTarget<T> || ColorTarget<T>;

// How a looping tween starts each loop after the first.
enum class LoopType {
    Restart,      // from the start again
    Yoyo,         // backwards, then forwards, and so on
    Incremental,  // from where the last loop ended, adding the same change again
};

// A weak handle on a tween or a sequence. Empty by default; every call on an empty handle or on
// a tween that has ended does nothing, so keeping a handle past the tween's end is safe.
// The setters return the handle so that calls chain; timing setters (delay, loops) take effect
// if made before the tween starts.
template <class Self>
class BasicTweenHandle {
public:
    Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
    Self& SetDelay(float seconds);
    // `loops` plays in all; a negative count loops without end. 0 and 1 both play once.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs on real time, unaffected by the time scale.
    Self& SetUnscaled(bool unscaled = true);
    // Keeps the finished tween (paused at its end) so that Restart can replay it.
    Self& SetAutoKill(bool autoKill);
    // Stops the tween silently once `object` (or `component`) is destroyed. Transform tweens and
    // fades of components are linked to their target already; a value tween whose setter reaches
    // into a scene object should be linked to it.
    Self& SetLink(SceneObject& object);
    Self& SetLink(Component& component);

    // Once, when the delay has passed and the start values are read.
    Self& OnStart(std::function<void()> callback);
    // After each advance of the values.
    Self& OnUpdate(std::function<void()> callback);
    // At the end of every loop, the last one included.
    Self& OnStepComplete(std::function<void()> callback);
    // When the last loop ends, or by Complete / Kill(true). Never after a plain Kill.
    Self& OnComplete(std::function<void()> callback);

    Self& Pause();
    Self& Play();
    // Back to the start values, delay included, and playing; also after a pause or (with
    // SetAutoKill(false)) after the end. OnStart does not run again.
    Self& Restart();
    // Jumps to the end values and runs OnComplete (for an endless tween: the end of this loop).
    void Complete();
    // Ends the tween where it stands; with `complete`, first jumps to the end as Complete does.
    void Kill(bool complete = false);

    // The tween exists (not killed, not finished and removed).
    bool IsActive() const;
    // Active, not paused, not at its end.
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }

protected:
    BasicTweenHandle() = default;
    explicit BasicTweenHandle(std::weak_ptr<detail::TweenNode> node) : node_(std::move(node)) {}
    // The node when it can still be controlled by this handle; warns for nested tweens.
    std::shared_ptr<detail::TweenNode> Controllable(const char* operation) const;
    std::shared_ptr<detail::TweenNode> Node() const { return node_.lock(); }
    Self& self() { return static_cast<Self&>(*this); }

    std::weak_ptr<detail::TweenNode> node_;

    friend class Sequence;
};

class TweenHandle : public BasicTweenHandle<TweenHandle> {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenNode> node)
        : BasicTweenHandle(std::move(node)) {}
};

// Tweens and callbacks placed on one timeline that plays as a single tween. Members are set up
// (ease, delay, loops) before they are added; once inside, the sequence drives them and their
// own Pause/Play/Restart/Kill are refused. A sequence's own ease is linear unless set; it warps
// the sequence's time. Loops replay the members (Incremental plays as Restart); callbacks run
// whenever the playhead reaches their time, forwards or (in a yoyo) backwards.
class Sequence : public BasicTweenHandle<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenNode> node) : BasicTweenHandle(std::move(node)) {}
    operator TweenHandle() const { return TweenHandle(node_); }

    // After everything already in the sequence.
    Sequence& Append(const TweenHandle& tween);
    // At the same start as the item added last.
    Sequence& Join(const TweenHandle& tween);
    // At `time` seconds from the sequence's start.
    Sequence& Insert(float time, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    // The length of one loop: the end of the last item.
    float duration() const;
};

// The factories. Each starts a tween on the current runner: the world's TweenSystem, which the
// first tween adds to the world if the program has not.
class Tween {
public:
    Tween() = delete;

    // World position.
    static TweenHandle Move(Transform& target, Vec3 to, float duration);
    static TweenHandle MoveLocal(Transform& target, Vec3 to, float duration);
    // To a world orientation (Euler angles in degrees, or a rotation), by the shortest way.
    static TweenHandle Rotate(Transform& target, Vec3 eulerDegrees, float duration);
    static TweenHandle Rotate(Transform& target, Quat to, float duration);
    static TweenHandle RotateLocal(Transform& target, Vec3 eulerDegrees, float duration);
    // Adds `degrees` to the rotation about the target's own (local) axes: (0, 0, 360) is one
    // full turn about its z axis, however it is oriented. Angles beyond 180 turn the long way.
    static TweenHandle RotateBy(Transform& target, Vec3 degrees, float duration);
    // Local scale.
    static TweenHandle Scale(Transform& target, Vec3 to, float duration);
    static TweenHandle Scale(Transform& target, float to, float duration);

    // The target's alpha, kept within [0, 1] (an overshooting ease holds at the bounds). A
    // component target links the tween to itself; any other must be linked (SetLink).
    template <Fadable T>
    static TweenHandle Fade(T& target, float to, float duration) {
        std::function<float()> getter;
        std::function<void(float)> setter;
        if constexpr (AlphaTarget<T>) {
            getter = [&target] { return static_cast<float>(target.alpha()); };
            setter = [&target](float alpha) { target.SetAlpha(alpha); };
        } else {
            getter = [&target] { return Color(target.color()).a; };
            setter = [&target](float alpha) {
                Color color = target.color();
                color.a = alpha;
                target.SetColor(color);
            };
        }
        return detail::StartFade(std::move(getter), std::move(setter), to, duration,
                                 detail::LinkComponent(&target));
    }

    // A value read by `getter` when the tween starts and written through `setter`.
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter,
                          float to, float duration);
    static TweenHandle To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to,
                          float duration);
    static TweenHandle To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to,
                          float duration);
    static TweenHandle To(std::function<Vec4()> getter, std::function<void(Vec4)> setter, Vec4 to,
                          float duration);
    static TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter,
                          Color to, float duration);
    // A float from a given start; nothing is read.
    static TweenHandle FromTo(float from, float to, float duration,
                              std::function<void(float)> setter);
    // Calls `callback` after `delay` seconds (as OnComplete: a Kill cancels it).
    static TweenHandle DelayedCall(float delay, std::function<void()> callback);
    static Sequence NewSequence();

    // Kills the tweens linked to `object` or to its components; returns how many.
    static int Kill(const SceneObject& object, bool complete = false);
    // Kills every tween; with `complete`, each jumps to its end first.
    static void KillAll(bool complete = false);
};

}  // namespace engine
