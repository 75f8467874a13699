// Full-screen shields that fade in and out over what lies beneath: the dimming shield under the
// popup stack, and the loading shield with its spinning icon. Show and Hide may come in any state;
// each kills the running fade and starts from the current alpha, so the last call wins.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/tween/tween.h"
#include "platform/widgets/graphic.h"

namespace Corvane {

class SceneShield : public engine::Behaviour {
public:
    // Set in the editor: the full-screen image whose alpha fades.
    engine::Ref<engine::UiImage> image;
    // The shield's current fade.
    engine::TweenHandle tween;

    static constexpr float kFadeSeconds = 0.5f;

    // Starts hidden: black and fully transparent.
    void Awake() override;

    // Activates the shield and fades it in to `opacity`; `onComplete` runs when the fade ends.
    void Show(float opacity = 0.8f, std::function<void()> onComplete = {});
    // Fades the shield out, then deactivates it.
    void Hide();
};

class LoadingShield : public SceneShield {
public:
    // Set in the editor: the loading icon.
    engine::Ref<engine::UiImage> icon;
    // The icon's endless spin: made once, then only paused and restarted.
    engine::TweenHandle rotateTween;
    // The icon's current fade.
    engine::TweenHandle iconTween;

    // Keeps the shield's authored colour (unlike the base) and makes the paused spin.
    void Awake() override;

    // These stand beside the base's Show and Hide (a LoadingShield is shown through these).
    void Show(bool loadingAnimationEnabled = true, float opacity = 0.7f,
              std::function<void()> onComplete = {});
    void Hide();
};

}  // namespace Corvane
