/*
 * Turns the happenings of a match into named entries of the frame's event stream, one Emit a call.
 * Nothing is stored here, so entries go out in the order the match makes its calls. Sides, signs
 * and results are sent as short words instead of numbers, through the small lookups, so that a
 * reader of the stream needs none of the match's constants.
 */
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

// The side follows from the ball count through IsUserTurn, so the count passed must already
// include the new ball.
const char* SideOf(std::size_t count) {
    return Side(IsUserTurn(count));
}

// A sign that is neither nought nor cross gives an empty string, not a fault.
const char* SignName(int sign) {
    return sign == kNought ? "O" : sign == kCross ? "X" : "";
}

}  // namespace

void EmitBallCreated(std::size_t count) {
    Corvane::EventStream::Emit(
        Corvane::events::kBallCreated,
        {{"count", static_cast<std::int64_t>(count)}, {"side", SideOf(count)}});
}

void EmitCellMarked(int cell, int sign) {
    Corvane::EventStream::Emit(Corvane::events::kCellMarked,
                               {{"cell", cell}, {"sign", SignName(sign)}});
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
    // Reached for None and for a value outside the enumerators, so the result is never null.
    return "none";
}

void EmitResult(const Judgement& judgement) {
    Corvane::EventStream::Emit(Corvane::events::kResult, {{"result", ResultName(judgement.result)},
                                                          {"line", judgement.line}});
}

void EmitPanelShown(std::string_view panel) {
    Corvane::EventStream::Emit(Corvane::events::kPanelShown, {{"panel", panel}});
}

void EmitLevelReload(int level) {
    Corvane::EventStream::Emit(Corvane::events::kLevelReload, {{"level", level}});
}

// The side comes from the caller's flag here, not from a ball count as in EmitBallCreated.
void EmitPress(float x, float y, bool userTurn) {
    Corvane::EventStream::Emit(Corvane::events::kPress,
                               {{"x", x}, {"y", y}, {"side", Side(userTurn)}});
}

// The preview's end is split into three plain numbers, beside the flat x, y, dx and dy.
void EmitRelease(float x, float y, float dx, float dy, int previewCell, engine::Vec3 previewEnd) {
    Corvane::EventStream::Emit(Corvane::events::kRelease, {{"x", x},
                                                           {"y", y},
                                                           {"dx", dx},
                                                           {"dy", dy},
                                                           {"preview_cell", previewCell},
                                                           {"preview_x", previewEnd.x},
                                                           {"preview_y", previewEnd.y},
                                                           {"preview_z", previewEnd.z}});
}

void EmitKickCommitted(bool userTurn) {
    Corvane::EventStream::Emit(Corvane::events::kKickCommitted, {{"side", Side(userTurn)}});
}

// Carries the side in the same form as the committed entry, so that a reader can pair the two.
void EmitKickWithdrawn(bool userTurn) {
    Corvane::EventStream::Emit(Corvane::events::kKickWithdrawn, {{"side", Side(userTurn)}});
}

void EmitThrowStarted(bool userTurn) {
    Corvane::EventStream::Emit(Corvane::events::kThrowStarted, {{"side", Side(userTurn)}});
}

void EmitLaunch(float fx, float fy, float fz) {
    Corvane::EventStream::Emit(Corvane::events::kLaunch, {{"fx", fx}, {"fy", fy}, {"fz", fz}});
}

void EmitBallDestroyed(int ball) {
    Corvane::EventStream::Emit(Corvane::events::kBallDestroyed, {{"ball", ball}});
}

void EmitOpponentMove(int cell, std::string_view skill) {
    Corvane::EventStream::Emit(Corvane::events::kOpponentMove, {{"cell", cell}, {"skill", skill}});
}

}  // namespace match
