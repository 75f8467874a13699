// What a press on the screen lands on: the first solid collider along the main camera's ray
// through the point. Trigger volumes (cells, feet, spots, goal and removal volumes) are helpers the
// player cannot see, so presses pass through them. The program installs this as the input
// system's collider picker.
#pragma once

#include "platform/core/math.h"

namespace engine {
class SceneObject;
}

namespace match {

// The object of that collider, or nullptr when there is no main camera or nothing is hit.
engine::SceneObject* ObjectUnderPointer(engine::Vec2 screenPoint);

}  // namespace match
