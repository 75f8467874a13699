/*
 * Fades a full-screen image in and out with tweens, activating its object for the fade in and
 * deactivating it once the fade out has ended. The loading shield reuses those fades and adds an
 * icon with two tweens of its own, one for its alpha and one for its spin. Its Awake has to run
 * first, since it creates the spin that the later calls restart and pause.
 */
#include "game/frame/scene_shield.h"

#include "platform/core/scene_object.h"

#include "game/frame/event_stream.h"
#include "game/frame/required.h"

namespace Corvane {

void SceneShield::Awake() {
    Required(image, "SceneShield", "image").SetColor({0.0f, 0.0f, 0.0f, 0.0f});
}

void SceneShield::Show(float opacity, std::function<void()> onComplete) {
    // The old fade goes first: a fade-out left running would end by deactivating the object that
    // is activated here.
    tween.Kill();
    object().SetActive(true);
    tween = engine::Tween::Fade(Required(image, "SceneShield", "image"), opacity, kFadeSeconds)
                .OnComplete([onComplete = std::move(onComplete)] {
                    if (onComplete)
                        onComplete();
                });
    EventStream::Emit(events::kShieldShown, {{"shield", object().name()}, {"opacity", opacity}});
}

void SceneShield::Hide() {
    tween.Kill();
    tween = engine::Tween::Fade(Required(image, "SceneShield", "image"), 0.0f, kFadeSeconds)
                .OnComplete([own = engine::Ref<engine::SceneObject>(&object())] {
                    if (own)
                        own->SetActive(false);
                });
    EventStream::Emit(events::kShieldHidden, {{"shield", object().name()}});
}

void LoadingShield::Awake() {
    rotateTween = engine::Tween::RotateBy(Required(icon, "LoadingShield", "icon").transform(),
                                          {0.0f, 0.0f, 360.0f}, 1.0f)
                      .SetEase(engine::Ease::Linear)
                      .SetLoops(-1, engine::LoopType::Restart);
    rotateTween.Pause();
}

void LoadingShield::Show(bool loadingAnimationEnabled, float opacity,
                         std::function<void()> onComplete) {
    SceneShield::Show(opacity, std::move(onComplete));
    engine::UiImage& iconImage = Required(icon, "LoadingShield", "icon");
    iconImage.object().SetActive(loadingAnimationEnabled);
    // Without the animation the icon's object is inactive, so its tweens are left as they are.
    if (!loadingAnimationEnabled)
        return;
    rotateTween.Restart();
    iconTween.Kill();
    iconTween = engine::Tween::Fade(iconImage, 1.0f, kFadeSeconds);
}

void LoadingShield::Hide() {
    SceneShield::Hide();
    iconTween.Kill();
    // The spin pauses only when this fade ends, so the icon keeps turning while it can still be
    // seen.
    iconTween = engine::Tween::Fade(Required(icon, "LoadingShield", "icon"), 0.0f, kFadeSeconds)
                    .OnComplete([self = engine::Ref<LoadingShield>(this)] {
                        if (self)
                            self->rotateTween.Pause();
                    });
}

}  // namespace Corvane
