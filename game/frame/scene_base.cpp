/*
 * Gives views their default behaviour: Init and the back key do nothing, and both animation calls
 * report to the manager at once unless a popup has a live animation component.
 */
#include "game/frame/scene_base.h"

#include "game/frame/popup_animation.h"
#include "game/frame/scene_manager.h"

namespace Corvane {

void SceneBase::Init(const SceneData&) {}

void SceneBase::OnBackButtonPressed() {}

void SceneBase::AnimateIn() {
    SceneManager::OnSceneAnimatedIn(this);
}

void SceneBase::AnimateOut() {
    SceneManager::OnSceneAnimatedOut(this);
}

void Popup::AnimateIn() {
    // The component then owes the report, so nothing is reported here.
    if (PopupAnimation* live = animation.get()) {
        live->AnimateIn();
        return;
    }
    SceneManager::OnSceneAnimatedIn(this);
}

void Popup::AnimateOut() {
    if (PopupAnimation* live = animation.get()) {
        live->AnimateOut();
        return;
    }
    SceneManager::OnSceneAnimatedOut(this);
}

}  // namespace Corvane
