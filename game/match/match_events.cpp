#include "game/match/match_events.h"

namespace match {

// The frame's event stream is not part of the build yet; these report to it once it is.
void EmitBallCreated(std::size_t) {}
void EmitCellMarked(int, int) {}
void EmitResult(const Judgement&) {}
void EmitPanelShown(std::string_view) {}
void EmitLevelReload(int) {}

}  // namespace match
