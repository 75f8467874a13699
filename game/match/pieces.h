// Small pieces of the board: the falling glass of a hit cell, and a body that sticks where it
// lands.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

// A falling piece: one second after it lands on the ground (tagged "Field") it goes.
class Glass : public engine::Behaviour {
public:
    void OnCollisionEnter(engine::Collision& collision) override;

private:
    engine::Routine Vanish();
};

// A body that stops where it touches an object tagged StuckObject: its rigid body becomes
// kinematic.
class Stick : public engine::Behaviour {
public:
    std::string StuckObject = "Goal";

    void OnCollisionEnter(engine::Collision& collision) override;
};

namespace match {
void RegisterPieceTypes();
}
