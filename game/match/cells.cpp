/*
 * Turns a ball's entry into a cell's trigger volume into a move on the board. The cell closes
 * itself with isCheck, looks up its place on the live referee, stamps the ball with BallMark and
 * raises the referee's count; only then does it read the turn from the number of balls, show its
 * sign and emit the move. Umbrella and Balloon follow the same flow with different referees and
 * spawners. The queries at the end read the same state without changing it, so the trajectory
 * preview can tell which cell a shot would mark.
 */
#include "game/match/cells.h"

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

#include "game/match/game_controller.h"
#include "game/match/match_events.h"
#include "game/match/required.h"
#include "game/match/spawner.h"

namespace {

// Shows the mark of `sign` and hides the other one.
template <class Cell>
void ShowMark(Cell& cell, int sign, const char* type) {
    cell.indexTic = sign;
    match::SetActive(cell.squareXObject, sign == match::kCross, cell, type, "squareXObject");
    match::SetActive(cell.squareOObject, sign == match::kNought, cell, type, "squareOObject");
}

template <class Cell>
void ClearMarks(Cell& cell, const char* type) {
    // Only the sign and the two mark objects are reset; isCheck is left alone, so a cell that is
    // already closed stays closed.
    cell.indexTic = 0;
    match::SetActive(cell.squareXObject, false, cell, type, "squareXObject");
    match::SetActive(cell.squareOObject, false, cell, type, "squareOObject");
}

// The cell's place on its referee's board, or -1.
template <class Cell, class Referee>
int IndexOn(const Cell& cell, const Referee* referee) {
    if (!referee) {
        return -1;
    }
    // The index is the cell's position in this list, matched by address, so the order of Cells()
    // defines the numbers that BallMark and the events carry.
    const auto& cells = referee->Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].get() == &cell) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A ball tagged "Ball" that has not marked a cell yet.
bool MarksCells(const engine::Collider& other) {
    return other.CompareTag("Ball") && other.object().GetComponent<BallMark>() == nullptr;
}

void NoteMark(engine::Collider& ball, int cell) {
    ball.object().AddComponent<BallMark>().cell = cell;
}

}  // namespace

void Umbrella::Start() {
    ClearMarks(*this, "Umbrella");
}

void Umbrella::OnTriggerEnter(engine::Collider& other) {
    if (!MarksCells(other) || isCheck) {
        return;
    }
    match::SetActive(glass, true, *this, "Umbrella", "glass");
    match::SetActive(notWalkable, false, *this, "Umbrella", "notWalkable");
    isCheck = true;
    int index = IndexOn(*this, GameController::Ins.get());
    if (index < 0) {
        index = IndexOn(*this, GameController2::Ins.get());
    }
    // The ball is stamped even when index is -1, because MarksCells tests for the component's
    // presence and not for its number.
    NoteMark(other, index);
    if (GameController* referee = GameController::Ins.get()) {
        referee->count += 1;
    }
    if (GameController2* referee = GameController2::Ins.get()) {
        referee->count += 1;
    }
    // The ball lives on for timeOff seconds and can enter other cells meanwhile; the BallMark
    // added above makes them ignore it.
    object().world().Destroy(other.object(), timeOff);
    Spawner* spawner = Spawner::Ins.get();
    // Without a spawner the turn is unknown: the cell stays closed and counted, but indexTic stays
    // 0 and no event is emitted.
    if (!spawner) {
        match::ReportMissing(*this, "Umbrella", "Spawner::Ins");
        return;
    }
    // With 3 balls in the list the nought is shown and indexTic becomes -1; with 4 it is the cross
    // and +1.
    if (match::IsUserTurn(spawner->listBall.size())) {
        ShowMark(*this, match::kNought, "Umbrella");
        engine::Log::Info("O");
    } else {
        ShowMark(*this, match::kCross, "Umbrella");
        engine::Log::Info("X");
    }
    // This has to follow ShowMark, which writes the indexTic sent here.
    match::EmitCellMarked(index, indexTic);
}

void Balloon::Start() {
    ClearMarks(*this, "Balloon");
}

void Balloon::OnTriggerEnter(engine::Collider& other) {
    if (!MarksCells(other) || isCheck) {
        return;
    }
    match::SetActive(baloonObj, false, *this, "Balloon", "baloonObj");
    isCheck = true;
    const int index = IndexOn(*this, GameController3::Ins.get());
    NoteMark(other, index);
    if (GameController3* referee = GameController3::Ins.get()) {
        referee->count += 1;
    }
    object().world().Destroy(other.object(), 4.0f);
    SpawnerG3* spawner = SpawnerG3::Ins.get();
    if (!spawner) {
        match::ReportMissing(*this, "Balloon", "SpawnerG3::Ins");
        return;
    }
    ShowMark(*this, match::IsUserTurn(spawner->listBall.size()) ? match::kNought : match::kCross,
             "Balloon");
    match::EmitCellMarked(index, indexTic);
}

namespace match {

bool IsOpenCell(const engine::SceneObject& object) {
    // An object with an Umbrella is judged by it alone, even if it carries a Balloon too.
    if (const Umbrella* cell = object.GetComponent<Umbrella>()) {
        return cell->isActiveAndEnabled() && !cell->isCheck;
    }
    const Balloon* balloon = object.GetComponent<Balloon>();
    return balloon != nullptr && balloon->isActiveAndEnabled() && !balloon->isCheck;
}

int CellIndex(const engine::SceneObject& object) {
    if (const Umbrella* cell = object.GetComponent<Umbrella>()) {
        // The referees are tried in the same order as in Umbrella::OnTriggerEnter, so the
        // predicted index matches the emitted one.
        const int index = IndexOn(*cell, GameController::Ins.get());
        return index >= 0 ? index : IndexOn(*cell, GameController2::Ins.get());
    }
    if (const Balloon* balloon = object.GetComponent<Balloon>()) {
        return IndexOn(*balloon, GameController3::Ins.get());
    }
    return -1;
}

void RegisterCellTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Umbrella>("Umbrella")
        .Field("isCheck", &Umbrella::isCheck)
        .Field("squareXObject", &Umbrella::squareXObject)
        .Field("squareOObject", &Umbrella::squareOObject)
        .Field("indexTic", &Umbrella::indexTic)
        .Field("glass", &Umbrella::glass)
        .Field("notWalkable", &Umbrella::notWalkable)
        .Field("timeOff", &Umbrella::timeOff);
    TypeRegistry::Register<Balloon>("Balloon")
        .Field("isCheck", &Balloon::isCheck)
        .Field("squareXObject", &Balloon::squareXObject)
        .Field("squareOObject", &Balloon::squareOObject)
        .Field("indexTic", &Balloon::indexTic)
        .Field("baloonObj", &Balloon::baloonObj);
}

}  // namespace match
