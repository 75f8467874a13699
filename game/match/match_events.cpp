#include "game/match/match_events.h"

#include "game/frame/event_stream.h"
#include "game/match/cells.h"
#include "game/match/game_controller.h"
#include "game/match/spawner.h"

namespace match {

namespace {

const char* Side(bool userTurn) {
    return userTurn ? "user" : "opponent";
}

const char* SideOf(std::size_t count) {
    return Side(IsUserTurn(count));
}

const char* SignName(int sign) {
    return sign == kNought ? "O" : sign == kCross ? "X" : "";
}

const char* ResultName(Result result) {
    switch (result) {
        case Result::Win:
            return "win";
        case Result::Loss:
            return "loss";
        case Result::Draw:
            return "draw";
        case Result::None:
            break;
    }
    return "none";
}

}  // namespace

void EmitBallCreated(std::size_t count) {
    Corvane::EventStream::Emit(
        "ball_created", {{"count", static_cast<std::int64_t>(count)}, {"side", SideOf(count)}});
}

void EmitCellMarked(int cell, int sign) {
    Corvane::EventStream::Emit("cell_marked", {{"cell", cell}, {"sign", SignName(sign)}});
}

void EmitResult(const Judgement& judgement) {
    Corvane::EventStream::Emit(
        "result", {{"result", ResultName(judgement.result)}, {"line", judgement.line}});
}

void EmitPanelShown(std::string_view panel) {
    Corvane::EventStream::Emit("panel_shown", {{"panel", panel}});
}

void EmitLevelReload(int level) {
    Corvane::EventStream::Emit("level_reload", {{"level", level}});
}

void EmitPress(float x, float y, bool userTurn) {
    Corvane::EventStream::Emit("press", {{"x", x}, {"y", y}, {"side", Side(userTurn)}});
}

void EmitRelease(float x, float y, float dx, float dy) {
    Corvane::EventStream::Emit("release", {{"x", x}, {"y", y}, {"dx", dx}, {"dy", dy}});
}

void EmitKickCommitted(bool userTurn) {
    Corvane::EventStream::Emit("kick_committed", {{"side", Side(userTurn)}});
}

void EmitKickWithdrawn(bool userTurn) {
    Corvane::EventStream::Emit("kick_withdrawn", {{"side", Side(userTurn)}});
}

void EmitThrowStarted(bool userTurn) {
    Corvane::EventStream::Emit("throw_started", {{"side", Side(userTurn)}});
}

void EmitLaunch(float fx, float fy, float fz) {
    Corvane::EventStream::Emit("launch", {{"fx", fx}, {"fy", fy}, {"fz", fz}});
}

void EmitBallDestroyed(int ball) {
    Corvane::EventStream::Emit("ball_destroyed", {{"ball", ball}});
}

}  // namespace match
