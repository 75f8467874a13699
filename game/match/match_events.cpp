#include "game/match/match_events.h"

namespace match {

// The frame's event stream is not part of the build yet; these report to it once it is.
void EmitBallCreated(std::size_t) {}
void EmitCellMarked(int, int) {}
void EmitResult(const Judgement&) {}
void EmitPanelShown(std::string_view) {}
void EmitLevelReload(int) {}
void EmitPress(float, float, bool) {}
void EmitRelease(float, float, float, float) {}
void EmitKickCommitted(bool) {}
void EmitKickWithdrawn(bool) {}
void EmitThrowStarted(bool) {}
void EmitLaunch(float, float, float) {}
void EmitBallDestroyed(int) {}

}  // namespace match
