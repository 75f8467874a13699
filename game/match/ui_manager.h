// The result panels of a level and their buttons.
#pragma once

#include "platform/core/ref.h"

#include "game/frame/singleton.h"

class UIManager : public Singleton<UIManager> {
public:
    // Hidden in the level; the referees show them at a result.
    engine::Ref<engine::SceneObject> panelWin;
    engine::Ref<engine::SceneObject> panelFail;
    engine::Ref<engine::SceneObject> panelDraw;

    // The win panel's button: the next level, through the scene manager (the level number goes up
    // by one and the gameplay scene is reloaded). Hides panelWin.
    void NextLevel();
    // The fail and draw panels' button: the same level again. Hides panelFail.
    void Replay();
};

namespace match {

// Shows one panel of UIManager::Ins(), reporting a missing manager or panel against `owner`.
void ShowPanel(const engine::Component& owner, engine::Ref<engine::SceneObject> UIManager::*panel,
               const char* field);

void RegisterUIManagerTypes();

}  // namespace match
