#include "game/match/level_flow.h"

#include <limits>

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
    // The last level repeats: there is no level after the largest number a level can have.
    const int level = Corvane::Profile::Level();
    Corvane::Profile::SetLevel(level < std::numeric_limits<int>::max() ? level + 1 : level);
    ReloadGameplay();
}

}  // namespace match
