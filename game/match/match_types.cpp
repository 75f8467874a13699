/*
 * Passes the registration on to one function per area of the match, each called once. The modules
 * keep their own type names and fields: RegisterPieceTypes, for one, adds Glass and Stick. A
 * module whose function is not called here adds nothing to the registry through this path.
 */
#include "game/match/match_types.h"

#include "game/match/anim_controllers.h"
#include "game/match/cells.h"
#include "game/match/characters.h"
#include "game/match/draw_trajectory.h"
#include "game/match/feedback.h"
#include "game/match/game_controller.h"
#include "game/match/kick_shooters.h"
#include "game/match/pieces.h"
#include "game/match/rotate_arbitrary.h"
#include "game/match/spawner.h"
#include "game/match/throw_shooters.h"
#include "game/match/turn_displays.h"
#include "game/match/ui_manager.h"

void RegisterMatchTypes() {
    match::RegisterAnimControllerTypes();
    match::RegisterCharacterTypes();
    match::RegisterCellTypes();
    match::RegisterPieceTypes();
    match::RegisterSpawnerTypes();
    match::RegisterRefereeTypes();
    match::RegisterTurnDisplayTypes();
    match::RegisterUIManagerTypes();
    match::RegisterRotateArbitraryType();
    match::RegisterTrajectoryTypes();
    match::RegisterKickShooterTypes();
    match::RegisterThrowShooterTypes();
    match::RegisterFeedbackTypes();
}
