// The match's entries in the frame's event stream, for whoever follows a run (the headless
// program's --events, tests). Names and fields are listed in docs/headless.md.
#pragma once

#include <cstddef>
#include <string_view>

namespace match {

struct Judgement;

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

}  // namespace match
