/*
 * Puts up the result panels of a level and takes them down again. ShowPanel activates a panel and
 * announces it; the button operations NextLevel and Replay then start the level change or reload
 * before hiding their panel.
 */
#include "game/match/ui_manager.h"

#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

#include "game/match/level_flow.h"
#include "game/match/match_events.h"
#include "game/match/required.h"

void UIManager::NextLevel() {
    match::AdvanceLevel();
    match::SetActive(panelWin, false, *this, "UIManager", "panelWin");
}

void UIManager::Replay() {
    match::ReloadGameplay();
    match::SetActive(panelFail, false, *this, "UIManager", "panelFail");
}

namespace match {

void ShowPanel(const engine::Component& owner, engine::Ref<engine::SceneObject> UIManager::*panel,
               const char* field) {
    UIManager* manager = UIManager::Ins();
    if (!manager) {
        // Without a manager the caller's component has to carry the report; a missing panel is
        // reported against the manager itself.
        ReportMissing(owner, "UIManager", "UIManager::Ins");
        return;
    }
    engine::SceneObject* target = TargetOrReport(manager->*panel, *manager, "UIManager", field);
    if (!target) {
        return;
    }
    // The event marks the change from hidden to shown, so a second call for a visible panel emits
    // nothing.
    if (!target->activeSelf()) {
        target->SetActive(true);
        EmitPanelShown(field);
    }
}

void RegisterUIManagerTypes() {
    engine::TypeRegistry::Register<UIManager>("UIManager")
        .Field("needDontDestroy", &UIManager::needDontDestroy)
        .Field("panelWin", &UIManager::panelWin)
        .Field("panelFail", &UIManager::panelFail)
        .Field("panelDraw", &UIManager::panelDraw)
        .Operation("NextLevel", &UIManager::NextLevel)
        .Operation("Replay", &UIManager::Replay);
}

}  // namespace match
