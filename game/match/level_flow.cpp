#include "game/match/level_flow.h"

#include "game/data/profile.h"
#include "game/frame/scene_id.h"
#include "game/frame/scene_manager.h"
#include "game/match/match_events.h"

namespace match {

void ReloadGameplay() {
    EmitLevelReload(Corvane::Profile::Level());
    Corvane::SceneManager::ReloadScene(Corvane::SceneID::Gameplay);
}

void AdvanceLevel() {
    Corvane::Profile::SetLevel(Corvane::Profile::Level() + 1);
    ReloadGameplay();
}

}  // namespace match
