// The cells of the board: a ball tagged "Ball" that enters a cell's trigger volume marks the cell
// with the sign of the turn: -1 (the user's nought, "O") when the spawner has created an odd number
// of balls, +1 (the opponent's cross, "X") when even. A marked cell ignores further balls, and a
// ball that has marked a cell marks no other: one shot is one move, even when the ball falls on
// through the cell below.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

// The cell of the football and soccer variants.
class Umbrella : public engine::Behaviour {
public:
    bool isCheck = false;
    engine::Ref<engine::SceneObject> squareXObject;
    engine::Ref<engine::SceneObject> squareOObject;
    // The cell's sign: 0, +1 or -1.
    int indexTic = 0;
    // Shown when the cell is hit (the falling pieces).
    engine::Ref<engine::SceneObject> glass;
    // Hidden when the cell is hit (the intact cell).
    engine::Ref<engine::SceneObject> notWalkable;
    // Seconds after which the ball that hit the cell is destroyed.
    float timeOff = 2.0f;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

// The cell of the throw variant.
class Balloon : public engine::Behaviour {
public:
    bool isCheck = false;
    engine::Ref<engine::SceneObject> squareXObject;
    engine::Ref<engine::SceneObject> squareOObject;
    int indexTic = 0;
    // The balloon itself, hidden when hit.
    engine::Ref<engine::SceneObject> baloonObj;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

// Put on a ball by the cell it marks; cells ignore a ball that carries it.
class BallMark : public engine::Component {
public:
    int cell = -1;  // the board index of the cell the ball marked
};

namespace match {

inline constexpr int kCross = +1;   // the opponent's mark, "X"
inline constexpr int kNought = -1;  // the user's mark, "O"

// Whether `object` is a cell that a fresh ball entering its volume would mark now.
bool IsOpenCell(const engine::SceneObject& object);
// The board index of a cell of the live referee, or -1.
int CellIndex(const engine::SceneObject& object);

void RegisterCellTypes();

}  // namespace match
