// The match's entries in the frame's event stream, for whoever follows a run (the headless
// program's --events, tests). Names and fields are listed in docs/headless.md.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/core/math.h"

namespace match {

struct Judgement;
enum class Result;

// "win", "loss", "draw" (and "none").
const char* ResultName(Result result);

// "ball_created": the spawner's ball count after the new ball and the side it belongs to.
void EmitBallCreated(std::size_t count);
// "cell_marked": the cell's index on the board and its sign ("O" or "X").
void EmitCellMarked(int cell, int sign);
// "result": "win", "loss" or "draw", and the deciding line (-1 for a draw).
void EmitResult(const Judgement& judgement);
// "panel_shown": the panel's field name (panelWin, panelFail, panelDraw).
void EmitPanelShown(std::string_view panel);
// "level_reload": the level number the reloaded scene will build.
void EmitLevelReload(int level);

// The shooters' entries; `userTurn` gives the side ("user" or "opponent").
// "press": the pointer went down on a ball, at x, y (screen pixels).
void EmitPress(float x, float y, bool userTurn);
// "release": the pointer came up from a ball at x, y after a drag of dx, dy; the preview of that
// drag ends at `previewEnd` (the ball's centre, world space), in the cell `previewCell` (-1 for
// none).
void EmitRelease(float x, float y, float dx, float dy, int previewCell, engine::Vec3 previewEnd);
// "kick_committed": a release started the side's kick; "kick_withdrawn": that kick ended without
// its foot touching the ball, which takes a new drag.
void EmitKickCommitted(bool userTurn);
void EmitKickWithdrawn(bool userTurn);
// "throw_started": a release started the side's throw.
void EmitThrowStarted(bool userTurn);
// "launch": the force (fx, fy, fz) applied to the ball.
void EmitLaunch(float fx, float fy, float fz);
// "ball_destroyed": the ball of that number (the ball count when it was made) is gone.
void EmitBallDestroyed(int ball);
// "opponent_move": the computer opponent of that skill has chosen `cell` and starts its drag.
void EmitOpponentMove(int cell, std::string_view skill);

}  // namespace match
