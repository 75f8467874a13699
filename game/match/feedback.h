// What the match shows a player beyond its rules: marks that pop in, a winning line that sweeps
// across, balloons that burst into pieces, a word when a shot misses, and the hint that teaches
// the drag. Looks only: none of these changes the match or adds to its event stream.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/tween/tween.h"

namespace engine {
class SceneObject;
class Transform;
class Text;
}  // namespace engine

namespace match {

// Each time its object is shown it grows from nothing to its size with a little overshoot.
class PopIn : public engine::Behaviour {
public:
    float duration = 0.35f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Vec3 size_{1.0f};
    engine::TweenHandle tween_;
};

// Each time its object is shown it stretches along its longest axis from nothing to its length,
// so that a line is drawn across rather than switched on.
class SweepIn : public engine::Behaviour {
public:
    float duration = 0.4f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Vec3 size_{1.0f};
    engine::TweenHandle tween_;
};

// When `watched` goes from shown to hidden (a balloon popped), `pieces` is shown and its
// children fly apart from where they sit, fall, shrink and are gone after `lifetime` seconds.
class Burst : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> watched;
    engine::Ref<engine::SceneObject> pieces;
    float speed = 3.0f;
    float lifetime = 0.8f;

    void Start() override;
    void Update() override;

private:
    bool wasShown_ = false;
    float age_ = -1;  // below 0: not flying
    std::vector<engine::Vec3> velocities_;
    std::vector<engine::Vec3> sizes_;
};

// Follows the match through its event stream to tell the player what happened when it is not
// plain to see: "Missed — the turn passes" when a launched ball marked no cell by the time the
// next ball comes. The label fades in, stays a moment and fades out.
class MatchFeedback : public engine::Behaviour {
public:
    engine::Ref<engine::Text> missLabel;
    float showSeconds = 1.6f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show();

    std::uint64_t subscription_ = 0;
    bool launched_ = false;
    bool decided_ = false;
    float shownFor_ = -1;
};

// The first-play hint: "Drag up from the ball" and a hand that draws the drag over the ball,
// until the player's first shot; the settings store remembers that it was learnt (kSeenKey), so
// it never shows again. It steps aside while the pointer is down.
class DragHint : public engine::Behaviour {
public:
    static constexpr const char* kSeenKey = "HintDragSeen";

    engine::Ref<engine::SceneObject> label;
    engine::Ref<engine::Transform> hand;
    // How far the hand travels from where it sits, in world units, over one stroke.
    engine::Vec3 stroke{0, 0.6f, 1.0f};
    float strokeSeconds = 1.4f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetShown(bool shown);

    std::uint64_t subscription_ = 0;
    engine::Vec3 handStart_{0.0f};
    float time_ = 0;
    bool learnt_ = false;
    bool held_ = false;
};

void RegisterFeedbackTypes();

}  // namespace match
