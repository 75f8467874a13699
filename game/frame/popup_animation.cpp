#include "game/frame/popup_animation.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/tween/tween.h"

#include "game/frame/required.h"
#include "game/frame/scene_base.h"
#include "game/frame/scene_manager.h"

namespace Corvane {

void PopupAnimation::AnimateIn() {
    ReportIn();
}

void PopupAnimation::AnimateOut() {
    ReportOut();
}

void PopupAnimation::ReportIn() {
    // The entry report ends the current request whichever view it names.
    SceneManager::OnSceneAnimatedIn(popup.get());
}

void PopupAnimation::ReportOut() {
    SceneManager::OnSceneAnimatedOut(&Required(popup, "PopupAnimation", "popup"));
}

void PopupFlyingAnimation::AnimateIn() {
    if (!target || duration <= 0.0f) {
        ReportIn();
        return;
    }
    transform().SetLocalPosition({from.x, from.y, 0.0f});
    _time = 0.0f;
    _direction = 1.0f;
    _targetTime = duration;
    SetEnabled(true);
}

void PopupFlyingAnimation::AnimateOut() {
    if (!target || duration <= 0.0f) {
        ReportOut();
        return;
    }
    transform().SetLocalPosition({to.x, to.y, 0.0f});
    _time = duration;
    _direction = -1.0f;
    _targetTime = 0.0f;
    SetEnabled(true);
}

void PopupFlyingAnimation::Update() {
    if (_direction == 0.0f) {
        // Enabled without a flight (as placed in the editor): nothing to fly.
        SetEnabled(false);
        return;
    }
    _time += engine::Time::smoothDeltaTime() * _direction;
    bool ended = false;
    if (_direction * _time > _targetTime) {
        _time = _targetTime;
        ended = true;
    }
    const float remaining = 1.0f - _time / duration;
    const float t = std::clamp(remaining * remaining, 0.0f, 1.0f);
    if (engine::Transform* moved = target.get()) {
        moved->SetLocalPosition({to.x + t * (from.x - to.x), to.y + t * (from.y - to.y), 0.0f});
        if (!ended)
            return;
        EndFlight();
        return;
    }
    // The target went away mid-flight: the flight ends now, so that its request ends too, and the
    // missing reference is raised once instead of on every later frame.
    EndFlight();
    Required(target, "PopupFlyingAnimation", "target");
}

void PopupFlyingAnimation::EndFlight() {
    const bool flyingIn = _direction > 0.0f;
    _direction = 0.0f;
    SetEnabled(false);
    if (flyingIn)
        ReportIn();
    else
        ReportOut();
}

// The completions hold the popup, not this component: the pop may outlive its animation component
// (destroyed on its own), and the request it reports for must still end.
void PopupPoppingAnimation::AnimateIn() {
    transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    engine::Tween::Scale(transform(), 1.0f, duration)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([owner = popup] { SceneManager::OnSceneAnimatedIn(owner.get()); });
}

void PopupPoppingAnimation::AnimateOut() {
    transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    engine::Tween::Scale(transform(), 0.0f, duration)
        .SetEase(engine::Ease::InBack)
        .OnComplete([owner = popup] {
            SceneManager::OnSceneAnimatedOut(&Required(owner, "PopupAnimation", "popup"));
        });
}

}  // namespace Corvane
