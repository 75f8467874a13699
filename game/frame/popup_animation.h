// Animations a popup can hand its entry and exit to: a flight between two points and a scale pop.
// Each answers AnimateIn and AnimateOut with the manager's report for its popup.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace Corvane {

class Popup;

class PopupAnimation : public engine::Behaviour {
public:
    // Set in the editor: the popup this animation belongs to; exit reports name it.
    engine::Ref<Popup> popup;

    // The base versions report at once.
    virtual void AnimateIn();
    virtual void AnimateOut();

protected:
    void ReportIn();
    void ReportOut();
};

// Flies `target` in from `from` to its resting point `to` (a quadratic ease-out) and back out
// along the same curve. The component is enabled only while a flight runs. A target destroyed
// mid-flight ends the flight (and its report) at once, with the missing reference raised once.
class PopupFlyingAnimation : public PopupAnimation {
public:
    engine::Ref<engine::Transform> target;
    engine::Vec2 from{0.0f, 0.0f};
    engine::Vec2 to{0.0f, 0.0f};
    float duration = 0.5f;

    void AnimateIn() override;
    void AnimateOut() override;
    void Update() override;

    float time() const { return _time; }

private:
    // Stops the flight and reports it in or out.
    void EndFlight();

    float _time = 0.0f;
    float _direction = 0.0f;
    float _targetTime = 0.0f;
};

// Pops the animation's own object in from scale 0 with a back ease-out, and out to 0 with a back
// ease-in.
class PopupPoppingAnimation : public PopupAnimation {
public:
    float duration = 0.3f;

    void AnimateIn() override;
    void AnimateOut() override;
};

}  // namespace Corvane
