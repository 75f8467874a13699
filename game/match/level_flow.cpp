#include "game/match/level_flow.h"

#include "platform/core/log.h"

#include "game/data/profile.h"
#include "game/match/match_events.h"

namespace match {

// The frame's scene manager is not part of the build yet; until it is, a reload request is
// announced and reported as not carried out.
void ReloadGameplay() {
    EmitLevelReload(Corvane::Profile::Level());
    engine::Log::Error("match: no scene manager in this build to reload the gameplay scene");
}

void AdvanceLevel() {
    Corvane::Profile::SetLevel(Corvane::Profile::Level() + 1);
    ReloadGameplay();
}

}  // namespace match
